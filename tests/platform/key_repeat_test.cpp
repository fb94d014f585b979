// The desktop key repeat service: the one mapping between the page's steps
// and timings, and the GSettings backend against GSettings' memory backend
// with the installed schema.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/key_repeat.h"

namespace zodez {
namespace {

TEST(KeyRepeatSteps, MapBothWaysAndClamp) {
  for (int delay = 0; delay < kKeyRepeatSteps; ++delay) {
    for (int rate = 0; rate < kKeyRepeatSteps; ++rate) {
      const KeyRepeatTiming timing = KeyRepeatTimingOf(delay, rate);
      EXPECT_EQ(timing.delayMs, 250u * static_cast<unsigned>(delay + 1));
      EXPECT_EQ(DelayStepOf(timing.delayMs), delay);
      EXPECT_EQ(RateStepOf(timing.intervalMs), rate);
      EXPECT_EQ(RateStepOfRepeat(RepeatOfRateStep(rate)), rate);
    }
  }
  EXPECT_EQ(RepeatOfRateStep(2), 23);  // the keyboard speed scale 0-31
  EXPECT_EQ(KeyRepeatTimingOf(-1, 9), KeyRepeatTimingOf(0, 3));
  // Desktop values between or beyond the steps read as the nearest step.
  const std::pair<unsigned, int> delays[] = {{0, 0}, {400, 1}, {660, 2}, {5000, 3}, {~0u, 3}};
  for (auto [ms, step] : delays) EXPECT_EQ(DelayStepOf(ms), step) << ms;
  const std::pair<unsigned, int> intervals[] = {{1, 3}, {30, 3}, {50, 2}, {80, 1}, {100, 0}, {1000, 0}};
  for (auto [ms, step] : intervals) EXPECT_EQ(RateStepOf(ms), step) << ms;
  EXPECT_EQ(RateStepOfRepeat(200), 3);
}

class GSettingsKeyRepeatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("GSETTINGS_BACKEND", "memory", 1); }
  void SetUp() override {
    service_ = CreateGSettingsKeyRepeat();
    if (!service_) GTEST_SKIP() << "the schema org.gnome.desktop.peripherals.keyboard is not installed "
                                   "(package gsettings-desktop-schemas)";
  }
  std::unique_ptr<IKeyRepeatService> service_;
};

TEST_F(GSettingsKeyRepeatTest, AppliedTimingReadsBackThroughTheSchemaKeys) {
  // The schema's own defaults first: 500 ms, every 30 ms.
  EXPECT_EQ(service_->Read(), (KeyRepeatTiming{500, 30}));
  ASSERT_TRUE(service_->Apply(KeyRepeatTimingOf(3, 2)));
  EXPECT_EQ(service_->Read(), (KeyRepeatTiming{1000, 44}));
  // Another service object sees the same setting.
  EXPECT_EQ(CreateGSettingsKeyRepeat()->Read(), (KeyRepeatTiming{1000, 44}));
  EXPECT_EQ(service_->Where(), "GSettings");
}

}  // namespace
}  // namespace zodez
