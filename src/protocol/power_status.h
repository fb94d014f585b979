#pragma once
// What the power panel shows for a device's status block: the charge level
// as text and progress, the state picture, the wireless mark (mouse) and the
// attached phone (mouse pad). The panel control applies the result to its
// named controls; this part needs no window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zodez {

// The status block as the panel reads it.
struct PowerStatusBlock {
  static constexpr size_t kMaxBytes = 64;
  static constexpr size_t kLevelAt = 0;     // percent
  static constexpr size_t kStateAt = 1;     // 0 on battery, 1 charging, 2 full
  static constexpr size_t kWirelessAt = 3;  // non-zero: connected wirelessly
  static constexpr size_t kPhoneAt = 5;     // phone type (mouse pad only)
};

enum class ChargeState : uint8_t { OnBattery = 0, Charging = 1, Full = 2 };

struct PowerView {
  int level = 0;                // 0-100
  std::string levelText;        // "57%"
  int progressValue = 0;        // the bar shows what is used: 100 - level
  // Shown or hidden on mouse pages only; other pages leave the mark alone.
  std::optional<bool> wirelessMarkVisible;
  // Unknown states change neither the bar nor the picture.
  std::optional<bool> progressVisible;
  std::optional<std::string> statusPicture;  // an image description
  // Mouse pad pages only: the "device_phone_type" tooltip key and picture.
  std::optional<std::string> phoneTooltip;
  std::optional<std::string> phonePicture;
};

// Bytes past the end of a short block count as 0; at most 64 are read.
PowerView DescribePowerStatus(std::span<const uint8_t> block, uint16_t deviceType);

}  // namespace zodez
