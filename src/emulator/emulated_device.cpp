/*
 * Implements the emulated device: kind and area names, the Internal state that holds the model,
 * the firmware, one node per USB interface and each node's open connections, and the public
 * EmulatedDevice that forwards to it. Internal's mutex guards the plugged flag, node ids,
 * descriptors, connections, hidVersion, openDenied and the command usage page, while memory-area
 * calls go straight to the firmware object. PlugIn names the nodes and stores the announce
 * callback. Open gives the host one end of a socketpair and keeps the other end as a connection
 * that Deliver writes input reports into; Disconnect shuts those sockets down.
 */
#include "emulator/emulated_device.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "emulator/device_internal.h"
#include "emulator/report_descriptors.h"

namespace zodez {

namespace {

// The two arrays run in parallel and in enum order, because EmulatedKindName indexes kKindNames by
// the enum's value; a new kind must go into both at the same position.
constexpr std::string_view kKindNames[] = {"mouse", "pad", "headset", "keyboard"};
constexpr EmulatedKind kKinds[] = {EmulatedKind::Mouse, EmulatedKind::Pad, EmulatedKind::Headset,
                                   EmulatedKind::Keyboard};

}  // namespace

std::string_view EmulatedKindName(EmulatedKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

// An exact, case-sensitive match: "Mouse" or " mouse" gives nullopt.
std::optional<EmulatedKind> ParseEmulatedKind(std::string_view name) {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    if (kKindNames[i] == name) return kKinds[i];
  }
  return std::nullopt;
}

std::string_view DeviceAreaName(DeviceArea area) {
  switch (area) {
    case DeviceArea::Settings: return "settings";
    case DeviceArea::KeyTable: return "key table";
    case DeviceArea::DeviceInfo: return "device information";
    case DeviceArea::Macro: return "macro area";
    case DeviceArea::Status: return "status block";
    case DeviceArea::LightMemory: return "light memory";
    case DeviceArea::KeyLedMap: return "key LED map";
    case DeviceArea::LightStream: return "light stream";
    case DeviceArea::AudioProperties: return "audio properties";
  }
  // Every named area returns above, so only a value outside the enum gets here.
  return "unknown area";
}

// ---- connections and nodes -------------------------------------------------

EmulatedConnection::~EmulatedConnection() {
  // Closes the device-side end that Open kept; a negative fd is skipped.
  if (fd >= 0) ::close(fd);
}

// Nodes are built in model.interfaces order, so nodes[i] belongs to model.interfaces[i], which
// RebuildDescriptors relies on; hidVersion and commandUsagePage start from the model but can
// change later.
EmulatedDevice::Internal::Internal(EmulatedModel deviceModel)
    : model(std::move(deviceModel)), firmware(model), hidVersion(model.hidVersion),
      commandUsagePage(model.commandUsagePage) {
  for (const EmulatedInterfaceModel& interface : model.interfaces) {
    EmulatedNode node;
    node.interfaceNumber = interface.number;
    nodes.push_back(std::move(node));
  }
  RebuildDescriptors();
}

// Each descriptor is generated for the current commandUsagePage, so a ForeignUsagePage fault shows
// up in what the host reads; the constructor calls this without the lock and SetCommandUsagePage
// calls it under the lock.
void EmulatedDevice::Internal::RebuildDescriptors() {
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i].descriptor = model.interfaces[i].descriptor(commandUsagePage);
}

// Ids are assigned by position: extra ids are ignored, and a node beyond the list keeps its
// earlier id; the callback replaces any earlier one.
void EmulatedDevice::Internal::PlugIn(const std::vector<std::string>& nodeIds, std::function<void()> announce) {
  std::lock_guard<std::mutex> lock(mutex);
  onDescriptorChange = std::move(announce);
  for (size_t i = 0; i < nodes.size() && i < nodeIds.size(); ++i) nodes[i].nodeId = nodeIds[i];
  plugged = true;
}

// shutdown rather than close ends both directions, so the host's end sees end of file, while each
// EmulatedConnection still owns its fd and closes it when its last reference goes.
void EmulatedDevice::Internal::Disconnect() {
  std::lock_guard<std::mutex> lock(mutex);
  plugged = false;
  for (EmulatedNode& node : nodes) {
    for (const auto& connection : node.connections) ::shutdown(connection->fd, SHUT_RDWR);
    node.connections.clear();
  }
}

bool EmulatedDevice::Internal::IsPlugged() const {
  std::lock_guard<std::mutex> lock(mutex);
  return plugged;
}

