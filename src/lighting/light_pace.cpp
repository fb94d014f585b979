/*
 * Maps device types to light kinds and decides how each kind's modes are paced. PaceOf sorts a
 * mode into Once, Paced or EveryPass; StepInterval turns that and a speed into a duration;
 * NextDeadline adds that duration to the time of the last step. Pad and headset steps count 2 ms
 * passes from the slow table, while mouse steps count 15.625 ms ticks from the fast table.
 */
#include "lighting/light_pace.h"

#include "device/device_tables.h"

namespace zodez::lighting {
namespace {

// Mouse modes: 0 wave ... 4 static, 7 off, 8 marquee, 9 and above library.
constexpr uint8_t kMouseStatic = 4, kMouseOff = 7, kMouseLastBuiltIn = 8;
// Pad and headset modes: 3 static, 5 library, 8 off, 9 and above library.
constexpr uint8_t kHubStatic = 3, kHubLibrary = 5, kHubOff = 8;

bool CountsPasses(LightKind kind) { return kind == LightKind::Pad || kind == LightKind::Headset; }

}  // namespace

std::optional<LightKind> LightKindOf(uint16_t deviceType) {
  switch (deviceType) {
    case kDeviceKeyboard: return LightKind::Keyboard;
    case kDeviceMouse:
    case kDeviceWirelessMouse: return LightKind::Mouse;
    case kDeviceMousePad: return LightKind::Pad;
    case kDeviceHeadset: return LightKind::Headset;
    default: return std::nullopt;
  }
}

LightDuration StepUnit(LightKind kind) {
  return CountsPasses(kind) ? kPass : kTick;
}

ModePace PaceOf(LightKind kind, uint8_t mode) {
  switch (kind) {
    case LightKind::Mouse:
      // Any mouse mode above 8 is a library mode and advances every pass, so mode 9 gives kPass
      // whatever the speed.
      if (mode > kMouseLastBuiltIn) return ModePace::EveryPass;
      return mode == kMouseStatic || mode == kMouseOff ? ModePace::Once : ModePace::Paced;
    case LightKind::Pad:
    case LightKind::Headset:
      // Mode 5 and every mode above 8 are library modes here, while mode 8 itself is off and takes
      // one step.
      if (mode == kHubLibrary || mode > kHubOff) return ModePace::EveryPass;
      return mode == kHubStatic || mode == kHubOff ? ModePace::Once : ModePace::Paced;
    case LightKind::Keyboard:
      break;
  }
  // The keyboard page paces its own effects; here nothing is animated.
  return ModePace::Once;
}

std::optional<LightDuration> StepInterval(LightKind kind, uint8_t mode, uint8_t speed) {
  switch (PaceOf(kind, mode)) {
    case ModePace::Once: return std::nullopt;
    case ModePace::EveryPass: return kPass;
    case ModePace::Paced: break;
  }
  // A pad at speed 7 clamps to level 4 and gives 7 passes, which is 14 ms. A mouse at level 0
  // gives 5 ticks, which is 78.125 ms.
  const uint8_t level = ClampLevel(speed);
  if (CountsPasses(kind)) return kPass * kSlowThresholds[level];
  return kTick * kFastThresholds[level];
}

std::optional<LightClock::time_point> NextDeadline(LightKind kind, uint8_t mode, uint8_t speed,
                                                   LightClock::time_point last) {
  const std::optional<LightDuration> interval = StepInterval(kind, mode, speed);
  // Once modes yield no deadline, so the caller sleeps until new settings come instead of waking
  // on a timer.
  if (!interval) return std::nullopt;
  return last + *interval;
}

}  // namespace zodez::lighting
