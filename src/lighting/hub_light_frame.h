#pragma once
// The headset's light frame: its 13 light entries as twelve 17-byte output
// reports (report 0xFF). Each report carries one colour of one half of the
// lights to one of the two targets: commands 0xAA/0xAB/0xAC carry red,
// green, blue of lights 0-6 in bytes 4-10, commands 0xAD/0xAE/0xAF those of
// lights 7-12 in bytes 4-9 (byte 10 repeats the report before it). Values
// are colour x strength / 256, at most 247.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "lighting/effect_steps.h"

namespace zodez::lighting {

inline constexpr std::size_t kHubReportSize = 17;
inline constexpr std::size_t kHubReportCount = 12;
inline constexpr std::size_t kHubLightCount = 13;
inline constexpr uint8_t kHubReportId = 0xFF;
inline constexpr uint8_t kHubValueCap = 247;

namespace hub_report {
inline constexpr std::size_t kTargetAt = 1;
inline constexpr std::size_t kCommandAt = 2;
inline constexpr std::size_t kValuesAt = 4;
inline constexpr std::size_t kLowHalf = 7;   // lights 0-6
inline constexpr std::size_t kHighHalf = 6;  // lights 7-12
inline constexpr uint8_t kTargetA = 0x22;
inline constexpr uint8_t kTargetB = 0x44;
inline constexpr uint8_t kRedLow = 0xAA;   // + colour (0 red, 1 green, 2 blue)
inline constexpr uint8_t kRedHigh = 0xAD;  // + colour
}  // namespace hub_report

using HubLightReport = std::array<uint8_t, kHubReportSize>;
using HubLightFrame = std::array<HubLightReport, kHubReportCount>;

// The value sent for one colour of an entry.
constexpr uint8_t HubLightValue(uint8_t colour, uint8_t strength) {
  const uint8_t v = Scale(colour, strength);
  return v > kHubValueCap ? kHubValueCap : v;
}

// The frame of up to 13 entries (missing entries are dark), in sending
// order: for red, green, blue: (low, A), (high, A), (low, B), (high, B).
HubLightFrame BuildHubLightFrame(std::span<const LightEntry> entries);

// The frame as the byte reports a light stream sends.
std::vector<std::vector<uint8_t>> HubFrameReports(const HubLightFrame& frame);

}  // namespace zodez::lighting
