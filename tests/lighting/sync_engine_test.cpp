// A synchronised-lighting start: the plan every device follows, and the
// engine's steps and pace.

#include <gtest/gtest.h>

#include "lighting/sync_engine.h"

namespace zodez::lighting {
namespace {

// The defaults are brightness 4 and speed 2. The plan tests pass brightness 3 and speed 1 to check
// that these values are copied.
LightSettings Light(uint8_t mode, uint8_t brightness = 4, uint8_t speed = 2, Rgb c = {10, 20, 30}) {
  LightSettings s;
  s.mode = mode;
  s.brightness = brightness;
  s.speed = speed;
  s.red = c.red;
  s.green = c.green;
  s.blue = c.blue;
  return s;
}

TEST(SyncPlan, EveryKindTakesItsOwnModeOfTheSourceEffect) {
  struct Case {
    LightKind source;
    uint8_t mode;
    std::optional<uint8_t> keyboard, mouse, pad, headset;
  };
  // Each row gives a source kind and mode, then the mode expected for the keyboard, mouse, pad and
  // headset in that order.
  const Case cases[] = {
      {LightKind::Mouse, 4, 0, 4, 3, 3},     // static
      {LightKind::Mouse, 6, 1, 6, 2, 2},     // breathing
      {LightKind::Mouse, 3, 17, 3, 4, 4},    // blink
      {LightKind::Pad, 8, 21, 7, 8, 8},      // off
      {LightKind::Keyboard, 17, 17, 3, 4, 4},
  };
  // The plan's settings line up by index with these targets, in keyboard, mouse, pad, headset
  // order.
  const std::vector<SyncTarget> targets = {
      {LightKind::Keyboard, Light(5)}, {LightKind::Mouse, Light(0)}, {LightKind::Pad, Light(0)},
      {LightKind::Headset, Light(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Every target is expected to take the source's brightness 3, speed 1 and colour unchanged,
    // and only the mode is translated.
    const std::optional<SyncPlan> plan = PlanSync(c.source, Light(c.mode, 3, 1, {200, 10, 90}), targets);
    ASSERT_TRUE(plan);
    const std::optional<uint8_t> want[] = {c.keyboard, c.mouse, c.pad, c.headset};
    for (std::size_t i = 0; i < targets.size(); ++i) {
      ASSERT_TRUE(plan->settings[i]);
      EXPECT_EQ(plan->settings[i]->mode, want[i]);
      EXPECT_EQ(plan->settings[i]->brightness, 3);
      EXPECT_EQ(plan->settings[i]->speed, 1);
      EXPECT_EQ((Rgb{plan->settings[i]->red, plan->settings[i]->green, plan->settings[i]->blue}), (Rgb{200, 10, 90}));
    }
  }
}

TEST(SyncPlan, UntranslatableModesAndColourCyclesChangeNoDevice) {
  const std::vector<SyncTarget> targets = {{LightKind::Mouse, Light(0)}, {LightKind::Pad, Light(0)}};
  // Mouse mode 0 and pad mode 6 have no common effect, so no plan is made at all.
  EXPECT_FALSE(PlanSync(LightKind::Mouse, Light(0), targets));  // wave
  EXPECT_FALSE(PlanSync(LightKind::Pad, Light(6), targets));    // runner
  // A colour cycle does yield a plan and its parameters. Even so, it leaves every target's
  // settings empty, so no device is written.
  const std::optional<SyncPlan> cycle = PlanSync(LightKind::Mouse, Light(1), targets);
  ASSERT_TRUE(cycle);
  EXPECT_EQ(cycle->parameters.effect, CommonEffect::ColourCycle);
  for (const auto& s : cycle->settings) EXPECT_FALSE(s);
}

TEST(SyncPlan, WriteOrderIsKeyboardMousePadHeadset) {
  EXPECT_LT(SyncWriteOrder(LightKind::Keyboard), SyncWriteOrder(LightKind::Mouse));
  EXPECT_LT(SyncWriteOrder(LightKind::Mouse), SyncWriteOrder(LightKind::Pad));
  EXPECT_LT(SyncWriteOrder(LightKind::Pad), SyncWriteOrder(LightKind::Headset));
}

TEST(SyncEngine, StaticStepsOnceAndBreathingKeepsItsPace) {
  SyncEngine engine;
  const LightClock::time_point t0{std::chrono::seconds(100)};
  // A static source at brightness 4 draws its colour at strength 255.
  engine.Start(*SyncParametersOf(LightKind::Mouse, Light(4, 4, 0, {1, 2, 3})));
  const SyncEngine::Frame still = engine.Step(t0);
  EXPECT_EQ(still.entry, (LightEntry{1, 2, 3, 255}));
  EXPECT_FALSE(still.next);  // nothing changes until the next start

  engine.Start(*SyncParametersOf(LightKind::Mouse, Light(6, 4, 4)));
  const SyncEngine::Frame breath = engine.Step(t0);
  ASSERT_TRUE(breath.next);
  // Breathing at speed 4 asks for the next step one tick later.
  EXPECT_EQ(*breath.next - t0, kTick);  // speed 4: every tick
  // A new start begins the wave again.
  engine.Step(*breath.next);
  // After one further step, a new Start resets the wave. Stepping at t0 then gives the same entry
  // as the first breathing step.
  engine.Start(*SyncParametersOf(LightKind::Mouse, Light(6, 4, 4)));
  EXPECT_EQ(engine.Step(t0).entry, breath.entry);
}

}  // namespace
}  // namespace zodez::lighting
