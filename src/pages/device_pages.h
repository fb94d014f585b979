#pragma once
// The four device kinds' pages, created by the layouts' tags. Until each
// kind's own page grows, they share the base's behaviour: on connection
// they read the device information record, and a change reported by the
// device reads it again.

#include "pages/device_page.h"

namespace zodez {

// The mouse ("HalvorenZodezDevice").
class CHalvorenZodezDevice : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

// The lit mouse pad ("HalvorenZodezPadDevice").
class CHalvorenZodezPadDevice : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

// The headset and hub ("HalvorenRE6533Device").
class CHalvorenRE6533Device : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

// The keyboards ("HalvorenKeyboardDevice").
class CHalvorenKeyboardDevice : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

// The page or selector entry for a layout tag ("HalvorenZodezDevice",
// "HalvorenZodezPadDevice", "HalvorenRE6533Device",
// "HalvorenKeyboardDevice", "DeviceOption"), or null for other tags.
CControlUI* CreatePageControl(const CDuiString& tag);

}  // namespace zodez
