#include "pages/re6533_device.h"

namespace zodez {

void CHalvorenRE6533Device::InitPage() {
  CHalvorenUSBDevice::InitPage();
  InitAudioPanels();
}

void CHalvorenRE6533Device::OnDeviceConnected() {
  ReadDeviceInformation();
  ConnectAudio();
}

void CHalvorenRE6533Device::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

void CHalvorenRE6533Device::OnPageNotify(TNotifyUI& msg) {
  if (HandleAudioNotify(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

}  // namespace zodez
