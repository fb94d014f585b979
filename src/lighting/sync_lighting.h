#pragma once
// Synchronised lighting: one effect shown alike on every device. The source
// page's mode becomes a common effect, which each device kind shows with its
// own mode number; one step function computes the colour every synchronised
// page paints into all of its lights.

#include <cstdint>
#include <optional>

#include "lighting/effect_steps.h"
#include "lighting/light_pace.h"
#include "protocol/device_records.h"

namespace zodez::lighting {

enum class CommonEffect : uint8_t { Breathing = 0, Static = 1, Blink = 2, ColourCycle = 3, Off = 4 };

// The common effect of a kind's mode; none when the mode has no counterpart.
std::optional<CommonEffect> CommonEffectOf(LightKind kind, uint8_t mode);
// The kind's mode for a common effect; none when the kind cannot show it
// (the keyboard has no colour cycle).
std::optional<uint8_t> ModeOf(LightKind kind, CommonEffect effect);

// What every synchronised device shows.
struct SyncParameters {
  CommonEffect effect = CommonEffect::Static;
  uint8_t brightness = 0;  // 0-4
  uint8_t speed = 0;       // 0-4
  uint8_t direction = 0;   // breathing: 1 forwards, 0 backwards
  uint8_t colourCycling = 0;  // blink: spectrum colours instead of the fixed one
  Rgb colour;

  friend bool operator==(const SyncParameters&, const SyncParameters&) = default;
};

// The parameters of a source page; none when its mode cannot be synchronised.
std::optional<SyncParameters> SyncParametersOf(LightKind sourceKind, const LightSettings& source);
// The light settings a target page takes; none when its kind cannot show the
// effect. The spare bytes of `target` are kept.
std::optional<LightSettings> SyncedLightSettings(LightKind targetKind, const SyncParameters& parameters,
                                                 const LightSettings& target);

struct SyncState {
  uint8_t phase = 0;     // breathing, 0-127
  uint8_t position = 0;  // spectrum, 0-191
  bool blinkOn = false;
  LightTime lastToggle{0};
};

// One step: the entry every light of every synchronised page shows.
LightEntry SyncStep(const SyncParameters& parameters, SyncState& state, LightTime now);
// Time between two steps; none for the effects that never change (static, off).
std::optional<LightDuration> SyncStepInterval(const SyncParameters& parameters);

}  // namespace zodez::lighting
