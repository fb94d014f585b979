#include "pages/re6533_device.h"

namespace zodez {

void CHalvorenRE6533Device::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenRE6533Device::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
