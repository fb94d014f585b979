// Synchronised lighting: the mode translation between kinds, the settings a
// target page takes, and the common steps' timing.
#include <gtest/gtest.h>

#include <vector>

#include "lighting/sync_lighting.h"

namespace zodez::lighting {
namespace {

// The value 255 marks a kind that has no counterpart mode. None of the modes used here reach it.
constexpr uint8_t kNo = 255;

struct TranslationCase {
  LightKind source;
  uint8_t mode;
  // The mode each kind takes: keyboard, mouse, pad, headset (kNo: none).
  uint8_t keyboard, mouse, pad, headset;
};

TEST(SyncLighting, ModesTranslatePerKind) {
  const TranslationCase cases[] = {
      {LightKind::Mouse, 4, 0, 4, 3, 3},      // static
      {LightKind::Mouse, 6, 1, 6, 2, 2},      // breathing
      {LightKind::Mouse, 3, 17, 3, 4, 4},     // blink
      {LightKind::Mouse, 7, 21, 7, 8, 8},     // off
      {LightKind::Mouse, 1, kNo, 1, 1, 1},    // colour cycle: no keyboard mode
      {LightKind::Pad, 3, 0, 4, 3, 3},
      {LightKind::Headset, 2, 1, 6, 2, 2},
      {LightKind::Keyboard, 17, 17, 3, 4, 4},
      {LightKind::Keyboard, 21, 21, 7, 8, 8},
  };
  for (const TranslationCase& c : cases) {
    LightSettings source;
    source.mode = c.mode;
    // The source is turned into kind-neutral parameters, and each target kind then maps those
    // parameters back to its own mode.
    const auto parameters = SyncParametersOf(c.source, source);
    ASSERT_TRUE(parameters.has_value()) << int(c.source) << " mode " << int(c.mode);
    const std::pair<LightKind, uint8_t> targets[] = {{LightKind::Keyboard, c.keyboard},
                                                     {LightKind::Mouse, c.mouse},
                                                     {LightKind::Pad, c.pad},
                                                     {LightKind::Headset, c.headset}};
    for (const auto& [kind, expected] : targets) {
      // Each target starts from default settings, and only the mode it ends up with is checked.
      const auto target = SyncedLightSettings(kind, *parameters, LightSettings{});
      if (expected == kNo) {
        EXPECT_FALSE(target.has_value()) << int(kind);
      } else {
        ASSERT_TRUE(target.has_value()) << int(kind);
        EXPECT_EQ(target->mode, expected) << int(c.source) << " mode " << int(c.mode) << " to " << int(kind);
      }
    }
  }
}

TEST(SyncLighting, ModesWithoutCounterpartCannotBeSynchronised) {
  // SyncParametersOf is expected to refuse each of these kind and mode pairs.
  const std::pair<LightKind, uint8_t> cases[] = {
      {LightKind::Mouse, 0}, {LightKind::Mouse, 8}, {LightKind::Mouse, 9}, {LightKind::Pad, 0},
      {LightKind::Pad, 7},   {LightKind::Headset, 5}, {LightKind::Keyboard, 5}};
  for (const auto& [kind, mode] : cases) {
    LightSettings s;
    s.mode = mode;
    EXPECT_FALSE(SyncParametersOf(kind, s).has_value()) << int(kind) << " mode " << int(mode);
  }
}

TEST(SyncLighting, TargetsTakeTheSourcesValuesAndKeepTheirSpareBytes) {
  // Positional fields: mode 4 (mouse static) and brightness 9, above the top level, come first.
  // Speed 3, two further bytes 1 and 0, the colour and an empty spare follow.
  LightSettings source{4, 9, 3, 1, 0, 10, 20, 30, {}};
  const auto parameters = SyncParametersOf(LightKind::Mouse, source);
  ASSERT_TRUE(parameters.has_value());
  EXPECT_EQ(parameters->brightness, 4);  // clamped
  LightSettings target{};
  target.spare = {7, 8, 9};
  // The target's spare bytes 7, 8, 9 must survive the translation.
  const auto pad = SyncedLightSettings(LightKind::Pad, *parameters, target);
  ASSERT_TRUE(pad.has_value());
  // The pad takes mode 3 (its static) and the clamped brightness 4. It keeps the source's other
  // values and its own spare bytes.
  EXPECT_EQ(*pad, (LightSettings{3, 4, 3, 1, 0, 10, 20, 30, {7, 8, 9}}));
}

// Fields in order are effect, brightness, speed, direction, a zero byte and the colour.
SyncParameters Parameters(CommonEffect effect, uint8_t speed, uint8_t direction = 1, uint8_t brightness = 4) {
  return {effect, brightness, speed, direction, 0, {10, 20, 30}};
}

TEST(SyncLighting, StaticHandsOutTheFixedColourAndNeedsNoSteps) {
  SyncState state;
  const SyncParameters p = Parameters(CommonEffect::Static, 2);
  // A static effect gives the same entry at any time.
  for (int t = 0; t < 5; ++t) EXPECT_EQ(SyncStep(p, state, LightTime(t * 100)), (LightEntry{10, 20, 30, 255}));
  EXPECT_FALSE(SyncStepInterval(p).has_value());
  EXPECT_FALSE(SyncStepInterval(Parameters(CommonEffect::Off, 2)).has_value());
  EXPECT_EQ(SyncStep(Parameters(CommonEffect::Off, 2), state, LightTime(0)), LightEntry{});
}

// The phase moves 2 per step within 0 to 127. 64 steps therefore cover 128 and return to 0, rising
// from 0 to 2 in one direction and wrapping to 126 in the other.
TEST(SyncLighting, BreathingAtTopSpeedStepsEveryTickThroughTheWaveInSixtyFourSteps) {
  for (uint8_t direction : {0, 1}) {
    const SyncParameters p = Parameters(CommonEffect::Breathing, 4, direction);
    EXPECT_EQ(SyncStepInterval(p), kTick);
    SyncState state;
    std::vector<uint8_t> phases;
    for (int t = 0; t < 64; ++t) {
      // Each call advances one step whatever time it is given, so the times here just count calls.
      SyncStep(p, state, LightTime(t));
      phases.push_back(state.phase);
    }
    EXPECT_EQ(state.phase, 0) << int(direction);
    for (uint8_t phase : phases) EXPECT_LT(phase, 128);
    EXPECT_EQ(phases[0], direction ? 2 : 126);
  }
}

TEST(SyncLighting, BlinkTogglesByItsSpeed) {
  // Speed 0 is expected to toggle every 1000 ms and speed 4 every 200 ms. Stepping every 5 ms
  // keeps each toggle on that grid.
  for (const auto& [speed, periodMs] : {std::pair<uint8_t, int>{0, 1000}, {4, 200}}) {
    const SyncParameters p = Parameters(CommonEffect::Blink, speed);
    SyncState state;
    std::vector<int> toggles;
    bool on = state.blinkOn;
    for (int ms = 0; ms < 5000; ms += 5) {
      const LightEntry e = SyncStep(p, state, LightTime(ms));
      if (state.blinkOn != on) toggles.push_back(ms);
      on = state.blinkOn;
      EXPECT_EQ(e.strength != 0, on);
    }
    ASSERT_GE(toggles.size(), 3u);
    // The gap between the second and third toggles is measured, so the first toggle's timing does
    // not matter.
    EXPECT_EQ(toggles[2] - toggles[1], periodMs) << int(speed);
  }
}

}  // namespace
}  // namespace zodez::lighting
