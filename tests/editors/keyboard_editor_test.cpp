// The keyboard editor's rules: a change is checked, saved in the profile and
// then written to the emulated keyboard; the key repeat goes to the desktop
// (a fake) instead and is mapped from the page's steps.
#include <gtest/gtest.h>

#include "device/hid_transport.h"
#include "editors/keyboard_editor.h"
#include "emulator/emulated_devices.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using namespace keyboard_layout;
using Bytes = std::vector<uint8_t>;

std::filesystem::path DefaultDocument() { return std::filesystem::path(ZODEZ_SOURCE_DIR) / "data" / "keyboard.Json"; }

class KeyboardEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(editor_.Open(Files())) << "the default document is readable"; }
  KeyboardProfileFiles Files() const {
    return {folder_.path() / "k.Json", DefaultDocument(), folder_.path()};
  }
  // The profile as a new editor reads it from disk.
  KeyboardEditor Reread() const {
    KeyboardEditor again;
    again.Open(Files());
    return again;
  }

  TempFolder folder_;
  FakeKeyRepeatService repeat_;
  KeyboardEditor editor_{nullptr, &repeat_};
};

TEST_F(KeyboardEditorTest, RepeatStepsAreStoredAndAppliedThroughTheOneMapping) {
  struct Case {
    int delay, rate;
    uint16_t repeat;
    KeyRepeatTiming timing;
  };
  const Case cases[] = {{0, 0, 7, {250, 115}}, {1, 1, 15, {500, 63}}, {3, 2, 23, {1000, 44}}, {2, 3, 31, {750, 33}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay * 10 + c.rate);
    EXPECT_EQ(editor_.SetRepeat(c.delay, c.rate).status, KeyboardEditStatus::kDone);
    EXPECT_EQ(repeat_.Read(), c.timing);
    const KeyboardSystem saved = Reread().System();
    EXPECT_EQ(saved.repeatDelay, c.delay);
    EXPECT_EQ(saved.repeat, c.repeat);
    // Read back from the desktop, the timing gives the same steps.
    EXPECT_EQ(DelayStepOf(c.timing.delayMs), c.delay);
    EXPECT_EQ(RateStepOf(c.timing.intervalMs), c.rate);
  }
  // A step not given keeps the profile's; a step outside 0-3 changes nothing.
  EXPECT_EQ(editor_.SetRepeat(std::nullopt, 0).status, KeyboardEditStatus::kDone);
  EXPECT_EQ(repeat_.Read(), (KeyRepeatTiming{750, 115}));
  EXPECT_EQ(editor_.SetRepeat(4, std::nullopt).status, KeyboardEditStatus::kRefused);
  EXPECT_EQ(Reread().System().repeatDelay, 2);
}

TEST_F(KeyboardEditorTest, RepeatWithoutADesktopSettingIsKeptButNotApplied) {
  FakeKeyRepeatService none(false);
  editor_.SetRepeatService(&none);
  EXPECT_EQ(editor_.SetRepeat(3, 2).status, KeyboardEditStatus::kNotApplied);
  EXPECT_EQ(Reread().System().repeatDelay, 3);
}

TEST_F(KeyboardEditorTest, DesktopRepeatIsAdoptedOnlyWhenItCanBeRead) {
  ASSERT_EQ(editor_.SetRepeat(0, 0).status, KeyboardEditStatus::kDone);
  repeat_.Hold(std::nullopt);
  EXPECT_EQ(editor_.AdoptDesktopRepeat().status, KeyboardEditStatus::kNotApplied);
  EXPECT_EQ(Reread().System().repeat, 7);
  repeat_.Hold(KeyRepeatTiming{660, 40});  // nearest steps: 750 ms, 44 ms
  EXPECT_EQ(editor_.AdoptDesktopRepeat().status, KeyboardEditStatus::kDone);
  EXPECT_EQ(Reread().System().repeatDelay, 2);
  EXPECT_EQ(Reread().System().repeat, 23);
}

// Per-key groups: all keys lit or dark in the selected group, another group
// selected, and the defaults back; each kept in the profile with the bitmap
// following the group's lit keys.
TEST_F(KeyboardEditorTest, KeyLightGroupsAndDefaultsAreKeptWithTheirBitmap) {
  const KeyLight blue{0, 0, 0xFF, 0x3C};
  EXPECT_EQ(editor_.SetAllKeyLights(blue).status, KeyboardEditStatus::kNoDevice);
  EXPECT_EQ(Reread().KeyLights()[100], blue);
  EXPECT_TRUE(Reread().Bitmap().Lit(125));

  EXPECT_EQ(editor_.SelectKeyLightGroup(3).status, KeyboardEditStatus::kNoDevice);
  EXPECT_EQ(Reread().KeyLightGroup(), 3);
  EXPECT_FALSE(editor_.Bitmap().Lit(100));
  for (std::size_t k = 0; k < kKeyPositions; ++k) EXPECT_EQ(editor_.Bitmap().Lit(k), editor_.KeyLights()[k].Lit()) << k;
  EXPECT_EQ(editor_.SelectKeyLightGroup(0).status, KeyboardEditStatus::kNoDevice);
  EXPECT_EQ(editor_.KeyLights()[100], blue);
  EXPECT_EQ(editor_.SelectKeyLightGroup(CKeyboardProfiledata::kMaxKeyLightGroups).status, KeyboardEditStatus::kRefused);

  ASSERT_EQ(editor_.SetKey(0, {0x20, 0, 0x3A}).status, KeyboardEditStatus::kNoDevice);
  EXPECT_EQ(editor_.RestoreDefaults().status, KeyboardEditStatus::kNoDevice);
  EXPECT_EQ(Reread().Keys()[0].current, KeyboardPositions()[0].factoryCode);
}

