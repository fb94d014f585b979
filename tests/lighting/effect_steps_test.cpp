// The preview's effect steps, checked against what a user sees: periods,
// neighbours, the running light, brightness levels, and that a step never
// touches anything but its own state and entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "lighting/effect_steps.h"

namespace zodez::lighting {
namespace {

// Drives the preview's effect steps directly with hand-built settings and fixed-size entry arrays,
// then checks what they produce step by step. Settings puts its direction argument in the effect
// field and defaults to brightness 4, speed 2, direction 1, one colour and the colour 10, 20, 30.
// A PreviewState carries position, blink timing and key levels from one call to the next, so each
// test keeps one state per run of steps. Several tests call ResetForModeChange before stepping,
// and timed steps take a LightTime.
LightSettings Settings(uint8_t mode, uint8_t brightness = 4, uint8_t speed = 2, uint8_t direction = 1,
                       uint8_t multi = 0, Rgb colour = {10, 20, 30}) {
  LightSettings s;
  s.mode = mode;
  s.brightness = brightness;
  s.speed = speed;
  s.effect = direction;
  s.multiColor = multi;
  s.red = colour.red;
  s.green = colour.green;
  s.blue = colour.blue;
  return s;
}

// One StepPhase call and its expected result: direction 1 counts up and 0 counts down through
// positions 0 to period - 1, moving by step.
struct PhaseCase {
  uint8_t direction, period, position, step, expected;
};

TEST(StepPhase, MovesAndWrapsInBothDirections) {
  // Worked wrap: direction 1, period 128, position 126, step 2 gives 126 + 2 = 128, which wraps to
  // 0. Direction 0 from 0 by 2 gives 126.
  const PhaseCase cases[] = {
      {0, 128, 0, 2, 126}, {1, 128, 126, 2, 0}, {1, 128, 124, 2, 126}, {0, 128, 2, 2, 0},
      {1, 96, 94, 1, 95},  {1, 96, 95, 1, 0},   {0, 96, 0, 1, 95},     {0, 192, 5, 1, 4},
      // A position left by a mode with a longer period starts over.
      {1, 96, 150, 1, 0},  {0, 96, 150, 3, 93},
  };
  for (const PhaseCase& c : cases)
    EXPECT_EQ(StepPhase(c.direction, c.period, c.position, c.step), c.expected)
        << int(c.direction) << " " << int(c.period) << " " << int(c.position) << " " << int(c.step);
}

// One row per band edge: the fast column differs at the low end of dimming
// and everywhere in brightening.
TEST(KeyLight, DimAndBrightenStepByBand) {
  // The four expected columns are DimKeyLight and BrightenKeyLight without and with the fast flag.
  // Read off the rows, slow steps are 4 below 17, 8 from 17, 10 from 32, 30 from 64 and 40 from
  // 128, clamped to 0..255. For example, 216 + 40 = 256 gives 255.
  struct Case {
    uint8_t value;
    uint8_t dim, dimFast, brighten, brightenFast;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 0, 5, 2},        {3, 0, 2, 7, 4},       {8, 4, 7, 12, 9},
      {9, 5, 8, 13, 11},      {16, 12, 15, 20, 18},  {17, 9, 9, 25, 20},
      {31, 23, 23, 39, 34},   {32, 22, 22, 42, 36},  {63, 53, 53, 73, 67},
      {64, 34, 34, 94, 69},   {127, 97, 97, 157, 132},
      {128, 88, 88, 168, 134}, {200, 160, 160, 240, 206},
      {215, 175, 175, 255, 221}, {216, 176, 176, 255, 222},  // slow steps stop at 255
      {250, 210, 210, 255, 255}, {255, 215, 215, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    EXPECT_EQ(DimKeyLight(c.value, false), c.dim);
    EXPECT_EQ(DimKeyLight(c.value, true), c.dimFast);
    EXPECT_EQ(BrightenKeyLight(c.value, false), c.brighten);
    EXPECT_EQ(BrightenKeyLight(c.value, true), c.brightenFast);
  }
}

// An 8-bit sum past 255 would turn a bright key dark.
TEST(KeyLight, BrighteningNeverGoesDarker) {
  // Slow brightening must rise strictly below 255 and give 255 at 255, since > 254 allows only
  // 255. Fast brightening only must not fall.
  for (int v = 1; v < 256; ++v) {
    EXPECT_GT(BrightenKeyLight(uint8_t(v), false), v == 255 ? 254 : v) << v;
    EXPECT_GE(BrightenKeyLight(uint8_t(v), true), v) << v;
  }
}

// Every built-in mode of each kind at brightness 0 is dark; levels above 4
// are the top level, not a read past the table.
TEST(EffectSteps, BrightnessZeroIsDarkAndHighLevelsAreTheTop) {
  // Covers three kinds, modes 0 to 8, and single and multi colour.
  for (LightKind kind : {LightKind::Mouse, LightKind::Pad, LightKind::Headset}) {
    for (uint8_t mode = 0; mode <= 8; ++mode) {
      for (uint8_t multi : {0, 1}) {
        PreviewState dark, top, beyond;
        ResetForModeChange(dark);
        ResetForModeChange(top);
        ResetForModeChange(beyond);
        std::array<LightEntry, 15> a{}, b{}, c{};
        // 40 steps 700 ms apart let timed modes pass their toggle periods several times.
        for (int step = 0; step < 40; ++step) {
          const LightTime now(step * 700);
          // The dark run's return value decides the loop: a mode the kind lacks returns false and
          // ends the check for that mode.
          if (!RunModeStep(kind, mode, Settings(mode, 0, 4, 1, multi), dark, a, now)) break;
          RunModeStep(kind, mode, Settings(mode, 4, 4, 1, multi), top, b, now);
          // Brightness 200 and speed 200 must give exactly what brightness 4 and speed 4 give.
          RunModeStep(kind, mode, Settings(mode, 200, 200, 1, multi), beyond, c, now);
          for (const LightEntry& e : a) ASSERT_EQ(e.strength, 0) << int(mode) << " step " << step;
          ASSERT_EQ(b, c) << "mode " << int(mode) << " step " << step;
        }
      }
    }
  }
}

TEST(EffectSteps, StaticShowsTheChosenColourAtFullLevel) {
  const LightSettings s = Settings(4, 4, 2, 1, 0, {200, 100, 50});
  std::array<LightEntry, 6> entries{};
  PreviewState state;
  ASSERT_TRUE(RunModeStep(LightKind::Mouse, 4, s, state, entries, LightTime(0)));
  for (const LightEntry& e : entries) EXPECT_EQ(e, (LightEntry{200, 100, 50, 255}));
  std::array<LightEntry, 15> pad{};
  // On the pad, mode 3 at brightness 2 gives strength 135 where brightness 4 gives 255.
  ASSERT_TRUE(RunModeStep(LightKind::Pad, 3, Settings(3, 2, 0, 0, 0, {1, 2, 3}), state, pad, LightTime(0)));
  for (const LightEntry& e : pad) EXPECT_EQ(e, (LightEntry{1, 2, 3, 135}));
}

TEST(EffectSteps, BreathingShowsTheChosenColourAndRisesAndFalls) {
  const LightSettings s = Settings(6, 4, 2, 1, 0, {200, 100, 50});
  std::array<LightEntry, 6> entries{};
  PreviewState state;
  std::vector<uint8_t> strengths;
  // Breathing keeps its phase in state.position, so the 64 calls walk one whole period.
  for (int step = 0; step < 64; ++step) {
    BreathStep(s, state, entries);
    EXPECT_EQ(entries[5].red, 200);
    EXPECT_EQ(entries[5].blue, 50);
    strengths.push_back(entries[0].strength);
  }
  // 64 steps of 2 make one breath: back where it started.
  EXPECT_EQ(state.position, 0);
  EXPECT_EQ(*std::max_element(strengths.begin(), strengths.end()), Scale(255, 255));  // the crest
  EXPECT_EQ(strengths.back(), 0);
}

TEST(EffectSteps, WaveNeighboursAreSevenStepsApart) {
  for (uint8_t direction : {0, 1}) {
    const LightSettings s = Settings(0, 4, 2, direction);
    PreviewState state;
    // Each direction starts one step before its first expected position: from 0 going down the
    // first position is 95, and from 95 going up it wraps to 0.
    state.position = direction ? 95 : 0;
    // 96 frames make one full cycle; the extra 7 make every compared frame t + 7 or t - 7 exist.
    std::vector<std::array<LightEntry, 6>> frames(96 + 7);
    std::vector<uint8_t> positions;
    for (auto& f : frames) {
      WaveStep(s, state, f);
      positions.push_back(state.position);
    }
    // The position runs 0 ... 95 forwards and 95 ... 0 backwards.
    for (int t = 0; t < 96; ++t) EXPECT_EQ(positions[t], direction ? t : 95 - t);
    // Light i + 1 shows now what light i shows 7 steps on (forwards), or
    // showed 7 steps ago (backwards).
    for (std::size_t t = 7; t + 7 < frames.size(); ++t)
      for (std::size_t i = 0; i + 1 < 6; ++i)
        EXPECT_EQ(frames[t][i + 1].strength, frames[direction ? t + 7 : t - 7][i].strength)
            << "direction " << int(direction) << " t " << t << " light " << i;
  }
}

// The step at which each blink toggle happened, stepping every tick.
std::vector<int> ToggleTimes(uint8_t speed, bool fourColour) {
  const LightSettings s = Settings(3, 4, speed);
  PreviewState state;
  state.lastToggle = LightTime(0);
  std::array<LightEntry, 6> entries{};
  std::vector<int> toggles;
  bool on = state.blinkOn;
  // Stepping every 15 ms means a toggle can land up to 15 ms after its period ends, which is the
  // slack the period test allows.
  for (int ms = 0; ms <= 20000; ms += 15) {
    fourColour ? FourColourBlinkStep(s, state, entries, LightTime(ms)) : BlinkStep(s, state, entries, LightTime(ms));
    if (state.blinkOn != on) toggles.push_back(ms);
    on = state.blinkOn;
    // A lit blink shows on entry 0, and a dark one leaves it at strength 0.
    EXPECT_EQ(entries[0].strength != 0, on);
  }
  return toggles;
}

TEST(EffectSteps, BlinkPeriodsFollowTheSpeed) {
  struct Case {
    uint8_t speed;
    int periodMs;
  };
  // Speed 9 must give the same 1400 ms as speed 4.
  for (const Case c : {Case{0, 5600}, Case{2, 3600}, Case{4, 1400}, Case{9, 1400}}) {
    for (bool fourColour : {false, true}) {
      const std::vector<int> toggles = ToggleTimes(c.speed, fourColour);
      // At least three toggles give two gaps to measure.
      ASSERT_GE(toggles.size(), 3u) << int(c.speed);
      for (std::size_t i = 1; i < toggles.size(); ++i) {
        EXPECT_GE(toggles[i] - toggles[i - 1], c.periodMs);
        EXPECT_LT(toggles[i] - toggles[i - 1], c.periodMs + 15);
      }
    }
  }
}

TEST(EffectSteps, FourColourBlinkCyclesTheFourColours) {
  const LightSettings s = Settings(5, 4, 4);
  PreviewState state;
  std::array<LightEntry, 6> entries{};
  std::vector<Rgb> shown;
  // Calls exactly 1400 ms apart, the speed-4 period, so each call toggles and every other call is
  // lit.
  for (int ms = 1400; ms <= 1400 * 16; ms += 1400) {
    FourColourBlinkStep(s, state, entries, LightTime(ms));
    if (state.blinkOn) shown.push_back({entries[0].red, entries[0].green, entries[0].blue});
  }
  ASSERT_GE(shown.size(), 8u);
  // Each lit colour equals the one four lit steps earlier, so the blink goes through four colours
  // in turn; the first two must differ.
  for (std::size_t i = 4; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 4]);
  EXPECT_NE(shown[0], shown[1]);
}

// Which light (0-5) carries the freshly lit running light at each step; -1
// for none. The freshly lit light has dimmed one step from full.
std::vector<int> MarqueeHeads(uint8_t direction, int steps) {
  const LightSettings s = Settings(8, 4, 2, direction);
  PreviewState state;
  ResetForModeChange(state);
  std::array<LightEntry, 6> entries{};
  std::vector<int> heads;
  // The fresh level is full brightness after one fast dim, so an older light that has dimmed
  // further never matches it.
  const uint8_t fresh = Scale(255, DimKeyLight(255, true));
  for (int t = 0; t < steps; ++t) {
    MarqueeStep(s, state, entries);
    int head = -1;
    for (int i = 0; i < 6; ++i)
      if (entries[i].strength == fresh) head = i;
    heads.push_back(head);
  }
  return heads;
}

TEST(EffectSteps, MarqueeLightsEachMouseLightOncePerTwentyThreeSteps) {
  for (uint8_t direction : {0, 1}) {
    const std::vector<int> heads = MarqueeHeads(direction, 23 * 3);
    for (int cycle = 0; cycle < 3; ++cycle) {
      std::vector<int> lit;
      for (int t = cycle * 23; t < (cycle + 1) * 23; ++t)
        if (heads[t] >= 0) lit.push_back(heads[t]);
      // Each 23-step cycle has exactly six steps with a fresh light; the other steps show -1.
      ASSERT_EQ(lit.size(), 6u) << "direction " << int(direction) << " cycle " << cycle;
    }
    // Consecutive lit steps move one light: up forwards, down backwards.
    for (std::size_t t = 1; t < heads.size(); ++t)
      if (heads[t] >= 0 && heads[t - 1] >= 0) {
        // With direction 1 the fresh light moves up by one light per lit step; with direction 0 it
        // moves down.
        EXPECT_EQ(heads[t] - heads[t - 1], direction ? 1 : -1);
      }
  }
}

TEST(EffectSteps, PairsLightOppositeLightsAndLeaveLightZeroAlone) {
  for (uint8_t direction : {0, 1}) {
    const LightSettings s = Settings(7, 4, 2, direction, 1);
    PreviewState state;
    ResetForModeChange(state);
    std::array<LightEntry, 15> entries{};
    // A marker on entry 0 makes any write to it visible.
    const LightEntry marker{1, 2, 3, 4};
    entries[0] = marker;
    bool anyLit = false;
    for (int t = 0; t < 40; ++t) {
      ASSERT_TRUE(RunModeStep(LightKind::Pad, 7, s, state, entries, LightTime(t)));
      EXPECT_EQ(entries[0], marker);
      // Both lights of every kHubPairs pair must be equal after each step.
      for (const auto& pair : kHubPairs) EXPECT_EQ(entries[pair[0]], entries[pair[1]]) << int(pair[0]);
      for (int i = 1; i < 15; ++i) anyLit = anyLit || entries[i].strength != 0;
    }
    EXPECT_TRUE(anyLit);
  }
  // The headset has 13 lights: the pairs beyond them are skipped.
  std::array<LightEntry, 13> headset{};
  PreviewState state;
  ResetForModeChange(state);
  for (int t = 0; t < 40; ++t) HubPairsStep(Settings(7), state, headset);
}

TEST(EffectSteps, RunnerTravelsAlongTheLights) {
  const LightSettings s = Settings(6, 4, 2, 1);
  PreviewState state;
  ResetForModeChange(state);
  std::array<LightEntry, 13> entries{};
  std::vector<int> brightest;
  for (int t = 0; t < 30; ++t) {
    HubRunnerStep(s, state, entries);
    int best = 0;
    for (int i = 1; i < 13; ++i)
      if (entries[i].strength > entries[best].strength) best = i;
    // -1 marks a step with every light dark.
    brightest.push_back(entries[best].strength > 0 ? best : -1);
  }
  // It flares every other step, one light further each time.
  EXPECT_EQ(brightest[2], 0);
  EXPECT_EQ(brightest[4], 1);
  EXPECT_EQ(brightest[6], 2);
}

TEST(EffectSteps, OffDarkensEverything) {
  std::array<LightEntry, 6> entries{};
  entries.fill({9, 9, 9, 9});
  PreviewState state;
  // Mouse mode 7 is off: entries that were lit become all zero.
  ASSERT_TRUE(RunModeStep(LightKind::Mouse, 7, Settings(7), state, entries, LightTime(0)));
  for (const LightEntry& e : entries) EXPECT_EQ(e, LightEntry{});
  // Mouse mode 9 and pad mode 5 are not modes of those kinds, so RunModeStep returns false.
  EXPECT_FALSE(RunModeStep(LightKind::Mouse, 9, Settings(9), state, entries, LightTime(0)));
  EXPECT_FALSE(RunModeStep(LightKind::Pad, 5, Settings(5), state, entries, LightTime(0)));
}

}  // namespace
}  // namespace zodez::lighting
