/*
 * Decides whether the X server in $DISPLAY may be used, and gives tests a second connection that
 * fakes key and button events through XTest. The constructor stores the first reason it cannot
 * inject in unusable_, and leaves display_ null when no connection was made. Callers check
 * Unusable() before calling Key, Tap, Button or Click, which hand display_ straight to XTest. Each
 * event is followed by XSync, so the server has processed it before the call returns.
 */
#include "x11_test_display.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zodez::testing {

std::optional<std::string> WhyNoPrivateX11Display() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY is treated the same as an unset one.
  if (display == nullptr || *display == '\0') {
    return "no X server ($DISPLAY unset); scripts/test.sh x11 runs these under xvfb-run";
  }
  const char* allowed = std::getenv("ZODEZ_X11_TESTS");
  // Only the exact value "1" allows these tests; any other value refuses them.
  if (allowed == nullptr || std::strcmp(allowed, "1") != 0) {
    return "these tests grab the keyboard and type; they run only on a private server "
           "(ZODEZ_X11_TESTS=1 xvfb-run -a ...)";
  }
  return std::nullopt;
}

XTestInjector::XTestInjector() {
  if (auto why = WhyNoPrivateX11Display()) {
    unusable_ = std::move(why);
    return;
  }
  // A server started without -noreset resets when its last client leaves,
  // and refuses connections for a moment meanwhile.
  for (int attempt = 0; attempt < 20 && display_ == nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display_ = XOpenDisplay(nullptr);
  }
  if (display_ == nullptr) {
    unusable_ = "the X server in $DISPLAY cannot be reached";
    return;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // The connection stays open even without XTest, so the destructor still closes it.
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    unusable_ = "the X server has no XTest extension";
  }
}

XTestInjector::~XTestInjector() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void XTestInjector::Key(unsigned evdevCode, bool press) {
  // Adds 8 to turn an evdev code into an X keycode: evdev 30 becomes keycode 38.
  XTestFakeKeyEvent(display_, evdevCode + 8, press ? True : False, CurrentTime);
  XSync(display_, False);
}

void XTestInjector::Tap(unsigned evdevCode) {
  // Press, then release, each synced before the next.
  Key(evdevCode, true);
  Key(evdevCode, false);
}

void XTestInjector::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
  XSync(display_, False);
}

void XTestInjector::Click(unsigned button) {
  Button(button, true);
  Button(button, false);
}

}  // namespace zodez::testing
