// The keyboard page's parts without a window: the key light effects it
// shows and streams, and how its write worker merges waiting writes.

#include <gtest/gtest.h>

#include <future>

#include "lighting/key_light_effects.h"
#include "pages/keyboard_device_writes.h"

namespace zodez {
namespace {

using lighting::KeyLightAnimator;
using namespace std::chrono_literals;
using keyboard_layout::kKeyPositions;

LightSettings Mode(uint8_t mode, uint8_t brightness = 4) {
  LightSettings s;
  s.mode = mode;
  s.brightness = brightness;
  s.red = 0x10;
  s.green = 0x20;
  s.blue = 0x30;
  return s;
}

std::array<uint8_t, kKeyPositions> Alphas(const KeyLightAnimator& a) {
  std::array<uint8_t, kKeyPositions> out{};
  for (std::size_t k = 0; k < kKeyPositions; ++k) out[k] = a.Lights()[k].alpha;
  return out;
}

// Still effects say so (no timer, only the stream's keep-alive); animated
// ones ask for their next step and change over time.
TEST(KeyLightAnimatorTest, StillEffectsRestAndAnimatedOnesMove) {
  const auto t0 = KeyLightAnimator::Clock::now();
  struct Case {
    uint8_t mode;
    bool animated;
  } cases[] = {{0, false}, {21, false}, {20, false}, {1, true}, {2, true}, {3, true}, {16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    KeyLightAnimator a;
    a.Apply(Mode(c.mode, 3), {}, t0);
    const auto next = a.Step(t0 + 100ms);
    EXPECT_EQ(next.has_value(), c.animated);
    if (!c.animated) continue;
    const auto first = Alphas(a);
    a.Step(t0 + 700ms);
    EXPECT_NE(Alphas(a), first);
    for (uint8_t alpha : Alphas(a)) EXPECT_LE(alpha, AlphaOfBrightness(3));
  }
}

TEST(KeyLightAnimatorTest, StaticLightsEveryKeyAndPerKeyShowsTheGroupAsItIs) {
  const auto t0 = KeyLightAnimator::Clock::now();
  KeyLightAnimator a;
  a.Apply(Mode(0, 2), {}, t0);
  a.Step(t0);
  for (const KeyLight& k : a.Lights()) EXPECT_EQ(k, (KeyLight{0x10, 0x20, 0x30, AlphaOfBrightness(2)}));

  // A key lit in blue at a low alpha stays lit: lit means its alpha, not a red of 0xFF.
  std::vector<KeyLight> group(kKeyPositions);
  group[44] = {0, 0, 0xFF, 0x3C};
  a.Apply(Mode(20), group, t0);
  a.Step(t0);
  EXPECT_EQ(a.Lights()[44], group[44]);
  EXPECT_TRUE(a.Lights()[44].Lit());
  EXPECT_FALSE(a.Lights()[45].Lit());
  EXPECT_FALSE(KeyLightAnimator::Streams(20));
  EXPECT_TRUE(KeyLightAnimator::Streams(0));
}

// Reactive modes: dark until a key report, the key then fades out and the
// effect rests again. Reports outside the positions, or in other modes, do nothing.
TEST(KeyLightAnimatorTest, APressedKeyFadesOutInReactiveModesOnly) {
  const auto t0 = KeyLightAnimator::Clock::now();
  KeyLightAnimator a;
  a.Apply(Mode(9), {}, t0);
  EXPECT_FALSE(a.Step(t0).has_value());
  a.Press(64, t0);
  a.Press(500, t0);
  EXPECT_TRUE(a.Step(t0).has_value());
  EXPECT_EQ(a.Lights()[64].alpha, 0xFF);
  EXPECT_EQ(a.Lights()[65].alpha, 0);
  a.Step(t0 + KeyLightAnimator::kPressFade / 2);
  EXPECT_GT(a.Lights()[64].alpha, 0);
  EXPECT_LT(a.Lights()[64].alpha, 0xFF);
  EXPECT_FALSE(a.Step(t0 + KeyLightAnimator::kPressFade).has_value());
  EXPECT_EQ(a.Lights()[64].alpha, 0);

  a.Apply(Mode(0), {}, t0);
  a.Press(64, t0);
  EXPECT_FALSE(a.Step(t0).has_value());
}

KeyboardDeviceWrite Write(unsigned steps, uint8_t mode, std::vector<std::size_t> positions = {}) {
  KeyboardDeviceWrite w;
  w.steps = steps;
  w.light.mode = mode;
  w.keys.resize(1);
  w.keys[0].current = {0x20, 0, mode};
  w.macros = {mode};
  w.bitmap.Set(mode, true);
  w.bitmapPositions = std::move(positions);
  return w;
}

// A waiting write replaced by a newer one loses no area: each area carries
// the newest values that were meant for it, and single bitmap bytes add up.
TEST(KeyboardWriteMergeTest, KeepsEveryAreaWithItsNewestValues) {
  const KeyboardDeviceWrite merged =
      MergeKeyboardWrites(Write(kWriteKeys | kWriteMacros | kWriteBitmapBytes, 1, {3}),
                          Write(kWriteSettings | kWriteBitmapBytes, 2, {7}));
  EXPECT_EQ(merged.steps, unsigned{kWriteKeys | kWriteMacros | kWriteSettings | kWriteBitmapBytes});
  EXPECT_EQ(merged.keys[0].current.p2, 1);  // only the first carried keys
  EXPECT_EQ(merged.macros, MacroImage{1});
  EXPECT_EQ(merged.light.mode, 2);  // the newer settings
  EXPECT_TRUE(merged.bitmap.Lit(2));
  EXPECT_EQ(merged.bitmapPositions.size(), 2u);

  const KeyboardDeviceWrite later = MergeKeyboardWrites(Write(kWriteKeys, 1), Write(kWriteKeys, 2));
  EXPECT_EQ(later.keys[0].current.p2, 2);
}

// The desktop's key repeat is applied on the worker's thread; a desktop
// without the setting says "not applied" at once and gets nothing.
TEST(QueuedKeyRepeatTest, AppliesOffTheCallersThreadOrSaysNotApplied) {
  auto fake = std::make_unique<FakeKeyRepeatService>(true);
  FakeKeyRepeatService* held = fake.get();
  std::promise<bool> applied;
  QueuedKeyRepeat repeat(std::move(fake), [&](bool ok) { applied.set_value(ok); });
  EXPECT_TRUE(repeat.Apply(KeyRepeatTimingOf(3, 2)));
  auto outcome = applied.get_future();
  ASSERT_EQ(outcome.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(outcome.get());
  EXPECT_EQ(repeat.Read(), KeyRepeatTimingOf(3, 2));
  EXPECT_EQ(held->Read()->delayMs, 1000u);

  int calls = 0;
  QueuedKeyRepeat nowhere(std::make_unique<FakeKeyRepeatService>(false), [&](bool) { ++calls; });
  EXPECT_FALSE(nowhere.Available());
  EXPECT_FALSE(nowhere.Apply(KeyRepeatTimingOf(0, 0)));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace zodez
