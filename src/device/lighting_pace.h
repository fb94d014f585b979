#pragma once
// The pace of lighting effects. Effect speeds were counted in ticks of a
// clock that moved in 15.625 ms steps (mouse and keyboard pages) or in
// passes of a loop whose 1 ms sleep lasted about 2 ms (mouse pad and headset
// pages). Counting real 1 ms events instead would run effects up to 15 times
// too fast and wake every page a thousand times a second, so a step period
// is a count of these two units in real time.

#include <chrono>
#include <cstdint>
#include <optional>

namespace zodez {

inline constexpr std::chrono::microseconds kLightingTick{15625};
inline constexpr std::chrono::milliseconds kLightingPass{2};

// How a page counts its effect steps.
enum class LightingPaceKind { Ticks, Passes };

// Mouse and keyboard pages count ticks; mouse pad and headset pages passes.
LightingPaceKind LightingPaceOf(uint16_t deviceType);

// The fastest speed; speeds run 0 (slowest) to kFastestLightingSpeed.
inline constexpr int kFastestLightingSpeed = 4;

// Units between two effect steps at this speed, or nothing for a speed out
// of range.
std::optional<int> LightingStepUnits(LightingPaceKind pace, int speed);
// The same as a duration.
std::optional<std::chrono::microseconds> LightingStepPeriod(LightingPaceKind pace, int speed);

}  // namespace zodez
