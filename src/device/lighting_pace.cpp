/*
 * Maps a device type to its step unit, and a speed from 0 to 4 to a count of those units, giving
 * the period between lighting effect steps.
 */
#include "device/lighting_pace.h"

#include <array>

#include "device/device_tables.h"

namespace zodez {
namespace {

// Units between steps, by speed 0-4.
constexpr std::array<int, kFastestLightingSpeed + 1> kTickSteps = {5, 4, 3, 2, 1};
// At speed 0 a pass page steps every 28 x 2 ms = 56 ms and a tick page every 5 x 15.625 ms =
// 78.125 ms; at speed 4 they step every 14 ms and 15.625 ms.
constexpr std::array<int, kFastestLightingSpeed + 1> kPassSteps = {28, 23, 18, 13, 7};

}  // namespace

LightingPaceKind LightingPaceOf(uint16_t deviceType) {
  return deviceType == kDeviceMousePad || deviceType == kDeviceHeadset ? LightingPaceKind::Passes
                                                                        : LightingPaceKind::Ticks;
}

std::optional<int> LightingStepUnits(LightingPaceKind pace, int speed) {
  // Negative speeds and speeds above 4 give nothing.
  if (speed < 0 || speed > kFastestLightingSpeed) return std::nullopt;
  const auto index = static_cast<size_t>(speed);
  return pace == LightingPaceKind::Ticks ? kTickSteps[index] : kPassSteps[index];
}

std::optional<std::chrono::microseconds> LightingStepPeriod(LightingPaceKind pace, int speed) {
  const std::optional<int> units = LightingStepUnits(pace, speed);
  if (!units) return std::nullopt;
  const std::chrono::microseconds unit =
      pace == LightingPaceKind::Ticks ? kLightingTick : std::chrono::microseconds(kLightingPass);
  return unit * *units;
}

}  // namespace zodez
