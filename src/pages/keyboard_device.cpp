#include "pages/keyboard_device.h"

namespace zodez {

void CHalvorenKeyboardDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenKeyboardDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
