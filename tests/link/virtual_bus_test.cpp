// Discovery and the command channel against the emulated devices on the
// virtual bus, through the real transport.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "device/discovery.h"
#include "emulator/emulated_devices.h"
#include "recording_target.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using testing::Arrived;
using testing::Event;
using testing::kFirstScanDone;
using testing::RecordingTarget;
using testing::Removed;

// The node of one USB interface of a plugged device.
std::string NodeOf(const EmulatedDevice& device, int interfaceNumber) {
  const std::vector<int> numbers = device.InterfaceNumbers();
  const std::vector<std::string> nodes = device.NodeIds();
  const auto at = std::find(numbers.begin(), numbers.end(), interfaceNumber);
  if (at == numbers.end() || size_t(at - numbers.begin()) >= nodes.size()) return "";
  return nodes[size_t(at - numbers.begin())];
}

std::vector<Event> MouseArrivals(const EmulatedDevice& mouse) {
  return {Arrived(2, NodeOf(mouse, 1), "vid_320f&pid_221f&mi_01&col04"),
          Arrived(3, NodeOf(mouse, 1), "vid_320f&pid_221f&mi_01&col03")};
}

std::vector<uint8_t> Sequence(size_t length, uint8_t first) {
  std::vector<uint8_t> data(length);
  std::iota(data.begin(), data.end(), first);
  return data;
}

class VirtualBusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    channel_.Close();
    discovery_.reset();
    SetHidNodeSource(nullptr);
  }

  // Creates the bus with these devices and runs discovery until its first
  // scan is done; `events` are expected before the first-scan message.
  void StartWith(const std::string& kinds, size_t events) {
    std::string error;
    bus_ = CreateEmulatedBus(kinds, error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    discovery_ = std::make_unique<Discovery>(slots_, target_);
    ASSERT_TRUE(discovery_->Start());
    ASSERT_TRUE(target_.WaitFor(events + 1));
    ASSERT_EQ(target_.Events()[events], kFirstScanDone);
  }

  // Opens the channel on the mouse's command interface, as the main window does.
  void OpenMouseChannel() {
    mouse_ = bus_->FindDevice(EmulatedKind::Mouse);
    ASSERT_TRUE(mouse_);
    ASSERT_TRUE(target_.WaitFor(2));
    const std::vector<Event> events = target_.Events();
    const auto command = std::find_if(events.begin(), events.end(),
                                      [](const Event& e) { return e.slot == 2 && e.present; });
    ASSERT_NE(command, events.end());
    ASSERT_TRUE(channel_.Open(command->path, false));
    mouse_->ClearReceived();
  }

  std::vector<Event> EventsAfter(size_t skip, size_t count) {
    EXPECT_TRUE(target_.WaitFor(skip + count)) << "waited for " << count << " events";
    const std::vector<Event> all = target_.Events();
    return {all.begin() + std::ptrdiff_t(std::min(skip, all.size())), all.end()};
  }

  // Removals after an unplug, in slot order. Discovery may still be busy
  // with an earlier wake-up when the device goes, so one pass can see the
  // node already gone for the later slot and the next pass the earlier one;
  // the order between them carries no meaning.
  std::vector<Event> RemovalsAfter(size_t skip, size_t count) {
    std::vector<Event> events = EventsAfter(skip, count);
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.slot < b.slot; });
    return events;
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouse_;
  std::vector<DeviceSlot> slots_{InterfaceSlotTable().begin(), InterfaceSlotTable().end()};
  RecordingTarget target_{slots_};
  std::unique_ptr<Discovery> discovery_;
  DeviceCommandChannel channel_;
};

TEST_F(VirtualBusTest, MousePadAndHeadsetClaimSlotsTwoToSixAndTheKeyboardNone) {
  StartWith("mouse,pad,headset,keyboard", 5);
  const auto pad = bus_->FindDevice(EmulatedKind::Pad);
  const auto headset = bus_->FindDevice(EmulatedKind::Headset);
  const auto mouse = bus_->FindDevice(EmulatedKind::Mouse);
  std::vector<Event> expected = MouseArrivals(*mouse);
  expected.push_back(Arrived(4, NodeOf(*pad, 1), "vid_0c45&pid_6627&mi_01&col04"));
  expected.push_back(Arrived(5, NodeOf(*pad, 1), "vid_0c45&pid_6627&mi_01&col03"));
  expected.push_back(Arrived(6, NodeOf(*headset, 3), "vid_0d8c&pid_01da&mi_03"));
  expected.push_back(kFirstScanDone);
  EXPECT_EQ(target_.Events(), expected);

  // Unplugged: both mouse slots are given back; replugged: claimed again on its new node.
  ASSERT_TRUE(bus_->Unplug(mouse));
  EXPECT_EQ(RemovalsAfter(6, 2), (std::vector<Event>{Removed(2), Removed(3)}));
  ASSERT_TRUE(bus_->Replug(mouse));
  EXPECT_EQ(EventsAfter(8, 2), MouseArrivals(*mouse));

  // A second mouse of the same model finds no free slot.
  ASSERT_TRUE(bus_->Plug(EmulatedKind::Mouse));
  EXPECT_FALSE(target_.WaitFor(11, 300ms));
}

