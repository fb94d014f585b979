// The desktop pointer settings service: the speed scale, and the GSettings
// backend against GSettings' memory backend with the installed schema.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "platform/system_pointer_settings.h"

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
