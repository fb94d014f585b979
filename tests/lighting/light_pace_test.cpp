// The pace of each kind's modes: step intervals by speed, the modes that
// never need a step after a change, and the deadline a thread sleeps until.
#include <gtest/gtest.h>

#include "device/device_tables.h"
#include "lighting/light_pace.h"

namespace zodez::lighting {
namespace {

using std::chrono::microseconds;

struct PaceCase {
  LightKind kind;
  uint8_t mode;
  uint8_t speed;
  std::optional<microseconds> interval;
};

TEST(LightPace, StepIntervalsByKindModeAndSpeed) {
  const PaceCase cases[] = {
      {LightKind::Mouse, 0, 0, microseconds(78125)},  // five ticks
      {LightKind::Mouse, 0, 4, microseconds(15625)},  // every tick
      {LightKind::Mouse, 8, 2, microseconds(46875)},
      {LightKind::Mouse, 4, 2, std::nullopt},         // static
      {LightKind::Mouse, 7, 2, std::nullopt},         // off
      {LightKind::Mouse, 9, 0, microseconds(2000)},   // library: every pass
      {LightKind::Mouse, 0, 77, microseconds(15625)}, // speed beyond 4 is 4
      {LightKind::Pad, 0, 0, microseconds(56000)},    // 28 passes
      {LightKind::Pad, 1, 1, microseconds(46000)},
      {LightKind::Pad, 1, 5, microseconds(14000)},    // speed beyond 4 is 4
      {LightKind::Headset, 2, 255, microseconds(14000)},
      {LightKind::Pad, 7, 4, microseconds(14000)},    // 7 passes
      {LightKind::Pad, 3, 2, std::nullopt},
      {LightKind::Pad, 8, 2, std::nullopt},
      {LightKind::Pad, 5, 2, microseconds(2000)},
      {LightKind::Headset, 12, 2, microseconds(2000)},
      {LightKind::Keyboard, 1, 2, std::nullopt},
  };
  for (const PaceCase& c : cases)
    EXPECT_EQ(StepInterval(c.kind, c.mode, c.speed), c.interval)
        << int(c.kind) << " mode " << int(c.mode) << " speed " << int(c.speed);
}

// Which device types count ticks and which count passes.
TEST(LightPace, DeviceTypesCountTicksOrPasses) {
  const struct {
    uint16_t deviceType;
    std::optional<LightKind> kind;
    microseconds unit;
  } cases[] = {
      {kDeviceMouse, LightKind::Mouse, kTick},
      {kDeviceWirelessMouse, LightKind::Mouse, kTick},
      {kDeviceKeyboard, LightKind::Keyboard, kTick},
      {kDeviceMousePad, LightKind::Pad, kPass},
      {kDeviceHeadset, LightKind::Headset, kPass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceType);
    ASSERT_EQ(LightKindOf(c.deviceType), c.kind);
    EXPECT_EQ(StepUnit(*c.kind), c.unit);
  }
  EXPECT_FALSE(LightKindOf(0).has_value());
  EXPECT_FALSE(LightKindOf(4).has_value());
}

TEST(LightPace, NextDeadlineIsOneIntervalOnOrNone) {
  const LightClock::time_point last{std::chrono::seconds(100)};
  EXPECT_EQ(NextDeadline(LightKind::Mouse, 1, 3, last), last + 2 * kTick);
  EXPECT_EQ(NextDeadline(LightKind::Headset, 4, 1, last), last + 23 * kPass);
  EXPECT_FALSE(NextDeadline(LightKind::Mouse, 4, 3, last).has_value());
}

}  // namespace
}  // namespace zodez::lighting
