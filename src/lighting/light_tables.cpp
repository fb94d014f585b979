/*
 * Builds the shared wave and spectrum tables at compile time and hands them out by const
 * reference, so every caller reads the same storage. The breathing wave mirrors a 64-step rise,
 * and the short wave is a slice of that wave. The spectrum is built from two 32-step ramps spread
 * over six colour runs.
 */
#include "lighting/light_tables.h"

namespace zodez::lighting {
namespace {

constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  27,  30,  33,  36,
    39,  42,  45,  49,  53,  57,  61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129,
    134, 140, 146, 152, 158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::array<uint8_t, kSpectrumRun> kUp = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                                   44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                                   140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr std::array<uint8_t, kSpectrumRun> kDown = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                                     114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                                     29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

constexpr std::array<uint8_t, kBreathLength> MakeBreath() {
  std::array<uint8_t, kBreathLength> wave{};
  for (std::size_t i = 0; i < kBreathRise.size(); ++i) {
    wave[i] = kBreathRise[i];
    // Rise step i also lands at 127 - i: i = 0 fills entries 0 and 127, and i = 63 fills 63 and
    // 64, so both middle entries hold the top value.
    wave[kBreathLength - 1 - i] = kBreathRise[i];
  }
  return wave;
}

constexpr std::array<uint8_t, kBreathLength> kBreath = MakeBreath();

constexpr std::array<uint8_t, kShortWaveLength> MakeShortWave() {
  std::array<uint8_t, kShortWaveLength> wave{};
  // An offset of 16 with 96 entries ends at entry 111, within the breathing wave's 128 entries.
  for (std::size_t i = 0; i < kShortWaveLength; ++i) wave[i] = kBreath[16 + i];
  return wave;
}

constexpr std::array<Rgb, kSpectrumLength> MakeSpectrum() {
  std::array<Rgb, kSpectrumLength> colours{};
  for (std::size_t k = 0; k < kSpectrumRun; ++k) {
    const uint8_t up = kUp[k];
    const uint8_t down = kDown[k];
    // Each run holds one channel at 255 and moves one other, rising runs by kUp and falling runs
    // by kDown; run 0, step k is red 255 with green kUp[k].
    colours[0 * kSpectrumRun + k] = {255, up, 0};
    colours[1 * kSpectrumRun + k] = {down, 255, 0};
    colours[2 * kSpectrumRun + k] = {0, 255, up};
    colours[3 * kSpectrumRun + k] = {0, down, 255};
    colours[4 * kSpectrumRun + k] = {up, 0, 255};
    colours[5 * kSpectrumRun + k] = {255, 0, down};
  }
  return colours;
}

// Defined after kBreath because MakeShortWave reads kBreath during constant evaluation.
constexpr std::array<uint8_t, kShortWaveLength> kShort = MakeShortWave();
constexpr std::array<Rgb, kSpectrumLength> kSpectrum = MakeSpectrum();

}  // namespace

const std::array<uint8_t, kBreathLength>& BreathingWave() { return kBreath; }
const std::array<uint8_t, kShortWaveLength>& ShortWave() { return kShort; }
const std::array<Rgb, kSpectrumLength>& Spectrum() { return kSpectrum; }

}  // namespace zodez::lighting
