// The mouse's device areas on the emulated mouse: every exchange checked
// packet by packet on the wire and read back from the device's memory. The
// expected bytes are written out by hand, not computed by the code under test.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/device_tables.h"
#include "emulator/emulated_devices.h"
#include "protocol/zodez_protocol.h"
#include "profile/macro_image.h"

namespace zodez {
namespace {

using namespace zodez_layout;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kBegin = 0x01, kEnd = 0x02, kInfo = 0x03, kReadMem = 0x05, kWriteMem = 0x06,
                  kReadKeys = 0x07, kWriteKeys = 0x09, kWriteMacros = 0x15;

// One command packet as the device received it.
struct WirePacket {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  Bytes payload;  // the `length` data bytes
};

// (command, length, offset): what the order checks compare.
struct Step {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  friend bool operator==(const Step&, const Step&) = default;
};
std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "{" << std::hex << int(s.command) << " len " << std::dec << int(s.length) << " @"
            << s.offset << "}";
}
using Steps = std::vector<Step>;

Steps StepsOf(const std::vector<WirePacket>& wire) {
  Steps steps;
  for (const auto& p : wire) steps.push_back({p.command, p.length, p.offset});
  return steps;
}
Steps Chunks(uint8_t command, std::size_t total, uint16_t start = 0) {
  Steps steps;
  for (std::size_t p = 0; p < total; p += 56)
    steps.push_back({command, static_cast<uint8_t>(std::min<std::size_t>(56, total - p)),
                     static_cast<uint16_t>(start + p)});
  return steps;
}
Steps One(uint8_t command, uint8_t length = 0, uint16_t offset = 0) {
  return {{command, length, offset}};
}
Steps Concat(std::initializer_list<Steps> parts) {
  Steps all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// The data a chunked write carried, joined in order.
Bytes Carried(const std::vector<WirePacket>& wire, uint8_t command) {
  Bytes bytes;
  for (const auto& p : wire)
    if (p.command == command) bytes.insert(bytes.end(), p.payload.begin(), p.payload.end());
  return bytes;
}

// A profile whose every value differs from the emulated mouse's factory state.
ZodezSettingsValues SampleSettings() {
  ZodezSettingsValues v;
  v.stages = {{1, 0, 3, 3, 0xFF, 0, 0}, {1, 0, 15, 15, 0, 0xFF, 0}, {0, 0, 159, 159, 0, 0, 0xFF}};
  v.activeStage = 1;
  v.pollingIndex = 2;
  v.liftOffIndex = 1;
  v.light = LightSettings{3, 4, 1, 2, 1, 10, 20, 30, {}};
  v.correction = AngleCorrection{6, 12};
  return v;
}

// The 79 bytes SampleSettings() gives on a wired mouse; the screen part
// (bytes 68-72) as given.
Bytes SampleRecord(const Bytes& screen) {
  Bytes r = {0, 3, 4, 3, 2, 1, 10, 20, 30, 0, 0, 2, 1, 1,  // light (speed 4 - 1), polling, stage, lift-off
             1, 0, 3, 0, 3, 0, 0xFF, 0, 0,                  // stage 0: 400 DPI, red
             1, 0, 15, 0, 15, 0, 0, 0xFF, 0,                // stage 1: 1600 DPI, green
             0, 0, 0x9F, 0, 0x9F, 0, 0, 0, 0xFF};           // stage 2: 16000 DPI, off, blue
  r.resize(68, 0);                                          // stages 3-5 absent
  r.insert(r.end(), screen.begin(), screen.end());
  r.insert(r.end(), {6, 12, 0, 0, 0, 0});                   // angle correction, spare
  return r;
}
const Bytes kWithScreen = {1, 0x80, 0x07, 0x38, 0x04};  // 1920 x 1080
const Bytes kNoScreen = {0, 0, 0, 0, 0};

// Button i assigned keyboard key 0x04 + i (A, B, C...).
std::vector<KeyListEntry> SampleKeys() {
  std::vector<KeyListEntry> keys;
  const auto buttons = ZodezFactoryButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    KeyListEntry e;
    e.keyIndex = e.keyIndexAgain = static_cast<uint16_t>(i);
    e.defaultCode = buttons[i].defaultCode;
    e.current = {0x20, 0x00, static_cast<uint8_t>(0x04 + i)};
    keys.push_back(e);
  }
  return keys;
}

// Where the emulated mouse keeps each factory button (its own slot order:
// back before forward, DPI loop before DPI up, an empty slot 8).
const ButtonSlotMap kEmulatedSlots = {{0, 0},     {1, 1},     {2, 2},     {3, 4},
                                      {4, 3},     {5, 6},     {6, 7},     {7, 9},
                                      {8, 5},     {9, 10},    {10, 11},   {11, kNoSlot},
                                      {12, kNoSlot}, {13, kNoSlot}, {14, kNoSlot}, {15, kNoSlot}};

// SampleKeys() in the emulated mouse's 16 slots.
const Bytes kSampleKeyTable = {
    0x20, 0, 0x04, 0x20, 0, 0x05, 0x20, 0, 0x06, 0x20, 0, 0x08,  // left, right, middle, back
    0x20, 0, 0x07, 0x20, 0, 0x0C, 0x20, 0, 0x09, 0x20, 0, 0x0A,  // forward, loop, up, down
    0,    0, 0,    0x20, 0, 0x0B, 0x20, 0, 0x0D, 0x20, 0, 0x0E,  // empty, G, GM, M8
    0,    0, 0,    0,    0, 0,    0,    0, 0,    0,    0, 0};    // no button

Json::Value Event(const char* action, int type, int button, const char* delay) {
  Json::Value e;
  e["Action"] = action;
  e["Type"] = type;
  e["Button"] = button;
  e["Delay"] = delay;
  return e;
}

// Two macros of 3 and 5 events.
MacroImage SampleMacros() {
  const std::vector<MacroEventList> macros = {
      {EncodeMacroEvent(Event("down", 1, 0x04, "50")), EncodeMacroEvent(Event("up", 1, 0x04, "20")),
       EncodeMacroEvent(Event("down", 2, 0x01, "300"))},
      {EncodeMacroEvent(Event("down", 1, 0x05, "0")), EncodeMacroEvent(Event("up", 1, 0x05, "10")),
       EncodeMacroEvent(Event("down", 1, 0x06, "10")), EncodeMacroEvent(Event("up", 1, 0x06, "10")),
       EncodeMacroEvent(Event("up", 2, 0x01, "70000"))},
  };
  return BuildMacroImage(macros, 2048).value_or(MacroImage{});
}

// 16 + 2 x 2 + 4 + 3 x 4 + 4 + 5 x 4 = 60 bytes; macros at 20 and 36.
const Bytes kSampleMacroImage = {
    0xAA, 0x55, 60, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // magic, length, count
    20, 0, 36, 0,                                          // offsets
    3, 0, 0, 0,                                            // macro 0: three events
    0x32, 0, 0x81, 0x04, 0x14, 0, 0x01, 0x04, 0x2C, 0x01, 0x82, 0x01,
    5, 0, 0, 0,                                            // macro 1: five events
    0, 0, 0x81, 0x05, 0x0A, 0, 0x01, 0x05, 0x0A, 0, 0x81, 0x06, 0x0A, 0, 0x01, 0x06,
    0xFF, 0xFF, 0x02, 0x01};                               // 70000 ms held at 65535

class EmulatedMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("mouse", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    mouse_ = bus_->FindDevice(EmulatedKind::Mouse);
    ASSERT_TRUE(mouse_);
    const std::wstring path = CommandInterfacePath();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(channel_.Open(path, false));
    ASSERT_EQ(protocol_.ReadZodezConfiguration(), 1);
    mouse_->ClearReceived();
  }
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }

  // The mouse's vendor collection, found as discovery finds it: by the
  // usage page and usage of the mouse's command row.
  static std::wstring CommandInterfacePath() {
    const auto& slots = InterfaceSlotTable();
    const int row = FindSlot(0x320F, 0x221F, kDeviceMouse, kRoleCommand);
    if (row < 0) return {};
    std::vector<HidInterfaceInfo> interfaces;
    if (!ListHidInterfaces(interfaces)) return {};
    for (const auto& i : interfaces)
      if (i.collection && i.collection->usagePage == slots[row].usagePage &&
          i.collection->usage == slots[row].usage)
        return i.path;
    return {};
  }

  std::vector<WirePacket> Wire() const {
    std::vector<WirePacket> wire;
    for (const auto& report : mouse_->ReceivedPackets()) {
      const Bytes& b = report.bytes;
      if (b.size() != CommandPacket::kSize || b[0] != 0x04) continue;
      const std::size_t length = std::min<std::size_t>(b[4], CommandPacket::kMaxPayload);
      wire.push_back({b[3], b[4], static_cast<uint16_t>(b[5] | (b[6] << 8)),
                      Bytes(b.begin() + 8, b.begin() + 8 + static_cast<std::ptrdiff_t>(length))});
    }
    return wire;
  }
  Bytes Area(DeviceArea area, std::size_t offset, std::size_t length) const {
    return mouse_->ReadArea(area, offset, length);
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouse_;
  DeviceCommandChannel channel_;
  FixedScreenInfo screen_{{1920, 1080}};
  ZodezDeviceProtocol protocol_{channel_, screen_};
};

