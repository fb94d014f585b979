#pragma once
// The mouse ("HalvorenZodezDevice").
// Until the kind's own page grows, it shares the base's behaviour: on
// connection it reads the device information record, and a change reported
// by the device reads it again.

#include "pages/device_page.h"

namespace zodez {

class CHalvorenZodezDevice : public CHalvorenUSBDevice {
 public:
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
};

}  // namespace zodez
