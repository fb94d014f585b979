// The mouse editor writing the emulated mouse: what a change leaves in the
// mouse's memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../profile/temp_folder.h"
#include "device/device_tables.h"
#include "editors/mouse_editor.h"
#include "emulator/emulated_devices.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Opens the emulated mouse's command channel over an emulated bus, reads its configuration and
// fixes the screen size the record carries; TearDown closes the channel and removes the node
// source again.
class EditorOnEmulatedMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("mouse", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    mouse_ = bus_->FindDevice(EmulatedKind::Mouse);
    ASSERT_TRUE(mouse_);
    // The protocol reads the configuration over this channel, so it must open first.
    ASSERT_TRUE(channel_.Open(EmulatedMouseCommandPath(), false));
    ASSERT_EQ(protocol_.ReadZodezConfiguration(), 1);
    fs::create_directories(kind_);
    editor_.SetScreenSize({1920, 1080});
  }
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }
  // Writes a profile whose Device array holds the given section text, where null gives the default
  // section, then opens the editor on it and settles the button slots with a slot memory file in
  // the temporary folder.
  void Open(const std::string& section) {
    std::ofstream(profile_) << R"({"Device":[)" + section + "]}";
    editor_.Open({profile_, fs::path(ZODEZ_SOURCE_DIR) / "data" / "zodez.Json", kind_});
    editor_.SettleButtonSlots(protocol_, ButtonSlotMemory(root_.path() / "key-slots.json"), "320f:221f");
  }
  // Reads bytes of the mouse's settings record as it is left in memory.
  Bytes Record(std::size_t offset, std::size_t length) const {
    return mouse_->ReadArea(DeviceArea::Settings, offset, length);
  }

  // Order matters: protocol_ uses channel_ and screen_, writer_ uses protocol_, editor_ uses
  // writer_, and kind_ and profile_ are built from root_, all declared before them.
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouse_;
  DeviceCommandChannel channel_;
  FixedScreenInfo screen_;
  ZodezDeviceProtocol protocol_{channel_, screen_};
  DirectMouseWriter writer_{protocol_};
  ZodezMouseEditor editor_{&writer_};
  TempFolder root_;
  fs::path kind_ = root_.path() / "zodez";
  fs::path profile_ = kind_ / "p.Json";
};

TEST_F(EditorOnEmulatedMouse, DpiPollingAndScreenReachTheRecord) {
  Open("null");  // the default section
  ASSERT_EQ(editor_.SetStageDpi(1, 1650).status, MouseEditStatus::kDone);
  // Stage records start at 14 and take 9 bytes each, X index at +2; 1650 is stored as the two-byte
  // index 15.
  EXPECT_EQ(Record(14 + 9 * 1 + 2, 2), (Bytes{15, 0}));  // stage 2's X index
  ASSERT_EQ(editor_.SetStageDpi(1, 50).status, MouseEditStatus::kDone);
  // 50 is stored as index 0.
  EXPECT_EQ(Record(14 + 9 * 1 + 2, 2), (Bytes{0, 0}));
  ASSERT_EQ(editor_.SetPollingIndex(1).status, MouseEditStatus::kDone);
  EXPECT_EQ(Record(11, 1), Bytes{1});
  // The screen's 1920 and 1080 sit little-endian after a leading 1.
  EXPECT_EQ(Record(68, 5), (Bytes{1, 0x80, 0x07, 0x38, 0x04}));  // 1920 x 1080
}

TEST_F(EditorOnEmulatedMouse, FileValuesOutOfRangeReachTheMouseClamped) {
  // The file's values lie beyond their ranges: DPI 999, polling stage 7, lift-off 3, light 9 and
  // speed 9.
  Open(R"({"DPIStages":{"StageActive":0,"StageDPIs":[{"StageActive":1,"StageDPIX":999,"StageDPIY":999}]},)"
       R"("ReportStages":{"StageActive":7},"HeightStages":{"StageActive":3},"SystemStages":{},)"
       R"("LightInfo":{"SelectItem":1,"Light":9,"Speed":9}})");
  // Reapply sends the whole profile as read, so each value reaches the mouse only after clamping.
  ASSERT_EQ(editor_.Reapply().status, MouseEditStatus::kDone);
  EXPECT_EQ(Record(2, 2), (Bytes{4, 0}));               // brightness 4, wired speed 4 - 4
  EXPECT_EQ(Record(11, 3), (Bytes{0, 0, 0}));           // polling, active stage, lift-off
  EXPECT_EQ(Record(14 + 2, 4), (Bytes{159, 0, 159, 0}));  // 16000 DPI
}

TEST_F(EditorOnEmulatedMouse, ACommittedKeyReachesItsSlot) {
  Open("null");
  // A staged key is held back; the key table is read afterwards as the reference.
  ASSERT_EQ(editor_.StageKey(3, {0x30, 0xE2, 0x00}).status, MouseEditStatus::kDone);
  const Bytes before = mouse_->ReadArea(DeviceArea::KeyTable, 0, 48);
  ASSERT_EQ(editor_.SetStageDpi(0, 800).status, MouseEditStatus::kDone);
  // The DPI change writes the settings record but leaves the staged key unsent.
  EXPECT_EQ(mouse_->ReadArea(DeviceArea::KeyTable, 0, 48), before);  // staged: not sent
  // Committing sends the staged key; each slot takes 3 bytes, so slot 4 starts at byte 12.
  ASSERT_EQ(editor_.CommitKeys().status, MouseEditStatus::kDone);
  // The emulated mouse keeps the forward button (button 4) in slot 4.
  EXPECT_EQ(mouse_->ReadArea(DeviceArea::KeyTable, 3 * 4, 3), (Bytes{0x30, 0xE2, 0x00}));
}

}  // namespace
}  // namespace zodez
