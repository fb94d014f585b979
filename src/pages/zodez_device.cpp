#include "pages/zodez_device.h"

namespace zodez {

void CHalvorenZodezDevice::InitPage() {
  CHalvorenUSBDevice::InitPage();
  InitKeyPanel();
  InitLightPanel();
  InitMacroPanel();
}

void CHalvorenZodezDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenZodezDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