TEST_F(EmulatedMouseTest, ConfigurationReadFindsTheButtonsInTheDeviceTable) {
  EXPECT_EQ(protocol_.ReadZodezConfiguration(), 1);
  EXPECT_EQ(StepsOf(Wire()), Concat({One(kBegin), One(kInfo, 34), One(kReadKeys, 48), One(kEnd)}));
  EXPECT_EQ(protocol_.DeviceInfo().keyCount(), 16);
  EXPECT_EQ(protocol_.DeviceInfo().macroAreaSize(), 2048u);
  EXPECT_EQ(protocol_.Slots(), kEmulatedSlots);
  EXPECT_FALSE(mouse_->InTransfer());
}

TEST_F(EmulatedMouseTest, SettingsWriteSendsThe79ByteRecord) {
  const Bytes slot1Before = Area(DeviceArea::Settings, 128, 128);
  EXPECT_EQ(protocol_.WriteZodezSettingsWithScreen(SampleSettings()), 1);
  const auto wire = Wire();
  EXPECT_EQ(StepsOf(wire), Concat({One(kBegin), One(kWriteMem, 56, 0), One(kWriteMem, 23, 56),
                                   One(kEnd)}));
  EXPECT_EQ(Carried(wire, kWriteMem), SampleRecord(kWithScreen));
  EXPECT_EQ(Area(DeviceArea::Settings, 0, 79), SampleRecord(kWithScreen));
  EXPECT_EQ(Area(DeviceArea::Settings, 128, 128), slot1Before);  // the next slot untouched
  EXPECT_FALSE(mouse_->InTransfer());
}

