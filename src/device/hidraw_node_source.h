#pragma once
// The Linux hidraw node source. What it needs from the system sits behind two
// seams so it can be tested without hardware: the device tree (udev and
// sysfs facts about each hidraw device, plus a change monitor) and the opener
// of device nodes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_node_source.h"

namespace zodez {

// One hidraw device as the device tree reports it, as raw text.
struct HidrawDeviceFacts {
  std::string devnode;          // "/dev/hidraw3"
  std::string hidId;            // HID_ID of the parent "hid" device: "0003:0000320F:0000221F"
  std::string idVendor;         // attributes of the parent USB device: "320f"
  std::string idProduct;
  std::string bcdDevice;        // "0102"
  std::string interfaceNumber;  // bInterfaceNumber of the parent USB interface: "01"; empty when not USB
  std::vector<uint8_t> reportDescriptor;  // <hid device>/report_descriptor
};

class IHidrawDeviceTree {
 public:
  virtual ~IHidrawDeviceTree() = default;
  virtual bool ListHidraw(std::vector<HidrawDeviceFacts>& devices) = 0;
  virtual int MonitorFd() = 0;  // readable when hidraw devices come or go; -1 when unavailable
  virtual void DrainMonitor() = 0;
};

// open(2) of a device node: a descriptor, or -1 with errno set.
using HidrawNodeOpener = std::function<int(const std::string& devnode, int flags)>;

// Turns the tree's text into node facts (hex identifiers, -1 for an unknown interface).
HidNodeInfo HidNodeInfoFromFacts(const HidrawDeviceFacts& facts);

// Only "/dev/hidraw<digits>" names a node of this source.
bool IsHidrawDevnode(const std::string& nodeId);

// The libudev device tree.
std::unique_ptr<IHidrawDeviceTree> CreateUdevHidrawTree();

std::shared_ptr<IHidNodeSource> CreateHidrawNodeSource();
std::shared_ptr<IHidNodeSource> CreateHidrawNodeSource(std::unique_ptr<IHidrawDeviceTree> tree,
                                                       HidrawNodeOpener opener);

}  // namespace zodez
