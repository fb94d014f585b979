#pragma once
// Messages a device page's threads post to the main window. A page's
// listener never touches a window or a timer itself: it posts one of these
// and the main window acts on the UI thread.

#include "dui/win_types.h"

namespace zodez {

// wParam: the page's id. The device reported a change: read its state again.
constexpr UINT WM_PAGE_DEVICE_CHANGED = 0x0C22;
// wParam: the page's id; lParam: key | action << 8 (keyboards' key reports).
constexpr UINT WM_PAGE_KEY_EVENT = 0x0C23;

}  // namespace zodez