// The caller must hold the mutex, since hidVersion and the descriptor are read without locking
// here.
HidNodeInfo EmulatedDevice::Internal::InfoOf(const EmulatedNode& node) const {
  HidNodeInfo info;
  info.nodeId = node.nodeId;
  info.vendorId = model.vendorId;
  info.productId = model.productId;
  info.versionNumber = hidVersion;
  info.interfaceNumber = node.interfaceNumber;
  info.reportDescriptor = node.descriptor;
  return info;
}

// An unplugged device describes nothing, even though its nodes keep their ids.
bool EmulatedDevice::Internal::Describe(const std::string& nodeId, HidNodeInfo& info) const {
  std::lock_guard<std::mutex> lock(mutex);
  if (!plugged) return false;
  for (const EmulatedNode& node : nodes) {
    if (node.nodeId == nodeId) {
      info = InfoOf(node);
      return true;
    }
  }
  return false;
}

void EmulatedDevice::Internal::AppendNodes(std::vector<HidNodeInfo>& out) const {
  std::lock_guard<std::mutex> lock(mutex);
  if (!plugged) return;
  for (const EmulatedNode& node : nodes) out.push_back(InfoOf(node));
}

// A missing node or an unplugged device gives ENOENT before openDenied is looked at, so a denied
// device still reports unknown nodes as ENOENT.
int EmulatedDevice::Internal::Open(const std::string& nodeId, HidAccess access) {
  std::lock_guard<std::mutex> lock(mutex);
  auto node = std::find_if(nodes.begin(), nodes.end(), [&](const EmulatedNode& n) { return n.nodeId == nodeId; });
  if (!plugged || node == nodes.end()) {
    errno = ENOENT;
    return -1;
  }
  if (openDenied) {
    errno = EACCES;
    return -1;
  }
  int ends[2];
  // SOCK_SEQPACKET keeps each send as one whole report, and the non-blocking device end lets
  // Deliver drop reports instead of waiting; on failure socketpair has already set errno.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  // A write-only opening gets readsInput false, so Deliver skips it.
  const bool reads = access == HidAccess::Read || access == HidAccess::ReadWrite;
  node->connections.push_back(std::make_shared<EmulatedConnection>(ends[1], reads));
  return ends[0];
}

// Copies shared pointers under the lock, so the list stays usable after the lock is released.
void EmulatedDevice::Internal::AppendConnections(const std::shared_ptr<EmulatedDevice>& self,
                                                 std::vector<WatchedConnection>& out) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const EmulatedNode& node : nodes) {
    for (const auto& connection : node.connections) out.push_back({self, node.interfaceNumber, connection});
  }
}

// Removes the connection from whichever node holds it; nothing happens if Disconnect already
// cleared it.
void EmulatedDevice::Internal::DropConnection(const std::shared_ptr<EmulatedConnection>& connection) {
  std::lock_guard<std::mutex> lock(mutex);
  for (EmulatedNode& node : nodes) std::erase(node.connections, connection);
}

// True when at least one reading connection took the whole report; a failed or partial send does
// not count, and an empty report or an unplugged device gives false.
bool EmulatedDevice::Internal::Deliver(int interfaceNumber, std::span<const uint8_t> report) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!plugged || report.empty()) return false;
  bool delivered = false;
  for (const EmulatedNode& node : nodes) {
    if (node.interfaceNumber != interfaceNumber) continue;
    for (const auto& connection : node.connections) {
      if (!connection->readsInput) continue;
      // A reader that falls behind loses reports, as with hidraw's ring.
      ssize_t sent = ::send(connection->fd, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      delivered = delivered || sent == static_cast<ssize_t>(report.size());
    }
  }
  return delivered;
}

// Nothing is announced when the page is unchanged. The callback is copied under the lock and run
// after releasing it, so it can call back into this device without deadlocking on the mutex.
void EmulatedDevice::Internal::SetCommandUsagePage(uint16_t usagePage) {
  std::function<void()> announce;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (commandUsagePage == usagePage) return;
    commandUsagePage = usagePage;
    RebuildDescriptors();
    announce = onDescriptorChange;
  }
  if (announce) announce();
}

// ---- the public device -----------------------------------------------------

EmulatedDevice::EmulatedDevice(std::unique_ptr<Internal> internal) : internal_(std::move(internal)) {}
EmulatedDevice::~EmulatedDevice() = default;

// Model fields are read without the lock.
EmulatedKind EmulatedDevice::Kind() const { return internal_->model.kind; }
uint16_t EmulatedDevice::VendorId() const { return internal_->model.vendorId; }
uint16_t EmulatedDevice::ProductId() const { return internal_->model.productId; }

