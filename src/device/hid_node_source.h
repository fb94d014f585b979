#pragma once
// Where HID nodes come from. A "node" is one opened-able HID device node
// (a /dev/hidrawN, or a device on the virtual bus) with one report
// descriptor; the transport splits each node into one interface per
// top-level collection. Two sources exist: the Linux hidraw source (udev)
// and the virtual bus of emulated devices. One is chosen at start-up with
// SetHidNodeSource(); every transport function works through it.

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zodez {

// What a source knows about a node without opening it.
struct HidNodeInfo {
  std::string nodeId;            // "/dev/hidraw3", or "virtual/1" on the virtual bus
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;    // bcdDevice of the USB device
  int interfaceNumber = -1;      // bInterfaceNumber of the USB interface, -1 when unknown
  std::vector<uint8_t> reportDescriptor;
};

// Access asked of OpenNode. None is the presence check: the node must exist
// and be reachable, but no file descriptor is kept.
enum class HidAccess { None, Read, Write, ReadWrite };

class IHidNodeSource {
 public:
  virtual ~IHidNodeSource() = default;

  // Every present node. False when the enumeration itself failed.
  virtual bool ListNodes(std::vector<HidNodeInfo>& nodes) = 0;

  // The facts of one node; false when it is not present. The default looks
  // it up in ListNodes(); sources with a cheaper way override it.
  virtual bool DescribeNode(const std::string& nodeId, HidNodeInfo& info);

  // Opens a node for report I/O. The descriptor is non-blocking and behaves
  // like a hidraw node: one write() sends one report (report ID first), one
  // read() returns one input report, POLLIN when a report is waiting, and
  // read/poll report an error (or hang-up) once the node is gone.
  // Returns -1 with `error` set (EACCES for missing permission, ENOENT or
  // ENODEV for a vanished node). With HidAccess::None returns 0 when the node
  // is present and -1 otherwise, keeping nothing open.
  virtual int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) = 0;

  // A file descriptor that becomes readable when nodes may have been added or
  // removed (udev monitor, the virtual bus's own events); -1 when the source
  // has none and callers must poll. AcknowledgeChanges() drains it.
  virtual int ChangeEventFd() = 0;
  virtual void AcknowledgeChanges() = 0;
};

// The source the transport uses. Chosen once at start-up (the hidraw source
// by default, the virtual bus with --emulate); tests install their own.
void SetHidNodeSource(std::shared_ptr<IHidNodeSource> source);
std::shared_ptr<IHidNodeSource> GetHidNodeSource();

}  // namespace zodez
