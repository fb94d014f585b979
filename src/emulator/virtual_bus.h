#pragma once
// The virtual HID bus: a node source whose nodes ("virtual/N") belong to
// emulated devices. Opening a node gives one end of a non-blocking
// SOCK_SEQPACKET socket pair, so one write() is one output report and one
// read() one input report, as on hidraw; one bus thread serves the other
// ends. Plugging and unplugging signal the change event; an unplugged
// device's sockets are shut down, so the host's reads and polls see hang-up.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_node_source.h"
#include "emulator/emulated_device.h"

namespace zodez {

class EmulatedBus : public IHidNodeSource, public std::enable_shared_from_this<EmulatedBus> {
 public:
  EmulatedBus();
  ~EmulatedBus() override;
  EmulatedBus(const EmulatedBus&) = delete;
  EmulatedBus& operator=(const EmulatedBus&) = delete;

  // Plugs a new device of that kind with factory memory; null only when the
  // bus could not create the device's sockets or thread.
  std::shared_ptr<EmulatedDevice> Plug(EmulatedKind kind);
  // Unplugs a device of this bus; false when it was not plugged here.
  bool Unplug(const std::shared_ptr<EmulatedDevice>& device);
  // Plugs an unplugged device in again (new node ids, memory kept).
  bool Replug(const std::shared_ptr<EmulatedDevice>& device);

  // Plugged devices in plug order.
  std::vector<std::shared_ptr<EmulatedDevice>> Devices() const;
  // The first plugged device of that kind, or null.
  std::shared_ptr<EmulatedDevice> FindDevice(EmulatedKind kind) const;

  // Saves every plugged device's memory to one file, atomically; devices the
  // file already holds that are not plugged now stay in it, and a file that
  // is not a readable state file is not replaced. LoadState gives the n-th
  // device of a kind in the file to the n-th plugged device of that kind; a
  // damaged, foreign or mismatching file changes nothing.
  bool SaveState(const std::string& path, std::string& error) const;
  bool LoadState(const std::string& path, std::string& error);

  // IHidNodeSource
  bool ListNodes(std::vector<HidNodeInfo>& nodes) override;
  bool DescribeNode(const std::string& nodeId, HidNodeInfo& info) override;
  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override;
  int ChangeEventFd() override;
  void AcknowledgeChanges() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zodez
