/*
 * Builds the headset's twelve fixed reports from up to 13 light entries. It first fills a capped
 * value table per colour and light, then writes one report per colour, target and half, in the
 * order the header gives. HubFrameReports copies the reports into byte vectors for the light
 * stream.
 */
#include "lighting/hub_light_frame.h"

namespace zodez::lighting {

using namespace hub_report;

HubLightFrame BuildHubLightFrame(std::span<const LightEntry> entries) {
  // values[colour][light]
  std::array<std::array<uint8_t, kHubLightCount>, 3> values{};
  // Entries past the 13th are ignored; lights with no entry keep 0, so a short span sends those
  // lights dark.
  for (std::size_t i = 0; i < kHubLightCount && i < entries.size(); ++i) {
    const LightEntry& e = entries[i];
    values[0][i] = HubLightValue(e.red, e.strength);
    values[1][i] = HubLightValue(e.green, e.strength);
    values[2][i] = HubLightValue(e.blue, e.strength);
  }
  HubLightFrame frame{};
  std::size_t n = 0;
  for (int colour = 0; colour < 3; ++colour) {
    for (uint8_t target : {kTargetA, kTargetB}) {
      for (bool high : {false, true}) {
        HubLightReport& r = frame[n++];
        r[0] = kHubReportId;
        r[kTargetAt] = target;
        r[kCommandAt] = static_cast<uint8_t>((high ? kRedHigh : kRedLow) + colour);
        // Example: green, high half gives command 0xAD + 1 = 0xAE, with lights 7-12 in bytes 4-9;
        // byte 3 and bytes 11-16 stay zero in every report.
        const std::size_t first = high ? kLowHalf : 0;
        const std::size_t count = high ? kHighHalf : kLowHalf;
        for (std::size_t i = 0; i < count; ++i) r[kValuesAt + i] = values[colour][first + i];
        // The reused buffer of the high half still holds light 6 in byte 10.
        if (high) r[kValuesAt + kHighHalf] = values[colour][kLowHalf - 1];
      }
    }
  }
  return frame;
}

std::vector<std::vector<uint8_t>> HubFrameReports(const HubLightFrame& frame) {
  std::vector<std::vector<uint8_t>> reports;
  reports.reserve(frame.size());
  // The order is kept, so the stream sends the reports in the order they were built.
  for (const HubLightReport& r : frame) reports.emplace_back(r.begin(), r.end());
  return reports;
}

}  // namespace zodez::lighting
