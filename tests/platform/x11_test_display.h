#pragma once
// For tests that need a real X server: whether this process may use the one
// in $DISPLAY, and a second client that injects input with XTest.

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace zodez::testing {

// Why the X server cannot be used, or none when it can. The tests grab the
// keyboard and type, so they run only where scripts/test.sh started a
// private server for them (ZODEZ_X11_TESTS=1).
std::optional<std::string> WhyNoPrivateX11Display();

// A client connection of its own that types and clicks through XTest.
class XTestInjector {
 public:
  XTestInjector();
  ~XTestInjector();
  XTestInjector(const XTestInjector&) = delete;
  XTestInjector& operator=(const XTestInjector&) = delete;

  // Why it cannot inject, or none.
  std::optional<std::string> Unusable() const { return unusable_; }
  Display* display() const { return display_; }

  // Each call is processed by the server before it returns.
  void Key(unsigned evdevCode, bool press);
  void Tap(unsigned evdevCode);
  void Button(unsigned button, bool press);
  void Click(unsigned button);

 private:
  Display* display_ = nullptr;
  std::optional<std::string> unusable_;
};

}  // namespace zodez::testing
