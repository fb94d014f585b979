/*
 * CommandPathOf finds the command row of the interface slot table for a device and matches it
 * against the listed HID interfaces by vendor, product, usage page and usage. EmulatedHub creates
 * an emulated bus, installs it as the HID node source, finds the pad or headset on it, and opens
 * the command channel on that device's path. Ready is true only when all of those steps worked.
 * The destructor closes the channel before clearing the node source.
 */
#pragma once
// An emulated pad or headset on a virtual bus of its own, with its command
// channel open: the device side of light record and light stream tests.

#include <memory>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "device/device_tables.h"
#include "device/hid_transport.h"
#include "emulator/emulated_devices.h"

namespace zodez::test {

inline std::wstring CommandPathOf(uint16_t vendorId, uint16_t productId, uint16_t deviceType) {
  const int row = FindSlot(vendorId, productId, deviceType, kRoleCommand);
  // A negative row means the table has no command slot for this device.
  if (row < 0) return {};
  const DeviceSlot& slot = InterfaceSlotTable()[static_cast<std::size_t>(row)];
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return {};
  // Only interfaces with a top-level collection can match; if none matches, the path is empty.
  for (const auto& i : interfaces)
    if (i.collection && i.node.vendorId == vendorId && i.node.productId == productId &&
        i.collection->usagePage == slot.usagePage && i.collection->usage == slot.usage)
      return i.path;
  return {};
}

class EmulatedHub {
 public:
  // kind: "pad" or "headset".
  explicit EmulatedHub(const std::string& kind) {
    std::string error;
    bus_ = CreateEmulatedBus(kind, error);
    if (!bus_) return;
    // This is set before the path lookup below, which lists HID interfaces.
    SetHidNodeSource(bus_);
    const bool pad = kind == "pad";
    device_ = bus_->FindDevice(pad ? EmulatedKind::Pad : EmulatedKind::Headset);
    const std::wstring path = pad ? CommandPathOf(0x0C45, 0x6627, kDeviceMousePad)
                                  : CommandPathOf(0x0D8C, 0x01DA, kDeviceHeadset);
    // Device() dereferences device_, so it is usable only when a device was found.
    ready_ = device_ && !path.empty() && channel_.Open(path, false);
    // Packets sent while the channel opened are dropped, so tests see only their own traffic.
    if (device_) device_->ClearReceived();
  }
  ~EmulatedHub() {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }
  EmulatedHub(const EmulatedHub&) = delete;
  EmulatedHub& operator=(const EmulatedHub&) = delete;

  bool Ready() const { return ready_; }
  DeviceCommandChannel& Channel() { return channel_; }
  EmulatedDevice& Device() { return *device_; }
  EmulatedBus& Bus() { return *bus_; }
  const std::shared_ptr<EmulatedDevice>& DevicePtr() const { return device_; }

 private:
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> device_;
  DeviceCommandChannel channel_;
  bool ready_ = false;
};

}  // namespace zodez::test
