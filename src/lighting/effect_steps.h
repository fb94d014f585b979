#pragma once
// The preview's effect steps: pure functions from a page's light settings
// (read only) and its preview state to its light entries. Each page keeps
// one PreviewState; nothing here is shared between pages or held in statics.
//
// Positions and counters are bytes with 8-bit wrap-around, as the effects
// were designed for; StepPhase moves a position through a period in either
// direction.

#include <array>
#include <cstdint>
#include <span>

#include "lighting/light_pace.h"
#include "lighting/light_tables.h"
#include "protocol/device_records.h"

namespace zodez::lighting {

// One light as the preview paints it: colour and strength 0-255.
struct LightEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t strength = 0;

  friend bool operator==(const LightEntry&, const LightEntry&) = default;
};

inline constexpr std::size_t kKeyBrightnessCount = 126;
inline constexpr std::size_t kPressMapSize = 23;

struct PreviewState {
  uint8_t position = 0;     // step position in the mode's period
  uint8_t colourIndex = 0;  // four-colour index or spectrum position of breathing
  bool blinkOn = false;
  LightTime lastToggle{0};
  uint8_t stepCounter = 0;  // runner and pairs: steps since the map last moved
  std::array<uint8_t, kKeyBrightnessCount> keyBrightness{};  // per light or group
  std::array<uint8_t, kPressMapSize> pressMap{};             // where the running light is
};

// A mode change: every light dark, one running light at the start. Position,
// colour index and blink timing carry over.
void ResetForModeChange(PreviewState& state);

// 8-bit step of a position through [0, period): forwards wraps to 0,
// backwards wraps to period - step.
uint8_t StepPhase(uint8_t direction, uint8_t period, uint8_t position, uint8_t step);

// Per-light brightness steps of the reactive effects; `fast` slows the
// last part of the fade (dim) or the whole rise (brighten). Brightening
// stops at 255.
uint8_t DimKeyLight(uint8_t value, bool fast);
uint8_t BrightenKeyLight(uint8_t value, bool fast);
// Full brightness for the first nine places marked in the press map.
void LightPressedKeys(PreviewState& state);
// Rotates the first `span` places of the press map by one: up moves each
// place one higher and the last to the front, down the reverse.
void RotatePressMap(PreviewState& state, std::size_t span, bool up);

using Entries = std::span<LightEntry>;

// Mouse (and shared) steps.
void WaveStep(const LightSettings& s, PreviewState& state, Entries entries);
void SpectrumStep(const LightSettings& s, PreviewState& state, Entries entries);
void FourColourBreathStep(const LightSettings& s, PreviewState& state, Entries entries);
void BlinkStep(const LightSettings& s, PreviewState& state, Entries entries, LightTime now);
void StaticStep(const LightSettings& s, Entries entries);
void FourColourBlinkStep(const LightSettings& s, PreviewState& state, Entries entries, LightTime now);
void BreathStep(const LightSettings& s, PreviewState& state, Entries entries);
void OffStep(Entries entries);
void MarqueeStep(const LightSettings& s, PreviewState& state, Entries entries);

// Pad and headset steps.
void HubWaveStep(const LightSettings& s, PreviewState& state, Entries entries);
void HubRunnerStep(const LightSettings& s, PreviewState& state, Entries entries);
void HubPairsStep(const LightSettings& s, PreviewState& state, Entries entries);

// The step of a built-in mode of the kind; false when the mode has none
// (library modes, unknown modes, keyboard modes: their own engines).
bool RunModeStep(LightKind kind, uint8_t mode, const LightSettings& s, PreviewState& state, Entries entries,
                 LightTime now);

}  // namespace zodez::lighting
