#include "pages/zodez_device.h"

namespace zodez {

void CHalvorenZodezDevice::InitPage() {
  CHalvorenUSBDevice::InitPage();
  InitKeyPanel();
  InitLightPanel();
  InitMacroPanel();
}

void CHalvorenZodezDevice::OnPageNotify(TNotifyUI& msg) {
  if (OnKeyNotify(msg) || OnLightNotify(msg) || OnMacroNotify(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

void CHalvorenZodezDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}

void CHalvorenZodezDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

}  // namespace zodez
