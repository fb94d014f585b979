// The keyboard's device areas on the emulated keyboard (132 slots, its own
// slot order): checked on the wire and in the keyboard's memory. Expected
// bytes are written out by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/hid_transport.h"
#include "emulator/emulated_devices.h"
#include "profile/key_slot_memory.h"
#include "protocol/keyboard_protocol.h"

namespace zodez {
namespace {

using namespace keyboard_layout;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kVendor = 0x320F, kProduct = 0x5088;
constexpr std::size_t kSlots = 132;
// Positions and the emulated keyboard's slots (HID usage order from 0x04).
constexpr std::size_t kPosEsc = 0, kPosF1 = 1, kPosA = 64, kPosB = 89, kPosUnused = 18;
constexpr uint8_t kSlotA = 0x04 - 0x04, kSlotB = 0x05 - 0x04, kSlotEsc = 0x29 - 0x04, kSlotF1 = 0x3A - 0x04;

std::wstring KeyboardCommandPath() {
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return {};
  for (const auto& i : interfaces)
    if (i.collection && i.node.vendorId == kVendor && i.node.productId == kProduct &&
        i.collection->usagePage >= 0xFF00)
      return i.path;
  return {};
}

KeyListEntry Entry(std::size_t k, KeyAssignment current) {
  KeyListEntry e;
  e.keyIndex = e.keyIndexAgain = static_cast<uint16_t>(k);
  e.defaultCode = KeyboardPositions()[k].factoryCode;
  e.current = current;
  return e;
}

std::vector<KeyListEntry> FactoryList() {
  std::vector<KeyListEntry> keys;
  for (std::size_t k = 0; k < kKeyPositions; ++k) keys.push_back(Entry(k, KeyboardPositions()[k].factoryCode));
  return keys;
}

class KeyboardProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("keyboard", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    device_ = bus_->FindDevice(EmulatedKind::Keyboard);
    ASSERT_TRUE(device_);
    Connect();
  }
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
    std::filesystem::remove_all(memoryDir_);
  }
  void Connect() {
    channel_.Close();
    const std::wstring path = KeyboardCommandPath();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(channel_.Open(path, false));
    protocol_ = std::make_unique<KeyboardDeviceProtocol>(channel_);
    ASSERT_EQ(protocol_->ReadKeyboardConfiguration(), 1);
    device_->ClearReceived();
  }
  Bytes KeyTable() const { return device_->ReadArea(DeviceArea::KeyTable, 0, 3 * kSlots); }
  // The command bytes of every packet the keyboard received since the last clear.
  Bytes Commands() const {
    Bytes commands;
    for (const auto& r : device_->ReceivedPackets())
      if (r.bytes.size() > 3 && r.bytes[0] == 0x04) commands.push_back(r.bytes[3]);
    return commands;
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> device_;
  DeviceCommandChannel channel_;
  std::unique_ptr<KeyboardDeviceProtocol> protocol_;
  std::filesystem::path memoryDir_ =
      std::filesystem::temp_directory_path() / ("kb-slots-" + std::to_string(::getpid()));
};

TEST_F(KeyboardProtocolTest, ConnectMapsFactoryCodesToSlotsAndLeds) {
  EXPECT_EQ(protocol_->SlotCount(), kSlots);
  const KeySlotMap& slots = protocol_->Slots();
  EXPECT_EQ(slots[kPosEsc], kSlotEsc);
  EXPECT_EQ(slots[kPosA], kSlotA);
  EXPECT_EQ(slots[kPosB], kSlotB);
  EXPECT_EQ(slots[16], 0x65 - 0x04 + 1 + 5);  // GM: after the plain and international keys
  EXPECT_EQ(slots[125], 131 - 12);            // right Windows: the last modifier slot
  // The emulated keyboard lacks 0x85, 0x90, 0x91 and has one empty code for
  // five unused positions: those stay unmapped; no slot serves two positions.
  for (std::size_t k : {81u, 118u, 119u, 19u, 20u, 62u, 104u}) EXPECT_EQ(slots[k], kNoSlot) << k;
  EXPECT_NE(slots[kPosUnused], kNoSlot);
  std::vector<int> uses(kSlots, 0);
  for (uint8_t s : slots)
    if (s != kNoSlot) ++uses.at(s);
  EXPECT_EQ(*std::max_element(uses.begin(), uses.end()), 1);
  // LEDs as wired: slot x 5 mod 126; position 103 always LED 100.
  EXPECT_EQ(protocol_->Leds()[kPosA], (kSlotA * 5) % 126);
  EXPECT_EQ(protocol_->Leds()[kPosEsc], (kSlotEsc * 5) % 126);
  EXPECT_EQ(protocol_->Leds()[103], 100);
}

TEST_F(KeyboardProtocolTest, LedIndexOutsideTheBufferIsIgnored) {
  const Bytes wild = {200};
  ASSERT_TRUE(device_->WriteArea(DeviceArea::KeyLedMap, kSlotA, wild));
  Connect();
  EXPECT_EQ(protocol_->Leds()[kPosA], kNoSlot);
  std::vector<KeyLight> keys(kKeyPositions, KeyLight{1, 2, 3, 0x87});
  const KeyLightFrame frame = BuildKeyLightFrame(keys, protocol_->Leds());
  ASSERT_EQ(protocol_->StreamKeyLights(frame), 1);
  const Bytes streamed = device_->ReadArea(DeviceArea::LightStream, 0, kKeyPositions);
  EXPECT_EQ(streamed[(kSlotB * 5) % 126], 0x87);
  EXPECT_EQ(Commands(), Bytes(3, 0x12));  // 126 bytes: 56 + 56 + 14
}

TEST_F(KeyboardProtocolTest, KeyWriteKeepsSlotsNoPositionKnows) {
  // Slots the page knows nothing of: the usage 0x32 no position carries and
  // the empty slots past the factory codes.
  const Bytes unknown = {0x70, 0x01, 0x02};
  ASSERT_TRUE(device_->WriteArea(DeviceArea::KeyTable, 3 * 130, unknown));
  Connect();
  Bytes expected = KeyTable();
  std::vector<KeyListEntry> keys = FactoryList();
  keys[kPosA].current = {0x20, 0x00, 0x05};
  ASSERT_EQ(protocol_->WriteKeyboardKeys(keys), 1);
  expected[3 * kSlotA + 2] = 0x05;
  EXPECT_EQ(KeyTable(), expected);
  EXPECT_EQ(Commands(), (Bytes{0x03, 0x01, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x02}));
}

TEST_F(KeyboardProtocolTest, RemapSurvivesReconnectWithTheSlotMemory) {
  const KeySlotMemory memory(memoryDir_ / "key-slots.json");
  std::vector<KeyListEntry> keys = FactoryList();
  protocol_->SetSlots(memory.Choose("320f:5088", std::span(protocol_->KeyTable()).first(3 * kSlots), kSlots, keys));
  keys[kPosA].current = {0x20, 0x00, 0x05};  // A -> B
  ASSERT_EQ(protocol_->WriteKeyboardKeys(keys), 1);
  const Bytes afterRemap = KeyTable();

  Connect();
  // The factory codes alone would now give B the slot of A (it comes first).
  EXPECT_EQ(protocol_->Slots()[kPosB], kSlotA);
  protocol_->SetSlots(memory.Choose("320f:5088", std::span(protocol_->KeyTable()).first(3 * kSlots), kSlots, keys));
  EXPECT_EQ(protocol_->Slots()[kPosA], kSlotA);
  EXPECT_EQ(protocol_->Slots()[kPosB], kSlotB);
  keys[kPosEsc].current = {0x20, 0x00, 0x3A};  // Esc -> F1
  ASSERT_EQ(protocol_->WriteKeyboardKeys(keys), 1);
  Bytes expected = afterRemap;
  expected[3 * kSlotEsc + 2] = 0x3A;
  EXPECT_EQ(KeyTable(), expected);
  EXPECT_EQ(expected[3 * kSlotA + 2], 0x05);
  EXPECT_EQ(expected[3 * kSlotB + 2], 0x05);
  EXPECT_EQ(expected[3 * kSlotF1 + 2], 0x3A);
}

TEST_F(KeyboardProtocolTest, SettingsRecordCarriesTheOptions) {
  const LightSettings light{30, 9, 1, 2, 1, 10, 20, 30, {}};
  const KeyboardOptions options{true, true, true, 7};
  ASSERT_EQ(protocol_->WriteKeyboardSettings(light, options, 1), 1);
  // Mode 30 is sent as 0, brightness 9 as 4, speed 1 as 3, polling 7 as 3.
  const Bytes expected = {0, 0, 4, 3, 2, 1, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 0, 0};
  EXPECT_EQ(device_->ReadArea(DeviceArea::Settings, 25, 25), expected);
  EXPECT_EQ(Commands(), (Bytes{0x01, 0x06, 0x02}));
}

TEST_F(KeyboardProtocolTest, StateReadAfterTheKeyboardReportsAChange) {
  // The keyboard changes its record itself (its own keys), then says so.
  const Bytes slot = {2};
  const Bytes record = {2, 5, 7, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0};
  ASSERT_TRUE(device_->WriteArea(DeviceArea::Settings, 50, record));
  ASSERT_TRUE(device_->WriteArea(DeviceArea::Settings, 0, slot));
  ASSERT_TRUE(device_->SendConsumerUsage(0x0401));
  channel_.SetLightingSynchronised(true);
  LightSettings current;
  current.effect = 9;
  const auto state = protocol_->ReadKeyboardState(current);
  ASSERT_TRUE(state);
  EXPECT_FALSE(channel_.IsLightingSynchronised());
  EXPECT_EQ(state->slot, 2);
  EXPECT_EQ(state->light, (LightSettings{5, 4, 4, 9, 1, 0xAA, 0xBB, 0xCC, {}}));  // brightness 7 clamped
  EXPECT_EQ(state->options, (KeyboardOptions{false, true, true, 2}));
}

TEST_F(KeyboardProtocolTest, BitmapBytesReachTheLightMemory) {
  KeyLedBitmap bitmap;
  bitmap.Set(125, true);
  bitmap.Set(0, true);
  bitmap.Set(200, true);  // no such key: ignored
  EXPECT_EQ(bitmap.bytes()[20], 0x20);
  EXPECT_EQ(bitmap.bytes()[0], 0x01);
  ASSERT_EQ(protocol_->WriteLedBitmap(bitmap), 1);
  Bytes expected(21, 0);
  expected[0] = 0x01;
  expected[20] = 0x20;
  EXPECT_EQ(device_->ReadArea(DeviceArea::LightMemory, 0, 21), expected);

  bitmap.Set(125, false);
  bitmap.Set(104, true);  // byte 20, bit 4
  device_->ClearReceived();
  ASSERT_EQ(protocol_->WriteLedBitmapByte(bitmap, 104), 1);
  expected[20] = 0x10;
  EXPECT_EQ(device_->ReadArea(DeviceArea::LightMemory, 0, 21), expected);
  const auto packets = device_->ReceivedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes[4], 1);   // one byte
  EXPECT_EQ(packets[0].bytes[5], 20);  // at offset 20
}