uint16_t EmulatedDevice::HidVersion() const {
  std::lock_guard<std::mutex> lock(internal_->mutex);
  return internal_->hidVersion;
}

void EmulatedDevice::SetHidVersion(uint16_t version) {
  std::lock_guard<std::mutex> lock(internal_->mutex);
  internal_->hidVersion = version;
}

bool EmulatedDevice::Plugged() const { return internal_->IsPlugged(); }

std::vector<std::string> EmulatedDevice::NodeIds() const {
  std::lock_guard<std::mutex> lock(internal_->mutex);
  std::vector<std::string> ids;
  if (!internal_->plugged) return ids;
  for (const EmulatedNode& node : internal_->nodes) ids.push_back(node.nodeId);
  return ids;
}

// Unlike NodeIds and Describe, this answers while unplugged too.
std::vector<uint8_t> EmulatedDevice::ReportDescriptor(int interfaceNumber) const {
  std::lock_guard<std::mutex> lock(internal_->mutex);
  for (const EmulatedNode& node : internal_->nodes) {
    if (node.interfaceNumber == interfaceNumber) return node.descriptor;
  }
  return {};
}

std::vector<int> EmulatedDevice::InterfaceNumbers() const {
  std::vector<int> numbers;
  for (const EmulatedInterfaceModel& interface : internal_->model.interfaces) numbers.push_back(interface.number);
  return numbers;
}

size_t EmulatedDevice::AreaSize(DeviceArea area) const { return internal_->firmware.AreaSize(area); }

// The whole area, from offset 0 to its full size.
std::vector<uint8_t> EmulatedDevice::ReadArea(DeviceArea area) const {
  return internal_->firmware.ReadArea(area, 0, internal_->firmware.AreaSize(area));
}

std::vector<uint8_t> EmulatedDevice::ReadArea(DeviceArea area, size_t offset, size_t length) const {
  return internal_->firmware.ReadArea(area, offset, length);
}

bool EmulatedDevice::WriteArea(DeviceArea area, size_t offset, std::span<const uint8_t> bytes) {
  return internal_->firmware.WriteArea(area, offset, bytes);
}

void EmulatedDevice::ResetToFactory() { internal_->firmware.ResetToFactory(); }
bool EmulatedDevice::InTransfer() const { return internal_->firmware.InTransfer(); }
void EmulatedDevice::SetWirelessLink(bool linked) { internal_->firmware.SetWirelessLink(linked); }

std::vector<ReceivedReport> EmulatedDevice::ReceivedPackets() const { return internal_->firmware.Received(); }
void EmulatedDevice::ClearReceived() { internal_->firmware.ClearReceived(); }

// ForeignUsagePage and OpenDenied change the device itself and take effect at once; every other
// kind is queued in the firmware.
void EmulatedDevice::InjectFault(const EmulatedFault& fault) {
  if (fault.kind == FaultKind::ForeignUsagePage) {
    internal_->SetCommandUsagePage(fault.usagePage);
  } else if (fault.kind == FaultKind::OpenDenied) {
    std::lock_guard<std::mutex> lock(internal_->mutex);
    internal_->openDenied = true;
  } else {
    internal_->firmware.AddFault(fault);
  }
}

// Restoring the model's usage page announces only if a fault had changed it.
void EmulatedDevice::ClearFaults() {
  internal_->firmware.ClearFaults();
  {
    std::lock_guard<std::mutex> lock(internal_->mutex);
    internal_->openDenied = false;
  }
  internal_->SetCommandUsagePage(internal_->model.commandUsagePage);
}

bool EmulatedDevice::SendInput(int interfaceNumber, std::span<const uint8_t> report) {
  return internal_->Deliver(interfaceNumber, report);
}

// The usage follows the report ID low byte first: 0x0401 gives {id, 0x01, 0x04}. The release goes
// out only if the press was delivered, and the result is true only when both were.
bool EmulatedDevice::SendConsumerUsage(uint16_t usage) {
  if (usage > emulated::kMaxConsumerUsage) return false;
  const uint8_t press[] = {internal_->model.consumerReportId, static_cast<uint8_t>(usage & 0xFF),
                           static_cast<uint8_t>(usage >> 8)};
  const uint8_t release[] = {internal_->model.consumerReportId, 0, 0};
  const int interface = internal_->model.notificationInterface;
  return internal_->Deliver(interface, press) && internal_->Deliver(interface, release);
}

}  // namespace zodez
