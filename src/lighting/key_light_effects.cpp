/*
 * Computes each keyboard key's colour and alpha for the current mode and time. Apply stores the
 * settings, copies the per-key group, forgets presses and restarts the clock of the animated
 * effects. Press timestamps keys for the reactive fade. Step picks one of the painters (Fill,
 * Wave, Fade) or copies the per-key group into lights_. It returns a next time only while
 * something moves, so the caller may sleep until the next Apply or Press.
 */
#include "lighting/key_light_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lighting/light_tables.h"

namespace zodez::lighting {
namespace {

using namespace keyboard_layout;

// Positions per row: a column is p % 21 and a row is p / 21.
constexpr std::size_t kColumns = 21;
constexpr uint8_t kStatic = 0;
constexpr uint8_t kBreath = 1;
constexpr uint8_t kOff = 21;

// One pass of an animated effect: 3 s at speed 0 down to 1 s at speed 4.
std::chrono::milliseconds PeriodOf(uint8_t speed) {
  // Example: speed 2 gives 3000 - 1000 = 2000 ms per pass.
  return std::chrono::milliseconds(3000 - 500 * ClampLevel(speed));
}

// Gives the position within the current pass, in [0, 1). Example: 2500 ms elapsed with a 2000 ms
// period gives 500 / 2000 = 0.25.
double Fraction(KeyLightAnimator::Clock::duration elapsed, std::chrono::milliseconds period) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<double>(ms % period.count()) / static_cast<double>(period.count());
}

}  // namespace

void KeyLightAnimator::Apply(const LightSettings& settings, std::span<const KeyLight> perKey, Clock::time_point now) {
  settings_ = settings;
  // Clearing first leaves any positions the span does not reach dark.
  perKey_ = {};
  std::copy_n(perKey.begin(), std::min(perKey.size(), perKey_.size()), perKey_.begin());
  pressed_ = {};
  start_ = now;
}

void KeyLightAnimator::Press(std::size_t position, Clock::time_point now) {
  // Presses outside the reactive modes are not recorded. A second press of a glowing key restarts
  // its fade.
  if (position < kKeyPositions && Reactive(settings_.mode)) pressed_[position] = now;
}

KeyLight KeyLightAnimator::ColourOf(std::size_t position, uint8_t alpha) const {
  if (settings_.multiColor == 0) return {settings_.red, settings_.green, settings_.blue, alpha};
  // Example: column 0 takes spectrum index 0 and column 20 takes 20 * kSpectrumLength / 21, which
  // stays below the spectrum's length.
  const Rgb& c = Spectrum()[(position % kColumns) * kSpectrumLength / kColumns];
  return {c.red, c.green, c.blue, alpha};
}

void KeyLightAnimator::Fill(uint8_t alpha) {
  for (std::size_t p = 0; p < kKeyPositions; ++p) lights_[p] = ColourOf(p, alpha);
}

void KeyLightAnimator::Wave(double phase, bool byRows) {
  const double level = AlphaOfBrightness(settings_.brightness);
  const double places = byRows ? 6.0 : static_cast<double>(kColumns);
  for (std::size_t p = 0; p < kKeyPositions; ++p) {
    // The place runs 0 to 20/21 across columns, or 0 to 5/6 down rows.
    const double place = static_cast<double>(byRows ? p / kColumns : p % kColumns) / places;
    // The wave runs from 0 to 1 and its peak moves toward higher places as the phase grows.
    // Example: place 0 at phase 0.25 gives sin(-pi/2) = -1, so the key is dark.
    const double wave = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * (place - phase));
    lights_[p] = ColourOf(p, static_cast<uint8_t>(std::lround(level * wave)));
  }
}

// True while a pressed key still glows.
bool KeyLightAnimator::Fade(Clock::time_point now) {
  const double level = AlphaOfBrightness(settings_.brightness);
  bool glowing = false;
  for (std::size_t p = 0; p < kKeyPositions; ++p) {
    double left = 0;
    if (pressed_[p]) {
      const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - *pressed_[p]);
      // Example: 400 ms after a press, left = 1 - 400/800 = 0.5, so the key glows at half the
      // brightness level. Keys never pressed keep left = 0 and are dark.
      left = 1.0 - static_cast<double>(age.count()) / static_cast<double>(kPressFade.count());
      // An expired press is dropped so the key stops counting as glowing.
      if (left <= 0) pressed_[p].reset();
    }
    left = std::clamp(left, 0.0, 1.0);
    glowing = glowing || left > 0;
    lights_[p] = ColourOf(p, static_cast<uint8_t>(std::lround(level * left)));
  }
  return glowing;
}

std::optional<KeyLightAnimator::Clock::time_point> KeyLightAnimator::Step(Clock::time_point now) {
  const uint8_t mode = settings_.mode;
  if (mode == kStatic) {
    Fill(AlphaOfBrightness(settings_.brightness));
    return std::nullopt;
  }
  if (mode == kOff) {
    lights_ = {};
    return std::nullopt;
  }
  if (mode == kPerKeyMode) {
    lights_ = perKey_;
    return std::nullopt;
  }
  if (Reactive(mode)) {
    // With no key glowing, no next time is returned; a later Press must be followed by a Step call
    // before the key lights up.
    if (!Fade(now)) return std::nullopt;
    return now + kStepInterval;
  }
  const double phase = Fraction(now - start_, PeriodOf(settings_.speed));
  if (mode == kBreath) {
    const auto& wave = BreathingWave();
    // The phase scales to a table index; the modulo keeps a rounded-up index inside the table.
    const auto at = static_cast<std::size_t>(phase * static_cast<double>(wave.size())) % wave.size();
    Fill(static_cast<uint8_t>(wave[at] * AlphaOfBrightness(settings_.brightness) / 255));
  } else {
    // Breathing (mode 1) is handled above, so the odd modes that reach this line run the wave down
    // the rows.
    Wave(phase, mode % 2 == 1);
  }
  return now + kStepInterval;
}

}  // namespace zodez::lighting
