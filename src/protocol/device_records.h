#pragma once
// Plain records that the device protocols exchange with the profile layer.
// They are the in-memory forms of profile values; the profile documents
// convert JSON to and from them, the protocols convert them to device bytes.

#include <array>
#include <cstdint>

namespace zodez {

// The 11-byte lighting state of a page: mode, brightness, speed, effect
// variant ("Fx"), multicolour flag, colour and three spare bytes.
struct LightSettings {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t effect = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  std::array<uint8_t, 3> spare{};

  friend bool operator==(const LightSettings&, const LightSettings&) = default;
};

// One DPI stage, nine bytes on the device: enable flag, XY flag, X and Y
// resolution index (resolution = (index + 1) x 100 DPI), indicator colour.
struct DpiStage {
  uint8_t enabled = 0;
  uint8_t xyFlag = 0;
  uint16_t dpiX = 0;
  uint16_t dpiY = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(const DpiStage&, const DpiStage&) = default;
};

constexpr int kDpiStageCount = 6;
constexpr uint16_t kMaxDpiIndex = 159;  // 16000 DPI

constexpr int DpiOfIndex(uint16_t index) { return (index + 1) * 100; }

}  // namespace zodez