TEST_F(VirtualBusTest, VendorCollectionOnAnotherUsagePageIsIgnored) {
  StartWith("mouse", 2);
  const auto mouse = bus_->FindDevice(EmulatedKind::Mouse);
  ASSERT_TRUE(bus_->Unplug(mouse));
  EXPECT_EQ(RemovalsAfter(3, 2), (std::vector<Event>{Removed(2), Removed(3)}));
  // Plugged again with its vendor collection on page 0xFF00: the path still
  // carries the markers of the command interface.
  EmulatedFault fault;
  fault.kind = FaultKind::ForeignUsagePage;
  fault.usagePage = 0xFF00;
  mouse->InjectFault(fault);
  ASSERT_TRUE(bus_->Replug(mouse));
  EXPECT_EQ(EventsAfter(5, 1),
            (std::vector<Event>{Arrived(3, NodeOf(*mouse, 1), "vid_320f&pid_221f&mi_01&col03")}));
  EXPECT_FALSE(target_.WaitFor(7, 300ms)) << "the command slot stays free";
}

TEST_F(VirtualBusTest, ChannelConfiguresTheEmulatedMouse) {
  StartWith("mouse", 2);
  OpenMouseChannel();

  ASSERT_EQ(channel_.BeginTransfer(), kResultOk);
  EXPECT_TRUE(mouse_->InTransfer());
  DeviceInfoRecord info;
  ASSERT_EQ(channel_.ReadDeviceInfo(info), kResultOk);
  EXPECT_EQ(std::vector<uint8_t>(info.bytes.begin(), info.bytes.end()),
            mouse_->ReadArea(DeviceArea::DeviceInfo));
  ASSERT_EQ(channel_.SetBlockLength(uint32_t(info.keyTableLength())), kResultOk);
  std::vector<uint8_t> keys(info.keyTableLength());
  ASSERT_EQ(channel_.ReadKeyTable(keys), kResultOk);
  EXPECT_EQ(keys, mouse_->ReadArea(DeviceArea::KeyTable, 0, keys.size()));

  const std::vector<uint8_t> settings = Sequence(130, 0x40);
  ASSERT_EQ(channel_.WriteMemory(settings, 0x10), kResultOk);
  ASSERT_EQ(channel_.EndTransfer(1), kResultOk);
  EXPECT_FALSE(mouse_->InTransfer());
  EXPECT_EQ(mouse_->ReadArea(DeviceArea::Settings, 0x10, settings.size()), settings);

  std::vector<uint8_t> status(6);
  ASSERT_EQ(channel_.ReadStatusMemory(status, 0), kResultOk);
  EXPECT_EQ(status, mouse_->ReadArea(DeviceArea::Status));

  // On the wire: report 0x04 on interface 1, checksummed, in call order.
  std::vector<uint8_t> commands;
  for (const ReceivedReport& report : mouse_->ReceivedPackets()) {
    ASSERT_EQ(report.interfaceNumber, 1);
    ASSERT_EQ(report.bytes.size(), 64u);
    EXPECT_EQ(report.bytes[0], 0x04);
    const unsigned sum = std::accumulate(report.bytes.begin() + 3, report.bytes.end(), 0u);
    EXPECT_EQ(report.bytes[1] | (report.bytes[2] << 8), int(sum & 0xFFFF));
    commands.push_back(report.bytes[3]);
  }
  std::vector<uint8_t> expected = {0x01, 0x03};
  expected.insert(expected.end(), (keys.size() + 55) / 56, 0x07);
  expected.insert(expected.end(), {0x06, 0x06, 0x06, 0x02, 0x1A});
  EXPECT_EQ(commands, expected);
}

TEST_F(VirtualBusTest, DeviceFaultsReachTheCaller) {
  StartWith("mouse", 2);
  OpenMouseChannel();
  struct Case {
    const char* name;
    FaultKind kind;
    int result;
  };
  const Case cases[] = {
      {"StatusFailed", FaultKind::StatusFailed, kResultDeviceFailed},
      {"StatusRejected", FaultKind::StatusRejected, kResultDeviceRejected},
      // One stale light-stream answer comes first; the echo match skips it.
      {"StaleEcho", FaultKind::StaleEcho, kResultOk},
      // Too short to carry the chunk's data.
      {"ShortReport", FaultKind::ShortReport, kResultNoAnswer},
  };
  const std::vector<uint8_t> stored = mouse_->ReadArea(DeviceArea::Settings, 0x20, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedFault fault;
    fault.kind = c.kind;
    fault.command = 0x05;
    mouse_->InjectFault(fault);
    std::vector<uint8_t> out(16, 0xEE);
    EXPECT_EQ(channel_.ReadMemory(out, 0x20), c.result);
    if (c.result == kResultOk) {
      EXPECT_EQ(out, stored);
    }
    mouse_->ClearFaults();
    // The channel is usable again right after.
    EXPECT_EQ(channel_.ReadMemory(out, 0x20), kResultOk);
    EXPECT_EQ(out, stored);
  }
}

TEST_F(VirtualBusTest, UnplugInTheMiddleOfATransferFailsItAndFreesTheSlots) {
  StartWith("mouse", 2);
  OpenMouseChannel();
  EmulatedFault fault;
  fault.kind = FaultKind::UnplugMidTransfer;
  fault.command = 0x06;
  fault.afterPackets = 1;
  mouse_->InjectFault(fault);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(channel_.WriteMemory(Sequence(130, 1), 0), kResultNoAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << "hang-up, not a timeout";
  EXPECT_EQ(mouse_->ReceivedPackets().size(), 2u) << "the transfer stopped at the failing chunk";
  EXPECT_EQ(RemovalsAfter(3, 2), (std::vector<Event>{Removed(2), Removed(3)}));
}

}  // namespace
}  // namespace zodez