TEST_F(KeyboardEditorTest, AShortKeyListIsCompletedFromTheFactoryCodes) {
  Json::Value doc = ReadJsonDocument(DefaultDocument());
  doc["Device"][0]["KeyList"].resize(3);
  doc["Device"][0]["KeyList"][1]["Assignment"] = 0x200005;
  ASSERT_EQ(wirtejsonFile(Files().profile, doc), kJsonWritten);
  ASSERT_TRUE(editor_.Reload());
  ASSERT_EQ(editor_.Keys().size(), kKeyPositions);
  EXPECT_EQ(editor_.Keys()[1].current, (KeyAssignment{0x20, 0, 0x05}));
  EXPECT_EQ(editor_.Keys()[125].current, KeyboardPositions()[125].factoryCode);
  EXPECT_EQ(editor_.SetKey(126, {}).status, KeyboardEditStatus::kRefused);
  EXPECT_EQ(editor_.SetOption(KeyboardOption::kPollingRate, 4).status, KeyboardEditStatus::kRefused);
  EXPECT_EQ(editor_.SetOption(KeyboardOption::kWinLock, 2).status, KeyboardEditStatus::kRefused);
}

// The same rules with the emulated keyboard attached.
class KeyboardEditorDeviceTest : public KeyboardEditorTest {
 protected:
  void SetUp() override {
    KeyboardEditorTest::SetUp();
    std::string error;
    bus_ = CreateEmulatedBus("keyboard", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    device_ = bus_->FindDevice(EmulatedKind::Keyboard);
    std::vector<HidInterfaceInfo> interfaces;
    ASSERT_TRUE(ListHidInterfaces(interfaces));
    for (const auto& i : interfaces)
      if (i.collection && i.node.vendorId == 0x320F && i.collection->usagePage >= 0xFF00) path_ = i.path;
    ASSERT_TRUE(channel_.Open(path_, false));
    ASSERT_EQ(protocol_.ReadKeyboardConfiguration(), 1);
    editor_.SetProtocol(&protocol_);
    editor_.SettleSlots(KeySlotMemory(folder_.path() / "key-slots.json"), "320f:5088");
  }
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> device_;
  std::wstring path_;
  DeviceCommandChannel channel_;
  KeyboardDeviceProtocol protocol_{channel_};
};

TEST_F(KeyboardEditorDeviceTest, KeyOptionAndKeyLightReachTheKeyboardAfterTheProfile) {
  const Bytes table = device_->ReadArea(DeviceArea::KeyTable, 0, 3 * 132);
  ASSERT_EQ(editor_.SetKey(1, {0x30, 0xE9, 0x00}).status, KeyboardEditStatus::kDone);  // F1 -> volume up
  Bytes expected = table;
  const std::size_t f1 = 0x3A - 0x04;
  expected[3 * f1] = 0x30;
  expected[3 * f1 + 1] = 0xE9;
  expected[3 * f1 + 2] = 0x00;
  EXPECT_EQ(device_->ReadArea(DeviceArea::KeyTable, 0, 3 * 132), expected);
  EXPECT_EQ(Reread().Keys()[1].current, (KeyAssignment{0x30, 0xE9, 0x00}));

  ASSERT_EQ(editor_.SetOption(KeyboardOption::kWinLock, 1).status, KeyboardEditStatus::kDone);
  ASSERT_EQ(editor_.SetOption(KeyboardOption::kPollingRate, 1).status, KeyboardEditStatus::kDone);
  EXPECT_EQ(device_->ReadArea(DeviceArea::Settings, 19, 4), (Bytes{0, 0, 1, 1}));
  EXPECT_TRUE(Reread().System().options.winLock);

  // A blue key is lit: its bit reaches bitmap byte 22 % 21 = 1 as bit 1,
  // beside bit 3 of key 64 (A), which the default group lights red.
  ASSERT_EQ(editor_.SetKeyLight(22, {0, 0, 0xFF, 0xC3}).status, KeyboardEditStatus::kDone);
  EXPECT_EQ(device_->ReadArea(DeviceArea::LightMemory, 1, 1), Bytes{0x0A});
  ASSERT_EQ(editor_.SetKeyLight(64, {0xFF, 0, 0, 0}).status, KeyboardEditStatus::kDone);
  EXPECT_EQ(device_->ReadArea(DeviceArea::LightMemory, 1, 1), Bytes{0x02});
  EXPECT_EQ(Reread().KeyLights()[22], (KeyLight{0, 0, 0xFF, 0xC3}));
}

}  // namespace
}  // namespace zodez
