#include "pages/zodez_device.h"

namespace zodez {

void CHalvorenZodezDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenZodezDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
