// The desktop pointer settings service: the speed scale, and the GSettings
// backend against GSettings' memory backend with the installed schema.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "platform/system_pointer_settings.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>

namespace zodez {
namespace {

TEST(PointerSpeedScale, MapsBothWaysAndClamps) {
  for (int speed = 1; speed <= 20; ++speed) EXPECT_EQ(SpeedOfDesktop(DesktopSpeedOf(speed)), speed) << speed;
  const std::pair<double, int> fromDesktop[] = {{0.0, 10}, {1.0, 20}, {-1.0, 1}, {5.0, 20}, {-0.55, 4}, {0.04, 10}};
  for (auto [desktop, speed] : fromDesktop) EXPECT_EQ(SpeedOfDesktop(desktop), speed) << desktop;
  EXPECT_EQ(SpeedOfDesktop(std::numeric_limits<double>::quiet_NaN()), 10);
  EXPECT_DOUBLE_EQ(DesktopSpeedOf(0), -0.9);
  EXPECT_DOUBLE_EQ(DesktopSpeedOf(99), 1.0);
}

class GSettingsPointerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before GIO picks its backend: nothing leaves this process.
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
  void SetUp() override {
    service_ = CreateGSettingsPointerSettings();
    if (!service_) GTEST_SKIP() << "the schema org.gnome.desktop.peripherals.mouse is not installed "
                                   "(package gsettings-desktop-schemas)";
  }
  std::unique_ptr<ISystemPointerSettings> service_;
};

TEST_F(GSettingsPointerTest, OffersWhatTheSchemaHoldsButNoWheelLines) {
  EXPECT_EQ(service_->Available(), (PointerAvailability{true, true, false, true}));
}

TEST_F(GSettingsPointerTest, AppliedValuesReadBack) {
  PointerValues values;
  values.speed = 15;
  values.precision = false;
  values.doubleClickMs = 400;
  values.wheelLines = 7;  // not offered: ignored, not a failure
  ASSERT_TRUE(service_->Apply(values));
  PointerValues expected = values;
  expected.wheelLines.reset();
  EXPECT_EQ(service_->Read(), expected);

  PointerValues speedOnly;
  speedOnly.speed = 3;
  ASSERT_TRUE(service_->Apply(speedOnly));
  expected.speed = 3;  // the others stay
  EXPECT_EQ(service_->Read(), expected);

  PointerValues precision;
  precision.precision = true;
  ASSERT_TRUE(service_->Apply(precision));
  EXPECT_EQ(service_->Read().precision, true);
}

TEST(PointerSettingsService, AlwaysGivesAService) {
  const auto service = CreateSystemPointerSettings();
  ASSERT_TRUE(service);
  // Whatever the machine offers, what it does not offer reads as unknown.
  const PointerAvailability available = service->Available();
  const PointerValues read = service->Read();
  if (!available.wheelLines) {
    EXPECT_FALSE(read.wheelLines);
  }
  if (!available.doubleClick) {
    EXPECT_FALSE(read.doubleClickMs);
  }
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

// A private X server for the X11 backend, so no real display's settings are
// touched; the test skips when Xvfb is not installed.
class PrivateXServer {
 public:
  PrivateXServer() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    display_ = ":" + std::to_string(200 + ::getpid() % 500);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/bin/Xvfb", "Xvfb", display_.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Points $DISPLAY at the server once it answers (at most 5 s).
  bool Use() {
    if (pid_ <= 0) return false;
    ::setenv("DISPLAY", display_.c_str(), 1);
    for (int i = 0; i < 100; ++i) {
      if (Display* d = XOpenDisplay(nullptr)) {
        XCloseDisplay(d);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

TEST(X11PointerSettings, SpeedAndAccelerationThroughPointerControl) {
  PrivateXServer server;
  if (!server.Use()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  const auto service = CreateX11PointerSettings();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->Available(), (PointerAvailability{true, true, false, false}));
  PointerValues values;
  values.speed = 15;
  values.precision = true;
  values.doubleClickMs = 300;  // not offered: ignored
  ASSERT_TRUE(service->Apply(values));
  PointerValues expected;
  expected.speed = 15;
  expected.precision = true;
  EXPECT_EQ(service->Read(), expected);

  PointerValues off;
  off.precision = false;
  ASSERT_TRUE(service->Apply(off));
  EXPECT_EQ(service->Read(), off);  // without acceleration the speed cannot be told
  PointerValues speed;
  speed.speed = 4;  // keeps precision off
  ASSERT_TRUE(service->Apply(speed));
  EXPECT_EQ(service->Read(), off);
}

}  // namespace
}  // namespace zodez
