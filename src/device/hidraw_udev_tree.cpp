// The libudev side of the hidraw source: lists hidraw devices with the facts
// of their parent HID, USB interface and USB device, and watches for changes.

#include <libudev.h>

#include <fstream>
#include <iterator>

#include "device/hidraw_node_source.h"

namespace zodez {

namespace {

// Turns the null that libudev returns for a missing property or attribute into an empty string,
// which ParseHex then rejects.
std::string Text(const char* value) { return value ? value : ""; }

std::vector<uint8_t> ReadDescriptorFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // An unreadable descriptor file gives an empty descriptor instead of failing the whole listing.
  if (!file) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

HidrawDeviceFacts FactsOf(udev_device* device) {
  HidrawDeviceFacts facts;
  facts.devnode = Text(udev_device_get_devnode(device));
  // Parents belong to the child device; they are not unreferenced separately.
  if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr)) {
    facts.hidId = Text(udev_device_get_property_value(hid, "HID_ID"));
    facts.reportDescriptor = ReadDescriptorFile(Text(udev_device_get_syspath(hid)) + "/report_descriptor");
  }
  // Devices not on USB have no such parents, so interface number, vendor, product and version stay
  // empty and HID_ID is the only source of identifiers.
  if (udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface")) {
    facts.interfaceNumber = Text(udev_device_get_sysattr_value(usbInterface, "bInterfaceNumber"));
  }
  if (udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
    facts.idVendor = Text(udev_device_get_sysattr_value(usbDevice, "idVendor"));
    facts.idProduct = Text(udev_device_get_sysattr_value(usbDevice, "idProduct"));
    facts.bcdDevice = Text(udev_device_get_sysattr_value(usbDevice, "bcdDevice"));
  }
  return facts;
}

class UdevHidrawTree : public IHidrawDeviceTree {
 public:
  UdevHidrawTree() : udev_(udev_new()) {}
  ~UdevHidrawTree() override {
    // The monitor is released before the context it was created from.
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
  }
  // Copying is deleted because a copy would release the same libudev handles twice.
  UdevHidrawTree(const UdevHidrawTree&) = delete;
  UdevHidrawTree& operator=(const UdevHidrawTree&) = delete;

  bool ListHidraw(std::vector<HidrawDeviceFacts>& devices) override {
    // Cleared first, so a failed listing leaves the caller an empty vector.
    devices.clear();
    if (!udev_) return false;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (!enumerate) return false;
    bool ok = udev_enumerate_add_match_subsystem(enumerate, "hidraw") >= 0 &&
              udev_enumerate_scan_devices(enumerate) >= 0;
    udev_list_entry* entry = nullptr;
    if (ok) {
      udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!device) continue;  // gone since the scan
        devices.push_back(FactsOf(device));
        udev_device_unref(device);
      }
    }
    // Released on every path once the enumerator exists, including a failed match or scan.
    udev_enumerate_unref(enumerate);
    return ok;
  }

  int MonitorFd() override {
    // Created lazily on first use; when creating, filtering or enabling fails, the monitor is
    // dropped, -1 is returned, and the next call tries again.
    if (!monitor_ && udev_) {
      monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
      if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
                       udev_monitor_enable_receiving(monitor_) < 0)) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
      }
    }
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
  }

  void DrainMonitor() override {
    // Receives and discards queued events until none is returned, so the descriptor stops reading
    // as readable until the next change.
    if (!monitor_) return;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) udev_device_unref(device);
  }

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace

// Returns a tree even when udev_new failed; its listing then reports false and its monitor
// descriptor -1.
std::unique_ptr<IHidrawDeviceTree> CreateUdevHidrawTree() { return std::make_unique<UdevHidrawTree>(); }

}  // namespace zodez
