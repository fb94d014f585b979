#pragma once
// Playback of a library effect: its steps ("LEDEffectList" of a ".light"
// file) shown one after another, each for its "Time", then again from the
// first. Each page owns one LibraryPlayback; loading a new list (every time
// the page applies its light settings) starts again at the first step with a
// fresh start time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "lighting/effect_steps.h"
#include "profile/light_effect.h"

namespace zodez::lighting {

struct LibraryPlayback {
  std::vector<LightEffect> effects;
  std::size_t index = 0;             // the step playing
  std::optional<LightTime> started;  // when it started; taken at its first call
  uint8_t phase = 0;                 // position in the step's wave or cycle
  uint8_t calls = 0;                 // calls since the phase last moved
  bool blinkOn = false;
  LightTime lastToggle{0};
  uint8_t colourPosition = 0;        // spectrum position of a blinking multicolour step
};

// A new list: playback starts again at its first step.
void LoadLibrary(LibraryPlayback& playback, std::vector<LightEffect> effects);

// One pass of the library effect: draws the playing step into the entries
// and moves to the next step once its time is over. An empty list shows
// every light off. `page` gives the blink half-period (the page's speed).
void LibraryEffectStep(LibraryPlayback& playback, const LightSettings& page, Entries entries, LightTime now);

}  // namespace zodez::lighting
