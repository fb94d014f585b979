// The pad's and headset's light record on the emulated devices: the bytes on
// the wire and in the device's settings memory, for slots 0 and 1, and what
// a read gives back. The expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "emulated_hub.h"
#include "protocol/hub_light_record.h"

namespace zodez {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kWriteMem = 0x06, kReadMem = 0x05;

// Data carried by the WriteMemory packets the device received, with the
// offset of the first.
struct Carried {
  uint16_t offset = 0xFFFF;
  Bytes data;
};
Carried WrittenMemory(const EmulatedDevice& device) {
  Carried carried;
  for (const auto& r : device.ReceivedPackets()) {
    const Bytes& p = r.bytes;
    if (p.size() != 64 || p[0] != 0x04 || p[3] != kWriteMem) continue;
    if (carried.data.empty()) carried.offset = static_cast<uint16_t>(p[5] | p[6] << 8);
    carried.data.insert(carried.data.end(), p.begin() + 8, p.begin() + 8 + p[4]);
  }
  return carried;
}
std::vector<uint16_t> ReadOffsets(const EmulatedDevice& device) {
  std::vector<uint16_t> offsets;
  for (const auto& r : device.ReceivedPackets())
    if (r.bytes.size() == 64 && r.bytes[0] == 0x04 && r.bytes[3] == kReadMem)
      offsets.push_back(static_cast<uint16_t>(r.bytes[5] | r.bytes[6] << 8));
  return offsets;
}

LightSettings Sample() {
  LightSettings s;
  s.mode = 7;
  s.brightness = 3;
  s.speed = 1;
  s.effect = 1;  // the direction is the profile's, not the record's
  s.multiColor = 1;
  s.red = 0x11;
  s.green = 0x22;
  s.blue = 0x33;
  return s;
}
// Sample() as the device stores it: speed 1 stored as 3.
const Bytes kSampleWire = {0, 7, 3, 3, 0, 1, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class HubLightRecordTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HubLightRecordTest, WriteAtSlotTimesSixtyFourAndReadTheSameBack) {
  for (uint8_t slot : {0, 1}) {
    SCOPED_TRACE(int(slot));
    test::EmulatedHub hub(GetParam());
    ASSERT_TRUE(hub.Ready());
    HubLightProtocol protocol(hub.Channel());
    protocol.Record().TakeLightSettings(Sample());
    ASSERT_EQ(protocol.WriteHubLightRecord(slot), 1);

    const Carried wire = WrittenMemory(hub.Device());
    EXPECT_EQ(wire.offset, slot * 64);
    EXPECT_EQ(wire.data, kSampleWire);
    EXPECT_EQ(hub.Device().ReadArea(DeviceArea::Settings, slot * 64u, 21), kSampleWire);

    // The device says which slot is in use; the read comes from that slot.
    const Bytes slotByte = {slot};
    ASSERT_TRUE(hub.Device().WriteArea(DeviceArea::Settings, 0, slotByte));
    hub.Device().ClearReceived();
    protocol.Record() = {};
    hub.Channel().SetLightingSynchronised(true);
    const auto read = protocol.ReadHubLightRecord();
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(hub.Channel().IsLightingSynchronised());
    EXPECT_EQ(ReadOffsets(hub.Device()), (std::vector<uint16_t>{0, static_cast<uint16_t>(slot * 64)}));
    EXPECT_EQ(read->bytes[0], slot);
    EXPECT_EQ(read->mode(), 7);
    EXPECT_EQ(read->speed(), 1);  // stored 3 reads back as level 1
    LightSettings expected = Sample();
    expected.effect = 0;
    EXPECT_EQ(read->ToLightSettings(), expected);
    EXPECT_EQ(protocol.Record(), *read);
  }
}

INSTANTIATE_TEST_SUITE_P(PadAndHeadset, HubLightRecordTest, ::testing::Values("pad", "headset"));

TEST(HubLightRecord, LevelsAboveFourAreStoredAsFour) {
  HubLightRecord record;
  LightSettings s = Sample();
  s.brightness = 9;
  s.speed = 200;
  record.TakeLightSettings(s);
  EXPECT_EQ(record.bytes[HubLightRecord::kBrightnessAt], 4);
  EXPECT_EQ(record.speed(), 4);
}

TEST(HubLightRecord, ClosedChannelWritesNothingAndReadKeepsTheRecord) {
  DeviceCommandChannel closed;
  HubLightProtocol protocol(closed);
  protocol.Record().TakeLightSettings(Sample());
  const HubLightRecord before = protocol.Record();
  EXPECT_EQ(protocol.WriteHubLightRecord(0), 0);
  EXPECT_FALSE(protocol.ReadHubLightRecord().has_value());
  EXPECT_EQ(protocol.Record(), before);
}

}  // namespace
}  // namespace zodez