TEST_F(KeyboardProtocolTest, KeyPressReportNamesThePositionOfItsSlot) {
  EXPECT_EQ(protocol_->KeyPressOf(0x0500 + kSlotEsc)->position, kPosEsc);
  EXPECT_EQ(protocol_->KeyPressOf(0x0500 + kSlotEsc)->kind, 1);
  EXPECT_EQ(protocol_->KeyPressOf(0x0600 + kSlotA)->kind, 2);
  EXPECT_FALSE(protocol_->KeyPressOf(0x0500 + 131));  // an empty slot
  EXPECT_FALSE(protocol_->KeyPressOf(0x0401));
}

TEST_F(KeyboardProtocolTest, ClosedChannelSendsNothing) {
  channel_.Close();
  EXPECT_EQ(protocol_->WriteKeyboardKeys(FactoryList()), 0);
  EXPECT_EQ(protocol_->WriteKeyboardSettings({}, {}), 0);
  EXPECT_FALSE(protocol_->ReadKeyboardState({}));
  EXPECT_TRUE(device_->ReceivedPackets().empty());
}

TEST(KeyboardProtocolUnconfigured, KeyWriteWaitsForTheTable) {
  DeviceCommandChannel channel;
  KeyboardDeviceProtocol protocol(channel);
  EXPECT_EQ(protocol.WriteKeyboardKeys(FactoryList()), 0);
}

}  // namespace
}  // namespace zodez