TEST_F(EmulatedMouseTest, KeyWriteFillsTheButtonsSlotsAndZeroesTheRest) {
  EXPECT_EQ(protocol_.WriteZodezKeys(SampleKeys()), 1);
  const auto wire = Wire();
  EXPECT_EQ(StepsOf(wire), Concat({One(kInfo, 34), One(kBegin), One(kWriteKeys, 48), One(kEnd)}));
  EXPECT_EQ(Carried(wire, kWriteKeys), kSampleKeyTable);
  EXPECT_EQ(mouse_->ReadArea(DeviceArea::KeyTable), kSampleKeyTable);
}

TEST_F(EmulatedMouseTest, MacroWriteSendsTheWholeImage) {
  const MacroImage image = SampleMacros();
  ASSERT_EQ(image, kSampleMacroImage);
  EXPECT_EQ(protocol_.WriteZodezMacros(image), 1);
  const auto wire = Wire();
  EXPECT_EQ(StepsOf(wire), Concat({One(kInfo, 34), One(kBegin), One(kWriteMacros, 56, 0),
                                   One(kWriteMacros, 4, 56), One(kEnd)}));
  EXPECT_EQ(Carried(wire, kWriteMacros), kSampleMacroImage);
  EXPECT_EQ(Area(DeviceArea::Macro, 0, 60), kSampleMacroImage);
  EXPECT_EQ(Area(DeviceArea::Macro, 60, 2048 - 60), Bytes(2048 - 60, 0));
}

TEST_F(EmulatedMouseTest, MacroSetLargerThanTheMacroAreaSendsNothing) {
  ASSERT_EQ(protocol_.WriteZodezMacros(SampleMacros()), 1);
  mouse_->ClearReceived();
  // One macro of 509 events: 16 + 6 + 4 x 509 = 2058 bytes, ten over the area.
  const MacroEventList events(509, EncodeMacroEvent(Event("down", 1, 0x04, "1")));
  const auto image = BuildMacroImage(std::vector<MacroEventList>{events}, 0xFFFF);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size(), 2058u);
  EXPECT_EQ(protocol_.WriteZodezMacros(*image), 0);
  EXPECT_EQ(StepsOf(Wire()), One(kInfo, 34));  // asked for its size, nothing more
  EXPECT_EQ(Area(DeviceArea::Macro, 0, 60), kSampleMacroImage);
}

