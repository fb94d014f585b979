#pragma once
// The lighting tables every device kind shares: brightness scale, breathing
// and short waves, spectrum, four colours, blink periods, marquee groups and
// the pairs of the pad's pairs effect. Defined once, here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zodez::lighting {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Levels come from profiles, ".light" files and devices; anything above the
// top of a five-entry table means the top.
inline constexpr uint8_t kMaxLevel = 4;
constexpr uint8_t ClampLevel(uint8_t level) { return level > kMaxLevel ? kMaxLevel : level; }

inline constexpr std::size_t kBreathLength = 128;
inline constexpr std::size_t kShortWaveLength = 96;
inline constexpr std::size_t kSpectrumLength = 192;
inline constexpr std::size_t kSpectrumRun = 32;

// Strength by brightness level 0-4.
inline constexpr std::array<uint8_t, 5> kBrightnessScale = {0, 60, 135, 195, 255};
constexpr uint8_t BrightnessOf(uint8_t level) { return kBrightnessScale[ClampLevel(level)]; }

// Blink half-periods by speed level, in units of 200 ms.
inline constexpr std::array<uint8_t, 5> kBlinkPeriods = {28, 23, 18, 13, 7};
inline constexpr int kBlinkUnitMs = 200;
constexpr int BlinkPeriodMs(uint8_t speed) { return kBlinkPeriods[ClampLevel(speed)] * kBlinkUnitMs; }

// 64 rising strengths, then the same falling.
const std::array<uint8_t, kBreathLength>& BreathingWave();
// Entries 16-111 of the breathing wave.
const std::array<uint8_t, kShortWaveLength>& ShortWave();
// Six runs of 32 colours: red to yellow, to green, to cyan, to blue, to
// magenta and back towards red.
const std::array<Rgb, kSpectrumLength>& Spectrum();

inline constexpr std::array<Rgb, 4> kFourColours = {Rgb{0, 255, 180}, Rgb{0, 255, 0}, Rgb{255, 255, 255},
                                                    Rgb{255, 0, 0}};

// The mouse's marquee: nine groups of up to three light indices.
inline constexpr uint8_t kNoLight = 255;
inline constexpr std::array<std::array<uint8_t, 3>, 9> kMarqueeGroups = {{{0, 18, 18},
                                                                          {1, kNoLight, 17},
                                                                          {2, kNoLight, 16},
                                                                          {3, kNoLight, 15},
                                                                          {4, kNoLight, 14},
                                                                          {5, kNoLight, 13},
                                                                          {6, kNoLight, 12},
                                                                          {7, 9, 11},
                                                                          {8, 9, 10}}};

// The pad's pairs effect: seven groups, each lighting two opposite lights.
inline constexpr std::array<std::array<uint8_t, 2>, 7> kHubPairs = {
    {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};

// Scales a colour value or strength by a 0-255 factor (integer, /256).
constexpr uint8_t Scale(uint8_t value, uint8_t factor) {
  return static_cast<uint8_t>(value * factor / 256);
}

}  // namespace zodez::lighting
