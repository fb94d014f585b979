#pragma once
// The headset and hub ("HalvorenRE6533Device").
// Until the kind's own page grows, it shares the base's behaviour: on
// connection it reads the device information record, and a change reported
// by the device reads it again.

#include "pages/device_page.h"

namespace zodez {

class CHalvorenRE6533Device : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

}  // namespace zodez