TEST_F(EmulatedMouseTest, WholeProfileSequencesWriteInTheirOrder) {
  const ZodezProfileValues profile{SampleSettings(), SampleKeys(), SampleMacros()};
  const Steps settings = Concat({One(kBegin), Chunks(kWriteMem, 79), One(kEnd)});
  const Steps macros = Concat({One(kInfo, 34), One(kBegin), Chunks(kWriteMacros, 60), One(kEnd)});
  const Steps keys = Concat({One(kInfo, 34), One(kBegin), One(kWriteKeys, 48), One(kEnd)});
  struct Case {
    const char* name;
    int (ZodezDeviceProtocol::*run)(const ZodezProfileValues&);
    Steps wire;
    Bytes screen;
    bool macrosWritten;
  } cases[] = {
      {"re-apply: settings, macros, keys", &ZodezDeviceProtocol::Reapply,
       Concat({settings, macros, keys}), kWithScreen, true},
      {"switch: keys, macros, settings without screen", &ZodezDeviceProtocol::Switch,
       Concat({keys, macros, settings}), kNoScreen, true},
      {"restore defaults: keys, settings", &ZodezDeviceProtocol::RestoreDefaults,
       Concat({keys, settings}), kWithScreen, false},
  };
  for (const auto& c : cases) {
    mouse_->ResetToFactory();
    mouse_->ClearReceived();
    EXPECT_EQ((protocol_.*c.run)(profile), 1) << c.name;
    const auto wire = Wire();
    EXPECT_EQ(StepsOf(wire), c.wire) << c.name;
    EXPECT_EQ(Carried(wire, kWriteMem), SampleRecord(c.screen)) << c.name;
    EXPECT_EQ(Carried(wire, kWriteKeys), kSampleKeyTable) << c.name;
    EXPECT_EQ(Carried(wire, kWriteMacros), c.macrosWritten ? kSampleMacroImage : Bytes{})
        << c.name;
    EXPECT_EQ(Area(DeviceArea::Settings, 0, 79), SampleRecord(c.screen)) << c.name;
    EXPECT_EQ(mouse_->ReadArea(DeviceArea::KeyTable), kSampleKeyTable) << c.name;
    EXPECT_EQ(Area(DeviceArea::Macro, 0, 60),
              c.macrosWritten ? kSampleMacroImage : Bytes(60, 0))
        << c.name;
    EXPECT_FALSE(mouse_->InTransfer()) << c.name;
  }
}

// Re-applying over a mouse set up otherwise leaves exactly the profile in
// it: what the host reads back is what the profile holds.
TEST_F(EmulatedMouseTest, ReapplyLeavesExactlyTheProfileInTheMouse) {
  ASSERT_EQ(protocol_.WriteZodezMacros(MacroImage(300, 0x33)), 1);  // a longer, older set
  const ZodezProfileValues profile{SampleSettings(), SampleKeys(), SampleMacros()};
  ASSERT_EQ(protocol_.Reapply(profile), 1);

  const auto read = protocol_.ReadZodezRecord();
  ASSERT_TRUE(read.has_value());
  const ZodezRecordContent& device = read->content;
  for (std::size_t i = 0; i < kDpiStageCount; ++i) {
    const DpiStage expected = i < profile.settings.stages.size() ? profile.settings.stages[i]
                                                                 : DpiStage{};
    EXPECT_EQ(device.stages[i], expected) << "stage " << i;
  }
  EXPECT_EQ(device.activeStage, 1);
  EXPECT_EQ(device.pollingIndex, 2);
  EXPECT_EQ(device.liftOffIndex, 1);
  EXPECT_EQ(device.light, profile.settings.light);
  EXPECT_EQ(protocol_.ReadLiftOffFlag(), std::optional<int>(1));
  EXPECT_EQ(mouse_->ReadArea(DeviceArea::KeyTable), kSampleKeyTable);
  // The image's own length says where it ends; the older set's tail beyond
  // it is not part of the image.
  EXPECT_EQ(Area(DeviceArea::Macro, 0, 60), kSampleMacroImage);
}

TEST_F(EmulatedMouseTest, StateReadTakesTheColourTheMouseHolds) {
  ZodezSettingsValues values = SampleSettings();
  values.light = LightSettings{5, 2, 3, 1, 0, 0x12, 0x34, 0x56, {}};
  values.activeStage = 2;
  ASSERT_EQ(protocol_.WriteZodezSettingsWithScreen(values), 1);
  mouse_->ClearReceived();
  const LightSettings page{0, 0, 0, 7, 0, 0xFF, 0, 0, {9, 9, 9}};
  const auto state = protocol_.ReadZodezState(page);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(StepsOf(Wire()), Concat({One(kReadMem, 1), Chunks(kReadMem, 84)}));
  EXPECT_EQ(state->slot, 0);
  EXPECT_EQ(state->activeStage, 2);
  EXPECT_EQ(state->light, (LightSettings{5, 2, 3, 7, 0, 0x12, 0x34, 0x56, {9, 9, 9}}));
}

}  // namespace
}  // namespace zodez
