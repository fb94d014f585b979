// Library effect playback: step timings, restarting at the first step after
// a reload, an empty list, and levels beyond the tables.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "lighting/library_playback.h"

namespace zodez::lighting {
namespace {

LightEffect Step(uint8_t mode, int32_t timeMs, Rgb colour = {255, 0, 0}, uint8_t brightness = 4, uint8_t speed = 4) {
  LightEffect e;
  e.mode = mode;
  e.time = timeMs;
  e.red = colour.red;
  e.green = colour.green;
  e.blue = colour.blue;
  e.brightness = brightness;
  e.speed = speed;
  return e;
}

constexpr LightSettings kPage{};

// The times (ms after the first pass) at which playback moved to another
// step, playing passes every 2 ms.
std::vector<std::pair<int, std::size_t>> Switches(LibraryPlayback& playback, int fromMs, int untilMs) {
  std::array<LightEntry, 6> entries{};
  std::vector<std::pair<int, std::size_t>> switches;
  std::size_t index = playback.index;
  for (int ms = fromMs; ms <= untilMs; ms += 2) {
    LibraryEffectStep(playback, kPage, entries, LightTime(ms));
    if (playback.index != index) switches.emplace_back(ms - fromMs, playback.index);
    index = playback.index;
  }
  return switches;
}

TEST(LibraryPlayback, EachStepLastsItsTimeThenTheListRepeats) {
  LibraryPlayback playback;
  LoadLibrary(playback, {Step(1, 1000), Step(1, 500, {0, 0, 255})});
  const auto switches = Switches(playback, 5000, 5000 + 3100);
  ASSERT_GE(switches.size(), 4u);
  // Just over 1000 ms, then just over 500 ms later, then from the start.
  EXPECT_EQ(switches[0], (std::pair<int, std::size_t>{1002, 1}));
  EXPECT_EQ(switches[1], (std::pair<int, std::size_t>{1504, 0}));
  EXPECT_EQ(switches[2], (std::pair<int, std::size_t>{2506, 1}));
  EXPECT_EQ(switches[3], (std::pair<int, std::size_t>{3008, 0}));
}

TEST(LibraryPlayback, AReloadStartsAtTheFirstStepWithAFreshStartTime) {
  LibraryPlayback playback;
  LoadLibrary(playback, {Step(1, 1000), Step(1, 500)});
  Switches(playback, 0, 1200);  // now on the second step
  ASSERT_EQ(playback.index, 1u);
  // A long while later the list is reloaded: the first step plays its whole time.
  LoadLibrary(playback, {Step(1, 1000), Step(1, 500)});
  const auto switches = Switches(playback, 60000, 61500);
  ASSERT_FALSE(switches.empty());
  EXPECT_EQ(switches[0], (std::pair<int, std::size_t>{1002, 1}));
}

TEST(LibraryPlayback, TwoPagesPlayIndependently) {
  LibraryPlayback a, b;
  LoadLibrary(a, {Step(1, 100), Step(1, 100)});
  Switches(a, 0, 150);
  LoadLibrary(b, {Step(1, 100), Step(1, 100)});
  std::array<LightEntry, 6> entries{};
  LibraryEffectStep(b, kPage, entries, LightTime(150));
  EXPECT_EQ(a.index, 1u);
  EXPECT_EQ(b.index, 0u);
}

TEST(LibraryPlayback, AnEmptyListShowsEveryLightOff) {
  LibraryPlayback playback;
  LoadLibrary(playback, {});
  std::array<LightEntry, 15> entries{};
  entries.fill({50, 60, 70, 80});
  LibraryEffectStep(playback, kPage, entries, LightTime(10));
  for (const LightEntry& e : entries) EXPECT_EQ(e, LightEntry{});
}

struct DrawCase {
  const char* name;
  LightEffect step;
  int passes;
  LightEntry expected;  // light 0 after that many passes
};

TEST(LibraryPlayback, StepKindsDrawAtTheirPace) {
  const DrawCase cases[] = {
      // Static at speed 4 draws on the 7th pass; brightness 9 is the top level.
      {"static", Step(1, 10000, {1, 2, 3}, 9, 4), 7, {1, 2, 3, 255}},
      {"static not yet", Step(1, 10000, {1, 2, 3}, 4, 4), 6, {}},
      {"static level 2", Step(1, 10000, {1, 2, 3}, 2, 0), 28, {1, 2, 3, 135}},
      // Spectrum moves one colour every pass at speed 4.
      {"spectrum", Step(5, 10000, {}, 4, 4), 1, {255, Spectrum()[1].green, 0, 255}},
      // Unknown kinds draw nothing.
      {"mode 3", Step(3, 10000), 50, {}},
  };
  for (const DrawCase& c : cases) {
    LibraryPlayback playback;
    LoadLibrary(playback, {c.step});
    std::array<LightEntry, 6> entries{};
    for (int i = 0; i < c.passes; ++i) LibraryEffectStep(playback, kPage, entries, LightTime(2 * i));
    EXPECT_EQ(entries[0], c.expected) << c.name;
  }
}

TEST(LibraryPlayback, BlinkStepsFollowThePagesSpeed) {
  LibraryPlayback playback;
  LoadLibrary(playback, {Step(2, 100000, {9, 8, 7})});
  LightSettings page;
  page.speed = 4;  // 1400 ms
  std::array<LightEntry, 6> entries{};
  std::vector<int> toggles;
  bool on = false;
  for (int ms = 0; ms < 6000; ms += 2) {
    LibraryEffectStep(playback, page, entries, LightTime(ms));
    if (playback.blinkOn != on) toggles.push_back(ms);
    on = playback.blinkOn;
    if (on) {
      EXPECT_EQ(entries[0], (LightEntry{9, 8, 7, 255}));
    }
  }
  ASSERT_GE(toggles.size(), 3u);
  EXPECT_EQ(toggles[2] - toggles[1], 1400);
}

}  // namespace
}  // namespace zodez::lighting
