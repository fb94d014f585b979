/*
 * Draws the per-light list over the entries that the effect step produced. Each present element
 * overrides its own light according to its mode, using its own animation state. ResetLightList
 * pairs every element with a fresh state and derives its blink period and cycle threshold from its
 * speed. DrawLightList runs after each effect step. LightListAnimated tells whether the list alone
 * still needs further steps.
 */
#include "lighting/light_list_overlay.h"

#include <algorithm>

namespace zodez::lighting {
namespace {

// Element modes; any other value leaves the effect's colour in place but still advances the blink
// timing.
enum ListMode : uint8_t { kBreathing = 0, kStatic = 1, kBlink = 2, kCycle = 3, kOff = 4 };
constexpr uint8_t kLastSpectrum = static_cast<uint8_t>(kSpectrumLength - 1);
constexpr uint8_t kBlinkColourStride = 14;

Rgb ColourOf(const LightListEntry& e) { return {e.red, e.green, e.blue}; }

void Set(LightEntry& entry, Rgb colour, uint8_t strength) {
  entry = {colour.red, colour.green, colour.blue, strength};
}

void Breathe(const LightListEntry& e, LightListElementState& s, LightEntry& out, uint8_t level) {
  // The phase grows by 4 + speed per call; for example, speed 2 adds 6 each call.
  s.breathPhase = static_cast<uint8_t>(s.breathPhase + 4 + ClampLevel(e.speed));
  if (s.breathPhase >= kBreathLength) {
    s.breathPhase = 0;
    // The colour walks the spectrum once and stays at its end.
    if (s.breathColour < kLastSpectrum) ++s.breathColour;
  }
  Set(out, e.multiColor != 0 ? Spectrum()[s.breathColour] : ColourOf(e), Scale(level, BreathingWave()[s.breathPhase]));
}

void Cycle(LightListElementState& s, LightEntry& out, uint8_t level) {
  // The colour moves once every cycleThreshold calls; a threshold of 0 or 1 moves it on every
  // call.
  if (++s.cycleCount >= s.cycleThreshold) {
    s.cycleCount = 0;
    s.cycleColour = s.cycleColour >= kLastSpectrum ? 0 : static_cast<uint8_t>(s.cycleColour + 1);
  }
  Set(out, Spectrum()[s.cycleColour], level);
}

void BlinkTiming(LightListElementState& s, LightTime now) {
  // The light toggles once at least a full blink period has passed since the last toggle.
  if (now - s.lastToggle < s.blinkPeriod) return;
  s.blinkOn = !s.blinkOn;
  s.lastToggle = now;
  const auto next = static_cast<uint8_t>(s.blinkColour + kBlinkColourStride);
  // The colour jumps 14 places per toggle (0, 14, 28, ...) and returns to 0 once it passes the
  // spectrum's last place, rather than wrapping round.
  s.blinkColour = next > kLastSpectrum ? 0 : next;
}

}  // namespace

void ResetLightList(LightListOverlay& overlay, std::vector<LightListEntry> list) {
  overlay.list = std::move(list);
  // Every element's state is reset, so each animation starts afresh and states[i] always pairs
  // with list[i].
  overlay.states.assign(overlay.list.size(), {});
  for (std::size_t i = 0; i < overlay.list.size(); ++i) {
    const uint8_t speed = ClampLevel(overlay.list[i].speed);
    overlay.states[i].blinkPeriod = LightTime(BlinkPeriodMs(speed));
    overlay.states[i].cycleThreshold = kSlowThresholds[speed];
  }
}

bool LightListAnimated(const LightListOverlay& overlay) {
  return std::any_of(overlay.list.begin(), overlay.list.end(), [](const LightListEntry& e) {
    // Static, off and absent elements need no further steps once they are drawn.
    return e.present != 0 && (e.mode == kBreathing || e.mode == kBlink || e.mode == kCycle);
  });
}

void DrawLightList(LightListOverlay& overlay, Entries entries, LightTime now) {
  // Elements past the entries are skipped, and lights past the list keep the effect's colours.
  const std::size_t count = std::min(overlay.list.size(), entries.size());
  for (std::size_t i = 0; i < count; ++i) {
    const LightListEntry& e = overlay.list[i];
    LightListElementState& s = overlay.states[i];
    const uint8_t level = BrightnessOf(e.brightness);
    // An absent element leaves its light as the effect drew it and freezes its state.
    if (e.present == 0) continue;
    switch (e.mode) {
      case kBreathing: Breathe(e, s, entries[i], level); break;
      case kStatic: Set(entries[i], ColourOf(e), level); break;
      case kCycle: Cycle(s, entries[i], level); break;
      case kOff: entries[i] = {}; break;
      default: break;
    }
    // Timing runs for every present element of any mode, so a blink light's phase and colour keep
    // moving on the same schedule.
    BlinkTiming(s, now);
    if (e.mode == kBlink) {
      if (s.blinkOn)
        Set(entries[i], e.multiColor != 0 ? Spectrum()[s.blinkColour] : ColourOf(e), level);
      else
        entries[i] = {};
    }
  }
}

}  // namespace zodez::lighting
