#pragma once
// The control factory of the device pages: the four kinds' pages and the
// selector entry, created by their layout tags.

#include "dui/control.h"

namespace zodez {

// The page or selector entry for a layout tag ("HalvorenZodezDevice",
// "HalvorenZodezPadDevice", "HalvorenRE6533Device",
// "HalvorenKeyboardDevice", "DeviceOption"), or null for other tags.
CControlUI* CreatePageControl(const CDuiString& tag);

}  // namespace zodez
