// The headset's light frame: values capped at 247, report order and byte
// positions. Expected reports are written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "lighting/hub_light_frame.h"

namespace zodez::lighting {
namespace {

// Checks BuildHubLightFrame against values and reports written out by hand. Each of the twelve
// reports has 0xFF, a target byte of 0x22 or 0x44, a colour byte from 0xAA to 0xAF, a zero, and
// then seven light values from byte 4. 0xAA to 0xAC carry red, green and blue for the low lights,
// and 0xAD to 0xAF carry them for the high lights.
TEST(HubLightFrame, ValuesAreScaledByStrengthAndCapped) {
  struct Case {
    LightEntry entry;
    uint8_t red, green, blue;
  };
  // Worked values: 255 at strength 255 gives 255 * 255 / 256 = 254, capped to 247. Strength 128
  // gives 127, and 248 gives 247.
  const Case cases[] = {
      {{255, 255, 255, 255}, 247, 247, 247},
      {{255, 0, 0, 128}, 127, 0, 0},
      {{100, 200, 248, 255}, 99, 199, 247},
      {{255, 255, 255, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::array<LightEntry, 13> entries{};
    entries.fill(c.entry);
    const HubLightFrame frame = BuildHubLightFrame(entries);
    for (const HubLightReport& r : frame) {
      // 0xAA and 0xAD give 0 (red), 0xAB and 0xAE give 1 (green), and 0xAC and 0xAF give 2 (blue).
      const int colour = (r[2] - 0xAA) % 3;  // red, green, blue
      const uint8_t expected = colour == 0 ? c.red : colour == 1 ? c.green : c.blue;
      for (std::size_t i = 4; i <= 10; ++i) EXPECT_EQ(r[i], expected) << std::hex << int(r[2]) << " byte " << i;
    }
  }
}

TEST(HubLightFrame, ReportOrderAndBytePositions) {
  // Light i: red 11 + i, green 31 + i, blue 51 + i at full strength, which
  // sends each value less one (x * 255 / 256).
  std::array<LightEntry, 13> entries{};
  for (uint8_t i = 0; i < 13; ++i)
    entries[i] = {static_cast<uint8_t>(11 + i), static_cast<uint8_t>(31 + i), static_cast<uint8_t>(51 + i), 255};
  const HubLightFrame frame = BuildHubLightFrame(entries);

  // For each colour, the low report comes before the high one, and target 0x22 comes before 0x44.
  const std::array<std::pair<uint8_t, uint8_t>, 12> order = {{{0xAA, 0x22},
                                                              {0xAD, 0x22},
                                                              {0xAA, 0x44},
                                                              {0xAD, 0x44},
                                                              {0xAB, 0x22},
                                                              {0xAE, 0x22},
                                                              {0xAB, 0x44},
                                                              {0xAE, 0x44},
                                                              {0xAC, 0x22},
                                                              {0xAF, 0x22},
                                                              {0xAC, 0x44},
                                                              {0xAF, 0x44}}};
  for (std::size_t n = 0; n < 12; ++n) {
    EXPECT_EQ(frame[n][0], 0xFF) << n;
    EXPECT_EQ(frame[n][2], order[n].first) << n;
    EXPECT_EQ(frame[n][1], order[n].second) << n;
    EXPECT_EQ(frame[n][3], 0) << n;
  }
  // Lights 0 to 6 red: 11 to 17, each sent one less.
  const HubLightReport redLow = {0xFF, 0x22, 0xAA, 0, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0};
  // The high half carries lights 7 to 12 in bytes 4 to 9 and light 6 again in byte 10.
  const HubLightReport redHigh = {0xFF, 0x22, 0xAD, 0, 17, 18, 19, 20, 21, 22, 16, 0, 0, 0, 0, 0, 0};
  const HubLightReport blueHighB = {0xFF, 0x44, 0xAF, 0, 57, 58, 59, 60, 61, 62, 56, 0, 0, 0, 0, 0, 0};
  const HubLightReport greenLowB = {0xFF, 0x44, 0xAB, 0, 30, 31, 32, 33, 34, 35, 36, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(frame[0], redLow);
  EXPECT_EQ(frame[1], redHigh);
  EXPECT_EQ(frame[6], greenLowB);
  EXPECT_EQ(frame[11], blueHighB);
}

TEST(HubLightFrame, MissingLightsAreDark) {
  const std::array<LightEntry, 3> few = {{{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
  const HubLightFrame frame = BuildHubLightFrame(few);
  // Light 2 is lit, light 3 is absent and sends 0.
  EXPECT_EQ(frame[0][6], 247);
  EXPECT_EQ(frame[0][7], 0);
  // Byte 4 of the high red report is light 7, which is absent.
  EXPECT_EQ(frame[1][4], 0);
}

}  // namespace
}  // namespace zodez::lighting
