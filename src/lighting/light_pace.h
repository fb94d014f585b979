#pragma once
// The pace of lighting effects. Mouse and keyboard previews count ticks of a
// 15.625 ms clock, pad and headset previews count 2 ms passes; library
// effects and their timing advance on every pass. A lighting thread sleeps
// exactly until its next step; a mode that does not change after its first
// step has no next step at all.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "lighting/light_tables.h"

namespace zodez::lighting {

using LightClock = std::chrono::steady_clock;
using LightDuration = std::chrono::microseconds;
// A point on the lighting clock, as passed to the step functions.
using LightTime = std::chrono::milliseconds;

inline constexpr LightDuration kTick{15625};
inline constexpr LightDuration kPass{2000};

// Ticks (mouse, keyboard, synchronised breathing) or passes (pad, headset)
// between two steps, by speed level 0-4.
inline constexpr std::array<uint8_t, 5> kFastThresholds = {5, 4, 3, 2, 1};
inline constexpr std::array<uint8_t, 5> kSlowThresholds = {28, 23, 18, 13, 7};

// Device kinds as the device tables number them.
enum class LightKind : uint8_t { Keyboard = 1, Mouse = 2, Pad = 3, Headset = 7 };

// The light kind of a device type (a mouse through its receiver is a mouse);
// none for a type without lights of its own.
std::optional<LightKind> LightKindOf(uint16_t deviceType);

// What a kind's speed thresholds count: ticks (mouse, keyboard) or passes
// (pad, headset).
LightDuration StepUnit(LightKind kind);

// How a mode is driven.
enum class ModePace : uint8_t {
  Paced,    // one step every StepInterval
  Once,     // one step after each change, then nothing changes (static, off)
  EveryPass // library effects: one step every pass
};

ModePace PaceOf(LightKind kind, uint8_t mode);

// Time between two steps of the mode at that speed; none for Once modes.
// Speeds above 4 pace as 4, like every other level table.
std::optional<LightDuration> StepInterval(LightKind kind, uint8_t mode, uint8_t speed);

// When the step after one taken at `last` is due; none when the mode does
// not change until its settings do (the caller then waits for a change).
std::optional<LightClock::time_point> NextDeadline(LightKind kind, uint8_t mode, uint8_t speed,
                                                   LightClock::time_point last);

// Milliseconds of the lighting clock, for the step functions.
inline LightTime ToLightTime(LightClock::time_point t) {
  return std::chrono::duration_cast<LightTime>(t.time_since_epoch());
}

}  // namespace zodez::lighting
