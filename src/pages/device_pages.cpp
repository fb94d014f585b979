/*
 * Creates the control for a layout tag by exact string comparison: one of the four device page
 * kinds or the selector entry, each a new object, and null for any other tag.
 */
#include "pages/device_pages.h"

#include "pages/device_option.h"
#include "pages/keyboard_device.h"
#include "pages/pad_device.h"
#include "pages/re6533_device.h"
#include "pages/zodez_device.h"

namespace zodez {

CControlUI* CreatePageControl(const CDuiString& tag) {
  if (tag == "HalvorenZodezDevice") return new CHalvorenZodezDevice;
  if (tag == "HalvorenZodezPadDevice") return new CHalvorenZodezPadDevice;
  if (tag == "HalvorenRE6533Device") return new CHalvorenRE6533Device;
  if (tag == "HalvorenKeyboardDevice") return new CHalvorenKeyboardDevice;
  if (tag == "DeviceOption") return new CDeviceOptionUI;
  return nullptr;
}

}  // namespace zodez
