/*
 * Maps each kind's modes to five common effects through one table per kind, so a setting on one
 * device can be carried over to another. It also steps the common effect into a single light
 * entry. The index in each table is the CommonEffect value, and the keyboard has no colour cycle.
 * SyncStep keeps its phase, blink and spectrum position in SyncState between calls, and
 * SyncStepInterval says how often to call it.
 */
#include "lighting/sync_lighting.h"

#include <array>

namespace zodez::lighting {
namespace {

constexpr uint8_t kNone = 255;
// Modes by common effect (breathing, static, blink, colour cycle, off).
constexpr std::array<uint8_t, 5> kKeyboardModes = {1, 0, 17, kNone, 21};
constexpr std::array<uint8_t, 5> kMouseModes = {6, 4, 3, 1, 7};
constexpr std::array<uint8_t, 5> kHubModes = {2, 3, 4, 1, 8};

constexpr uint8_t kBreathStride = 2;
constexpr uint8_t kBlinkColourStride = 14;
constexpr int kSyncBlinkUnitMs = 200;

const std::array<uint8_t, 5>& ModesOf(LightKind kind) {
  switch (kind) {
    case LightKind::Keyboard: return kKeyboardModes;
    case LightKind::Mouse: return kMouseModes;
    case LightKind::Pad:
    case LightKind::Headset: break;
  }
  // The pad and the headset share one table.
  return kHubModes;
}

}  // namespace

std::optional<CommonEffect> CommonEffectOf(LightKind kind, uint8_t mode) {
  const auto& modes = ModesOf(kind);
  for (std::size_t e = 0; e < modes.size(); ++e)
    if (modes[e] != kNone && modes[e] == mode) return static_cast<CommonEffect>(e);
  return std::nullopt;
}

std::optional<uint8_t> ModeOf(LightKind kind, CommonEffect effect) {
  const uint8_t mode = ModesOf(kind)[static_cast<std::size_t>(effect)];
  if (mode == kNone) return std::nullopt;
  return mode;
}

std::optional<SyncParameters> SyncParametersOf(LightKind sourceKind, const LightSettings& source) {
  const std::optional<CommonEffect> effect = CommonEffectOf(sourceKind, source.mode);
  if (!effect) return std::nullopt;
  // Levels are clamped here, so every later lookup into a five-entry table stays in range.
  return SyncParameters{*effect,
                        ClampLevel(source.brightness),
                        ClampLevel(source.speed),
                        source.effect,
                        source.multiColor,
                        {source.red, source.green, source.blue}};
}

std::optional<LightSettings> SyncedLightSettings(LightKind targetKind, const SyncParameters& p,
                                                 const LightSettings& target) {
  const std::optional<uint8_t> mode = ModeOf(targetKind, p.effect);
  if (!mode) return std::nullopt;
  // Starts from the target's own settings, so fields outside the sync keep their values.
  LightSettings s = target;
  s.mode = *mode;
  s.brightness = p.brightness;
  s.speed = p.speed;
  s.effect = p.direction;
  s.multiColor = p.colourCycling;
  s.red = p.colour.red;
  s.green = p.colour.green;
  s.blue = p.colour.blue;
  return s;
}

LightEntry SyncStep(const SyncParameters& p, SyncState& state, LightTime now) {
  const uint8_t strength = BrightnessOf(p.brightness);
  const auto entry = [](Rgb c, uint8_t s) { return LightEntry{c.red, c.green, c.blue, s}; };
  switch (p.effect) {
    case CommonEffect::Breathing:
      if (p.direction != 0) {
        state.phase = static_cast<uint8_t>(state.phase + kBreathStride);
        // Stepping forward by 2 through 128 entries makes one breath take 64 steps; from phase 126
        // the add gives 128, which wraps to 0.
        if (state.phase >= kBreathLength) state.phase = 0;
      } else {
        state.phase = static_cast<uint8_t>(state.phase - kBreathStride);
        // Going backwards the uint8_t wraps: from 0 it becomes 254, which is at least 128 and is
        // reset to 126.
        if (state.phase >= kBreathLength) state.phase = static_cast<uint8_t>(kBreathLength - kBreathStride);
      }
      // The devices breathe in the chosen colour; the preview shows the same.
      return entry(p.colour, Scale(strength, BreathingWave()[state.phase]));
    case CommonEffect::Static:
      return entry(p.colour, strength);
    case CommonEffect::Blink:
      // The half-period shrinks as speed rises: level 0 waits (5 - 0) × 200 = 1000 ms, and level 4
      // waits 200 ms.
      if (now - state.lastToggle >= LightTime((kMaxLevel + 1 - ClampLevel(p.speed)) * kSyncBlinkUnitMs)) {
        state.blinkOn = !state.blinkOn;
        state.lastToggle = now;
        // The position moves 14 on every toggle, including toggles to off, and wraps to 0 past
        // 191; 182 becomes 196, which wraps to 0.
        state.position = static_cast<uint8_t>(state.position + kBlinkColourStride);
        if (state.position >= kSpectrumLength) state.position = 0;
      }
      if (!state.blinkOn) return {};
      return entry(p.colourCycling != 0 ? Spectrum()[state.position % kSpectrumLength] : p.colour, strength);
    case CommonEffect::ColourCycle:
      // Moves one colour per call and wraps after 191, so a full cycle takes 192 steps.
      state.position = static_cast<uint8_t>(state.position + 1u >= kSpectrumLength ? 0 : state.position + 1);
      return entry(Spectrum()[state.position], strength);
    case CommonEffect::Off:
      break;
  }
  return {};
}

std::optional<LightDuration> SyncStepInterval(const SyncParameters& p) {
  const uint8_t level = ClampLevel(p.speed);
  switch (p.effect) {
    case CommonEffect::Static:
    case CommonEffect::Off: return std::nullopt;
    // Breathing uses the fast table, so level 2 gives 3 ticks, which is 46.875 ms. Blink and
    // colour cycle fall through to the slow table, where level 2 gives 18 ticks, which is 281.25
    // ms.
    case CommonEffect::Breathing: return kTick * kFastThresholds[level];
    case CommonEffect::Blink:
    case CommonEffect::ColourCycle: break;
  }
  return kTick * kSlowThresholds[level];
}

}  // namespace zodez::lighting
