// The per-light list drawn over the pad's and headset's preview: each
// element's own mode and pace, absent elements and lights beyond the page.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "lighting/light_list_overlay.h"
#include "lighting/page_preview.h"

namespace zodez::lighting {
namespace {

// Every element built here is present with brightness 4, which the first test expects to draw at
// strength 255. A test that wants an absent element clears `present` afterwards.
LightListEntry Element(uint8_t mode, uint8_t speed = 0, Rgb colour = {10, 20, 30}, uint8_t multi = 0) {
  LightListEntry e;
  e.mode = mode;
  e.brightness = 4;
  e.speed = speed;
  e.multiColor = multi;
  e.red = colour.red;
  e.green = colour.green;
  e.blue = colour.blue;
  e.present = 1;
  return e;
}

TEST(LightListOverlay, EachElementDrawsItsOwnLight) {
  LightListOverlay overlay;
  LightListEntry absent = Element(1);
  absent.present = 0;
  // Five elements for four entries: mode 1 is static, 4 off and 7 unknown, and the third is
  // absent. The fifth element has no entry to draw into, and the check at the end expects it not
  // to make the list count as animated.
  ResetLightList(overlay, {Element(1, 0, {1, 2, 3}), Element(4), absent, Element(7), Element(1)});
  std::array<LightEntry, 4> entries;
  // Filling every entry with 9s shows which entries the overlay writes and which it leaves as they
  // were.
  entries.fill({9, 9, 9, 9});
  DrawLightList(overlay, entries, LightTime(0));
  EXPECT_EQ(entries[0], (LightEntry{1, 2, 3, 255}));  // static
  EXPECT_EQ(entries[1], LightEntry{});                 // off
  EXPECT_EQ(entries[2], (LightEntry{9, 9, 9, 9}));     // absent: left alone
  EXPECT_EQ(entries[3], (LightEntry{9, 9, 9, 9}));     // unknown mode: left alone
  EXPECT_FALSE(LightListAnimated(overlay));             // element 4 has no light
}

TEST(LightListOverlay, BreathingMovesByFourPlusItsSpeedEachPass) {
  // Speed 9 is above the top level, so the expected step goes through ClampLevel just as the
  // overlay is expected to.
  for (uint8_t speed : {0, 4, 9}) {
    LightListOverlay overlay;
    ResetLightList(overlay, {Element(0, speed)});
    std::array<LightEntry, 1> entries{};
    DrawLightList(overlay, entries, LightTime(0));
    // From phase 0, one pass moves the phase by 4 plus the clamped speed. For example, speed 0
    // lands on phase 4 and strength Scale(255, BreathingWave()[4]).
    const int step = 4 + ClampLevel(speed);
    EXPECT_EQ(overlay.states[0].breathPhase, step);
    EXPECT_EQ(entries[0].strength, Scale(255, BreathingWave()[step]));
    EXPECT_TRUE(LightListAnimated(overlay));
  }
}

TEST(LightListOverlay, BlinkAndCycleKeepTheirOwnPace) {
  LightListOverlay overlay;
  // Two blinks at speeds 4 and 0 and a colour cycle at speed 4. Only the two blinks are tracked
  // for toggles.
  ResetLightList(overlay, {Element(2, 4), Element(2, 0), Element(3, 4)});
  std::array<LightEntry, 3> entries{};
  std::array<int, 2> toggles{};
  std::array<bool, 2> on{};
  for (int ms = 0; ms <= 6000; ms += 2) {
    DrawLightList(overlay, entries, LightTime(ms));
    for (int i = 0; i < 2; ++i) {
      if (overlay.states[i].blinkOn != on[i]) ++toggles[i];
      on[i] = overlay.states[i].blinkOn;
      // On every pass a blink's light is lit exactly when its blinkOn flag is set.
      EXPECT_EQ(entries[i].strength != 0, on[i]);
    }
  }
  // At speed 4 a blink toggles every 1400 ms, giving 4 toggles in 6000 ms. At speed 0 it toggles
  // every 5600 ms, giving only one.
  EXPECT_EQ(toggles[0], 6000 / 1400);  // at 1400, 2800, 4200, 5600
  EXPECT_EQ(toggles[1], 6000 / 5600);
  // The cycle moves one colour every 7 passes at speed 4.
  EXPECT_EQ(overlay.states[2].cycleColour, (6000 / 2 + 1) / 7 % kSpectrumLength);
}

TEST(LightListOverlay, ThePadsPreviewWakesEveryPassForAnAnimatedElement) {
  // A pad page in mode 3 (static for pads) in red, with the light list overriding only light 0.
  PagePreview pad(LightKind::Pad, 15);
  LightSettings staticRed;
  staticRed.mode = 3;
  staticRed.brightness = 4;
  staticRed.red = 255;
  pad.Apply(staticRed, {});
  pad.ApplyLightList({Element(1, 0, {0, 0, 9})});
  const LightClock::time_point now{std::chrono::hours(2)};
  // A static page under a static element needs no further wake-up, so Step returns no deadline.
  EXPECT_FALSE(pad.Step(now).has_value());
  EXPECT_EQ(pad.Entries()[0], (LightEntry{0, 0, 9, 255}));
  EXPECT_EQ(pad.Entries()[1], (LightEntry{255, 0, 0, 255}));
  // Swapping in a breathing element makes the preview ask to be woken one pass after now.
  pad.ApplyLightList({Element(0)});
  EXPECT_EQ(pad.Step(now), now + kPass);
}

}  // namespace
}  // namespace zodez::lighting
