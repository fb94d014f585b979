#include "platform/screen_info.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace zodez {
namespace {

uint16_t ClampToU16(int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); }

class X11ScreenInfo : public IScreenInfo {
 public:
  ScreenSize PrimaryScreenSize() const override {
    // XOpenDisplay(nullptr) would fall back to a default display; without
    // $DISPLAY there is nothing to ask.
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return {};
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return {};
    const int screen = DefaultScreen(display);
    const ScreenSize size{ClampToU16(DisplayWidth(display, screen)),
                          ClampToU16(DisplayHeight(display, screen))};
    XCloseDisplay(display);
    return size;
  }
};

}  // namespace

std::unique_ptr<IScreenInfo> CreateX11ScreenInfo() { return std::make_unique<X11ScreenInfo>(); }

}  // namespace zodez
