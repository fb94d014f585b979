#pragma once
// The parts of an emulated device the bus works with: its nodes, the open
// connections of each node, and the firmware. Not for users of the bus.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_node_source.h"
#include "emulator/device_model.h"
#include "emulator/emulated_device.h"
#include "emulator/firmware.h"

namespace zodez {

// The device's end of one opened node. The socket is shut down on unplug and
// closed when the last holder (the device or the bus thread) lets go.
struct EmulatedConnection {
  int fd = -1;
  bool readsInput = false;  // opened with read access: input reports go to it
  explicit EmulatedConnection(int socket, bool reads) : fd(socket), readsInput(reads) {}
  ~EmulatedConnection();
  EmulatedConnection(const EmulatedConnection&) = delete;
  EmulatedConnection& operator=(const EmulatedConnection&) = delete;
};

struct EmulatedNode {
  int interfaceNumber = 0;
  std::string nodeId;
  std::vector<uint8_t> descriptor;
  std::vector<std::shared_ptr<EmulatedConnection>> connections;
};

// One connection the bus thread watches.
struct WatchedConnection {
  std::shared_ptr<EmulatedDevice> device;
  int interfaceNumber = 0;
  std::shared_ptr<EmulatedConnection> connection;
};

struct EmulatedDevice::Internal {
  explicit Internal(EmulatedModel deviceModel);

  // Bus side. Node ids are handed out by the bus, which is told of
  // descriptor changes through `announce`.
  void PlugIn(const std::vector<std::string>& nodeIds, std::function<void()> announce);
  // Shuts every connection down so the host sees hang-up.
  void Disconnect();
  bool IsPlugged() const;
  bool Describe(const std::string& nodeId, HidNodeInfo& info) const;
  void AppendNodes(std::vector<HidNodeInfo>& nodes) const;
  // Opens a connection on a node; the host's end, or -1 with errno set.
  int Open(const std::string& nodeId, HidAccess access);
  void AppendConnections(const std::shared_ptr<EmulatedDevice>& self, std::vector<WatchedConnection>& out) const;
  void DropConnection(const std::shared_ptr<EmulatedConnection>& connection);
  // Sends one input report to every reading connection of an interface.
  bool Deliver(int interfaceNumber, std::span<const uint8_t> report);
  // Rebuilds the descriptors with another usage page on the command collection.
  void SetCommandUsagePage(uint16_t usagePage);

  const EmulatedModel model;
  emulated::Firmware firmware;

  mutable std::mutex mutex;  // everything below
  std::function<void()> onDescriptorChange;  // set by the bus: signals its change event
  uint16_t hidVersion = 0;
  uint16_t commandUsagePage = 0;
  bool openDenied = false;
  bool plugged = false;
  std::vector<EmulatedNode> nodes;

 private:
  HidNodeInfo InfoOf(const EmulatedNode& node) const;
  void RebuildDescriptors();
};

}  // namespace zodez
