#include "pages/device_pages.h"

#include "pages/device_option.h"

namespace zodez {

void CHalvorenZodezDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}
void CHalvorenZodezDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

void CHalvorenZodezPadDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}
void CHalvorenZodezPadDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

void CHalvorenRE6533Device::OnDeviceConnected() {
  ReadDeviceInformation();
}
void CHalvorenRE6533Device::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

void CHalvorenKeyboardDevice::OnDeviceConnected() {
  ReadDeviceInformation();
}
void CHalvorenKeyboardDevice::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

CControlUI* CreatePageControl(const CDuiString& tag) {
  if (tag == "HalvorenZodezDevice") return new CHalvorenZodezDevice;
  if (tag == "HalvorenZodezPadDevice") return new CHalvorenZodezPadDevice;
  if (tag == "HalvorenRE6533Device") return new CHalvorenRE6533Device;
  if (tag == "HalvorenKeyboardDevice") return new CHalvorenKeyboardDevice;
  if (tag == "DeviceOption") return new CDeviceOptionUI;
  return nullptr;
}

}  // namespace zodez
