#include "pages/pad_device.h"

namespace zodez {

void CHalvorenZodezPadDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenZodezPadDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
