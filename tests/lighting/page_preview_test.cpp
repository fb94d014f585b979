// One page's preview: which step a mode takes, when the next is due, and
// what a change of settings starts over.
#include <gtest/gtest.h>

#include "lighting/page_preview.h"

namespace zodez::lighting {
namespace {

using namespace std::chrono_literals;

// Brightness 4 is expected to draw at strength 255, as the static test checks.
LightSettings Mode(uint8_t mode, uint8_t speed = 4, Rgb colour = {10, 20, 30}) {
  LightSettings s;
  s.mode = mode;
  s.brightness = 4;
  s.speed = speed;
  s.red = colour.red;
  s.green = colour.green;
  s.blue = colour.blue;
  return s;
}

// A fixed time point lets each returned deadline be compared exactly against an offset from it.
const LightClock::time_point kStart{std::chrono::hours(1)};

TEST(PagePreview, StaticStepsOnceAndAsksForNoMoreWakeUps) {
  // For a mouse, mode 4 is static: one step draws the colour, and no deadline follows.
  PagePreview preview(LightKind::Mouse, 6);
  preview.Apply(Mode(4), {});
  EXPECT_FALSE(preview.Step(kStart).has_value());
  for (const LightEntry& e : preview.Entries()) EXPECT_EQ(e, (LightEntry{10, 20, 30, 255}));
}

TEST(PagePreview, AnimatedModesAskForTheirNextStep) {
  PagePreview mouse(LightKind::Mouse, 6);
  mouse.Apply(Mode(0, 0), {});
  // Mouse mode 0 at speed 0 steps every five ticks.
  EXPECT_EQ(mouse.Step(kStart), kStart + 5 * kTick);
  PagePreview pad(LightKind::Pad, 15);
  // Pad mode 9 plays the library every pass. The empty library leaves every light dark.
  pad.Apply(Mode(9), {});
  EXPECT_EQ(pad.Step(kStart), kStart + kPass);
  for (const LightEntry& e : pad.Entries()) EXPECT_EQ(e, LightEntry{});  // no library: dark
}

TEST(PagePreview, BlinkSleepsUntilItsNextToggle) {
  PagePreview mouse(LightKind::Mouse, 6);
  // Mouse mode 3 at speed 0 blinks with a 5600 ms half-period. The first step switches it on at
  // once.
  mouse.Apply(Mode(3, 0), {});
  const auto first = mouse.Step(kStart);  // switches on at once
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, kStart + 5600ms);
  EXPECT_NE(mouse.Entries()[0].strength, 0);
  // Stepping at that deadline switches it off and asks again 5600 ms later.
  EXPECT_EQ(mouse.Step(*first), *first + 5600ms);
  EXPECT_EQ(mouse.Entries()[0].strength, 0);
}

TEST(PagePreview, TheDevicesRecordPacesThePadWhileTheSettingsGiveTheColour) {
  PagePreview pad(LightKind::Pad, 15);
  pad.Apply(Mode(0, 0, {200, 0, 0}), {});
  // SetPace replaces the mode and speed used for pacing with pad mode 3 (static). The colour still
  // comes from the applied settings.
  pad.SetPace(3, 0);  // the record says static
  EXPECT_FALSE(pad.Step(kStart).has_value());
  EXPECT_EQ(pad.Entries()[14], (LightEntry{200, 0, 0, 255}));
}

TEST(PagePreview, ApplyRestartsTheLibraryAtItsFirstStep) {
  LightEffect red, blue;
  red.mode = blue.mode = 1;
  red.brightness = blue.brightness = 4;
  red.speed = blue.speed = 4;
  red.red = 255;
  blue.blue = 255;
  red.time = blue.time = 100;
  PagePreview preview(LightKind::Mouse, 6);
  preview.Apply(Mode(9), {red, blue});
  auto now = kStart;
  // 60 passes of 2 ms reach 120 ms, past the red step's 100 ms, so the blue step is showing.
  for (int i = 0; i < 60; ++i, now += 2ms) preview.Step(now);  // into the blue step
  EXPECT_EQ(preview.Entries()[0].blue, 255);
  // Re-applying restarts at the red step with a new start time, so ten seconds later the first
  // passes still show red.
  preview.Apply(Mode(9), {red, blue});
  now += 10s;
  for (int i = 0; i < 10; ++i, now += 2ms) preview.Step(now);
  EXPECT_EQ(preview.Entries()[0].red, 255);
  EXPECT_EQ(preview.Entries()[0].blue, 0);
}

}  // namespace
}  // namespace zodez::lighting
