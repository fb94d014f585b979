#include "platform/screen_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zodez {
namespace {

// Without a display the X11 service answers 0 x 0 instead of failing.
TEST(ScreenInfo, NoDisplayGivesZeroSize) {
  const char* saved = std::getenv("DISPLAY");
  const std::string keep = saved ? saved : "";
  for (const char* display : {"", ":zodez-no-such-display"}) {
    setenv("DISPLAY", display, 1);
    const auto size = CreateX11ScreenInfo()->PrimaryScreenSize();
    EXPECT_EQ(size, ScreenSize{}) << display;
    EXPECT_FALSE(size.Known());
  }
  if (saved) setenv("DISPLAY", keep.c_str(), 1); else unsetenv("DISPLAY");
}

}  // namespace
}  // namespace zodez
