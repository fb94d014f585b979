/*
 * Turns a raw power status block and a device type into a PowerView for the panel. Every byte is
 * read through ByteAt, so a short block, or any offset past 64, reads as 0. Fields that do not
 * apply to the state or device type stay empty, so the panel leaves those controls as they were.
 */
#include "protocol/power_status.h"

#include <algorithm>
#include <array>

#include "device/device_tables.h"

namespace zodez {
namespace {

uint8_t ByteAt(std::span<const uint8_t> block, size_t at) {
  // The limit is the smaller of the block's size and 64.
  return at < std::min(block.size(), PowerStatusBlock::kMaxBytes) ? block[at] : 0;
}

struct Phone {
  const char* tooltip;
  const char* picture;
};
constexpr std::array<Phone, 4> kPhones = {{
    {"Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
    {"Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
    {"Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
    {"Phone_type_other", "file='power/Phone_type_other.png'"},
}};

}  // namespace

PowerView DescribePowerStatus(std::span<const uint8_t> block, uint16_t deviceType) {
  PowerView view;
  // A level above 100 is a damaged block: it must not turn the bar negative.
  view.level = std::min<int>(ByteAt(block, PowerStatusBlock::kLevelAt), 100);
  view.levelText = std::to_string(view.level) + "%";
  // A level of 57 gives a bar value of 43. A level byte of 200 is capped to 100, which gives 0.
  view.progressValue = 100 - view.level;

  const bool wireless = ByteAt(block, PowerStatusBlock::kWirelessAt) != 0;
  if (deviceType == kDeviceMouse) view.wirelessMarkVisible = wireless;

  switch (ByteAt(block, PowerStatusBlock::kStateAt)) {
    case uint8_t(ChargeState::OnBattery):
      view.progressVisible = true;
      view.statusPicture = "file='power/powered.png'";
      break;
    case uint8_t(ChargeState::Charging):
      // While charging wirelessly, the bar is hidden and the wireless picture is used.
      view.progressVisible = !wireless;
      view.statusPicture = wireless ? "file='power/wuxian_powering.png'" : "file='power/powering.png'";
      break;
    case uint8_t(ChargeState::Full):
      view.progressVisible = true;
      view.statusPicture = "file='power/power.png'";
      break;
    default:
      break;
  }

  if (deviceType == kDeviceMousePad) {
    const uint8_t phone = ByteAt(block, PowerStatusBlock::kPhoneAt);
    // A phone type beyond the four entries shows entry 0, the no-device picture.
    const Phone& shown = phone < kPhones.size() ? kPhones[phone] : kPhones[0];
    view.phoneTooltip = shown.tooltip;
    view.phonePicture = shown.picture;
  }
  return view;
}

}  // namespace zodez
