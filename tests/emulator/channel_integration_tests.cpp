// The host's command channel against the emulated mouse: whole operations,
// the packets they put on the wire, and how device faults come back as
// result codes.

#include <gtest/gtest.h>

#include "device/command_channel.h"
#include "emulator/device_model.h"
#include "emulator/emulated_devices.h"
#include "packet_builder.h"

namespace zodez {
namespace {

using testing_packets::Bytes;

// SetUp builds a mouse-only bus, installs it as the HID node source and opens the command channel
// on the collection with usage page 0xFF1C. TearDown closes the channel before removing the
// source.
class MouseChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus = CreateEmulatedBus("mouse", error);
    ASSERT_TRUE(bus) << error;
    SetHidNodeSource(bus);
    mouse = bus->FindDevice(EmulatedKind::Mouse);
    std::vector<HidInterfaceInfo> interfaces;
    ASSERT_TRUE(ListHidInterfaces(interfaces));
    for (const HidInterfaceInfo& info : interfaces) {
      // The last interface with that page wins; the mouse has one.
      if (info.collection && info.collection->usagePage == 0xFF1C) path = info.path;
    }
    ASSERT_TRUE(channel.Open(path, false));
  }
  void TearDown() override {
    channel.Close();
    SetHidNodeSource(nullptr);
  }

  // after counts the packets of the fault's command let through before it strikes, so 0 strikes
  // the first one.
  EmulatedFault Fault(FaultKind kind, uint8_t command, uint32_t after = 0) {
    EmulatedFault fault;
    fault.kind = kind;
    fault.command = command;
    fault.afterPackets = after;
    return fault;
  }

  std::shared_ptr<EmulatedBus> bus;
  std::shared_ptr<EmulatedDevice> mouse;
  std::wstring path;
  DeviceCommandChannel channel;
};

TEST_F(MouseChannel, ReadsConfigurationAndWritesKeys) {
  ASSERT_EQ(channel.BeginTransfer(), kResultOk);
  EXPECT_TRUE(mouse->InTransfer());
  DeviceInfoRecord info;
  ASSERT_EQ(channel.ReadDeviceInfo(info), kResultOk);
  EXPECT_EQ(std::vector<uint8_t>(info.bytes.begin(), info.bytes.end()), mouse->ReadArea(DeviceArea::DeviceInfo));
  // The block length is set to the key table length from the device information before the table
  // is read.
  ASSERT_EQ(channel.SetBlockLength(static_cast<uint32_t>(info.keyTableLength())), kResultOk);
  std::vector<uint8_t> table(info.keyTableLength());
  ASSERT_EQ(channel.ReadKeyTable(table), kResultOk);
  EXPECT_EQ(table, mouse->ReadArea(DeviceArea::KeyTable));
  const std::vector<uint8_t> keys = Bytes(table.size(), 0x20);
  ASSERT_EQ(channel.WriteKeyTable(keys, 0), kResultOk);
  ASSERT_EQ(channel.EndTransfer(), kResultOk);
  EXPECT_FALSE(mouse->InTransfer());
  EXPECT_EQ(mouse->ReadArea(DeviceArea::KeyTable), keys);
}

// A 130-byte write at 0x0100 arrives as three chunks of 56, 56 and 18 bytes.
TEST_F(MouseChannel, ChunkedWriteArrivesChunkByChunk) {
  const std::vector<uint8_t> data = Bytes(130, 1);
  // Packets logged before now are dropped, so the log holds only this write's chunks.
  mouse->ClearReceived();
  ASSERT_EQ(channel.WriteMemory(data, 0x0100), kResultOk);
  EXPECT_EQ(mouse->ReadArea(DeviceArea::Settings, 0x0100, 130), data);
  std::vector<ReceivedReport> wire = mouse->ReceivedPackets();
  ASSERT_EQ(wire.size(), 3u);
  const uint8_t lengths[] = {56, 56, 18};
  // Each chunk starts 56 bytes after the one before: 0x0100, 0x0138, 0x0170. The last carries the
  // remaining 130 - 112 = 18 bytes. Byte 4 holds the length and bytes 5 and 6 the offset,
  // little-endian.
  const uint16_t offsets[] = {0x0100, 0x0138, 0x0170};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(wire[i].bytes.size(), 64u);
    EXPECT_EQ(wire[i].bytes[3], 0x06);
    EXPECT_EQ(wire[i].bytes[4], lengths[i]);
    EXPECT_EQ(wire[i].bytes[5] | wire[i].bytes[6] << 8, offsets[i]);
  }
}

TEST_F(MouseChannel, DeviceFaultsBecomeResultCodes) {
  std::vector<uint8_t> buffer(84, 0xEE);
  const std::vector<uint8_t> factory = mouse->ReadArea(DeviceArea::Settings, 0, 84);

  // The 84-byte read goes out as chunks of 56 and 28 at offsets 0 and 56; the first passes and
  // fills the buffer, the second is rejected.
  mouse->InjectFault(Fault(FaultKind::StatusRejected, 0x05, 1));
  EXPECT_EQ(channel.ReadMemory(buffer, 0), kResultDeviceRejected);
  EXPECT_TRUE(std::equal(factory.begin(), factory.begin() + 56, buffer.begin())) << "first chunk kept";

  // The first write packet fails, so the call fails and the four bytes stay at factory values.
  mouse->InjectFault(Fault(FaultKind::StatusFailed, 0x06));
  EXPECT_EQ(channel.WriteMemory(Bytes(4, 9), 0), kResultDeviceFailed);
  EXPECT_EQ(mouse->ReadArea(DeviceArea::Settings, 0, 4), std::vector<uint8_t>(factory.begin(), factory.begin() + 4));

  // One stale answer in front of the real one is skipped by the echo match.
  mouse->InjectFault(Fault(FaultKind::StaleEcho, 0x1A));
  std::vector<uint8_t> status(6);
  EXPECT_EQ(channel.ReadStatusMemory(status, 0), kResultOk);
  EXPECT_EQ(status, mouse->ReadArea(DeviceArea::Status));
}

TEST_F(MouseChannel, SilenceAndUnplugGiveNoAnswer) {
  mouse->InjectFault(Fault(FaultKind::NoAnswer, 0x01));
  EXPECT_EQ(channel.BeginTransfer(), kResultNoAnswer);

  // With afterPackets 1 on command 0x15, the first macro chunk passes and the second unplugs. The
  // failure can surface on the write or while waiting for its answer, so either code is accepted.
  mouse->InjectFault(Fault(FaultKind::UnplugMidTransfer, 0x15, 1));
  const int result = channel.WriteMacroData(Bytes(200, 3));
  EXPECT_TRUE(result == kResultNoAnswer || result == kResultWriteFailed) << result;
  EXPECT_FALSE(mouse->Plugged());
  // EndTransfer cannot succeed on an unplugged device.
  EXPECT_NE(channel.EndTransfer(), kResultOk);
}

}  // namespace
}  // namespace zodez
