/*
 * Lists hidraw device nodes and opens them, reaching the system only through the injected device
 * tree and opener. ListNodes takes raw facts from the tree under the mutex, keeps entries whose
 * devnode has the /dev/hidraw<digits> form, and turns each into node info. OpenNode checks the
 * same form and opens with flags chosen by the access asked for. The change descriptor and its
 * draining pass straight to the tree under the same mutex.
 */
#include "device/hidraw_node_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace zodez {

namespace {

// Reads a hexadecimal number; false when the text is empty or not hex.
bool ParseHex(const std::string& text, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, 16);
  // A trailing newline is accepted because sysfs attributes end with one; any other leftover
  // character, no digits at all, or an ERANGE overflow fails.
  return errno == 0 && end != text.c_str() && (*end == '\0' || *end == '\n');
}

// HID_ID is "bus:vendor:product" in hex.
bool ParseHidId(const std::string& hidId, uint16_t& vendor, uint16_t& product) {
  size_t first = hidId.find(':');
  // For "0003:0000320F:0000221F" first is 4 and second 13; the middle and last fields give 0x320F
  // and 0x221F, the bus field is ignored, and the casts keep the low 16 bits.
  size_t second = first == std::string::npos ? first : hidId.find(':', first + 1);
  if (second == std::string::npos) return false;
  unsigned long v = 0;
  unsigned long p = 0;
  if (!ParseHex(hidId.substr(first + 1, second - first - 1), v) || !ParseHex(hidId.substr(second + 1), p)) {
    return false;
  }
  vendor = static_cast<uint16_t>(v);
  product = static_cast<uint16_t>(p);
  return true;
}

int OpenFlags(HidAccess access) {
  int flags = O_NONBLOCK | O_CLOEXEC;
  switch (access) {
    // O_PATH resolves the node without read or write access, so the open only shows that the node
    // exists.
    case HidAccess::None: return O_PATH | O_CLOEXEC;
    case HidAccess::Read: return flags | O_RDONLY;
    case HidAccess::Write: return flags | O_WRONLY;
    case HidAccess::ReadWrite: return flags | O_RDWR;
  }
  return flags | O_RDONLY;
}

class HidrawNodeSource : public IHidNodeSource {
 public:
  HidrawNodeSource(std::unique_ptr<IHidrawDeviceTree> tree, HidrawNodeOpener opener)
      : tree_(std::move(tree)), opener_(std::move(opener)) {}

  bool ListNodes(std::vector<HidNodeInfo>& nodes) override {
    std::vector<HidrawDeviceFacts> devices;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // On failure the caller's vector is left as it was; the filtering below runs outside the
      // lock because it no longer touches the tree.
      if (!tree_ || !tree_->ListHidraw(devices)) return false;
    }
    nodes.clear();
    for (const HidrawDeviceFacts& facts : devices) {
      if (IsHidrawDevnode(facts.devnode)) nodes.push_back(HidNodeInfoFromFacts(facts));
    }
    return true;
  }

  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override {
    error.clear();
    if (!IsHidrawDevnode(nodeId)) {
      error = std::make_error_code(std::errc::no_such_device);
      return -1;
    }
    int fd = opener_(nodeId, OpenFlags(access));
    if (fd < 0) {
      // An opener may return -1 without setting errno, so ENODEV is reported when errno is zero.
      error = std::error_code(errno != 0 ? errno : ENODEV, std::generic_category());
      return -1;
    }
    // An existence check: the O_PATH descriptor is closed and 0 returned, so the caller sees
    // success with no descriptor to own.
    if (access == HidAccess::None) {
      ::close(fd);
      return 0;
    }
    return fd;
  }

  int ChangeEventFd() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return tree_ ? tree_->MonitorFd() : -1;
  }

  void AcknowledgeChanges() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tree_) tree_->DrainMonitor();
  }

 private:
  std::mutex mutex_;  // the udev context is not thread-safe
  std::unique_ptr<IHidrawDeviceTree> tree_;
  HidrawNodeOpener opener_;
};

}  // namespace

HidNodeInfo HidNodeInfoFromFacts(const HidrawDeviceFacts& facts) {
  HidNodeInfo info;
  info.nodeId = facts.devnode;
  // USB attributes are read only when HID_ID is missing or malformed; vendor and product each keep
  // their default when their own attribute fails to parse.
  if (!ParseHidId(facts.hidId, info.vendorId, info.productId)) {
    unsigned long value = 0;
    if (ParseHex(facts.idVendor, value)) info.vendorId = static_cast<uint16_t>(value);
    if (ParseHex(facts.idProduct, value)) info.productId = static_cast<uint16_t>(value);
  }
  unsigned long value = 0;
  if (ParseHex(facts.bcdDevice, value)) info.versionNumber = static_cast<uint16_t>(value);
  // Values above 0xFF leave the interface number at its default.
  if (ParseHex(facts.interfaceNumber, value) && value <= 0xFF) info.interfaceNumber = static_cast<int>(value);
  info.reportDescriptor = facts.reportDescriptor;
  return info;
}

bool IsHidrawDevnode(const std::string& nodeId) {
  static const std::string kPrefix = "/dev/hidraw";
  // "/dev/hidraw12" passes; "/dev/hidraw" with no digits and "/dev/hidraw1a" fail.
  if (nodeId.size() <= kPrefix.size() || nodeId.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (size_t i = kPrefix.size(); i < nodeId.size(); ++i) {
    if (nodeId[i] < '0' || nodeId[i] > '9') return false;
  }
  return true;
}

std::shared_ptr<IHidNodeSource> CreateHidrawNodeSource(std::unique_ptr<IHidrawDeviceTree> tree,
                                                       HidrawNodeOpener opener) {
  return std::make_shared<HidrawNodeSource>(std::move(tree), std::move(opener));
}

std::shared_ptr<IHidNodeSource> CreateHidrawNodeSource() {
  return CreateHidrawNodeSource(CreateUdevHidrawTree(), [](const std::string& devnode, int flags) {
    return ::open(devnode.c_str(), flags);
  });
}

}  // namespace zodez
