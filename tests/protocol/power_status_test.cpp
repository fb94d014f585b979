/*
 * Feeds raw status blocks to DescribePowerStatus and compares each field of the resulting
 * PowerView with a hand-written expectation. The first table varies the level, state byte, byte 3
 * and device kind. The second varies only the mouse pad's phone byte.
 */
#include "protocol/power_status.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/device_tables.h"

namespace zodez {
namespace {

// The level byte is clamped to 100, and the progress value is what remains of 100: 57 gives 43, 0
// gives 100, 200 gives 0. Charging with byte 3 set gives the wuxian picture and hides the bar, for
// a headset too, but only the mouse gets a wireless mark.
TEST(PowerStatus, LevelsStatesAndWirelessMark) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    uint16_t deviceType;
    int progress;
    const char* text;
    std::optional<bool> mark;
    std::optional<bool> bar;
    // std::nullopt expects the view to leave that field unset, as state 7 does for the bar and the
    // picture.
    std::optional<std::string> picture;
  } cases[] = {
      {"wired mouse on battery", {57, 0, 0, 0}, kDeviceMouse, 43, "57%", false, true, "file='power/powered.png'"},
      {"wireless mouse charging", {80, 1, 0, 1}, kDeviceMouse, 20, "80%", true, false,
       "file='power/wuxian_powering.png'"},
      {"wired mouse charging", {80, 1, 0, 0}, kDeviceMouse, 20, "80%", false, true, "file='power/powering.png'"},
      {"full", {100, 2, 0, 1}, kDeviceMouse, 0, "100%", true, true, "file='power/power.png'"},
      {"empty", {0, 0}, kDeviceMouse, 100, "0%", false, true, "file='power/powered.png'"},
      {"unknown state changes nothing", {30, 7, 0, 1}, kDeviceMouse, 70, "30%", true, std::nullopt, std::nullopt},
      {"short block reads 0 past its end", {57, 1, 9}, kDeviceMouse, 43, "57%", false, true,
       "file='power/powering.png'"},
      {"no bytes at all", {}, kDeviceMouse, 100, "0%", false, true, "file='power/powered.png'"},
      {"a level above 100 is shown as full", {200, 0}, kDeviceMouse, 0, "100%", false, true,
       "file='power/powered.png'"},
      {"other kinds leave the mark alone", {57, 1, 0, 1}, kDeviceHeadset, 43, "57%", std::nullopt, false,
       "file='power/wuxian_powering.png'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PowerView view = DescribePowerStatus(c.block, c.deviceType);
    EXPECT_EQ(view.progressValue, c.progress);
    EXPECT_EQ(view.levelText, c.text);
    EXPECT_EQ(view.wirelessMarkVisible, c.mark);
    EXPECT_EQ(view.progressVisible, c.bar);
    EXPECT_EQ(view.statusPicture, c.picture);
    EXPECT_FALSE(view.phoneTooltip);  // phones belong to the mouse pad
  }
}

TEST(PowerStatus, MousePadShowsThePhone) {
  struct Case {
    uint8_t code;
    const char* tooltip;
  } cases[] = {{0, "Phone_type_no_device"}, {1, "Phone_type_iphone"}, {2, "Phone_type_samsung"},
               {3, "Phone_type_other"},     {4, "Phone_type_no_device"}, {255, "Phone_type_no_device"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    // The phone code sits in byte 5. Codes 4 and 255 fall back to the no-device tooltip, and the
    // picture name is the tooltip plus .png.
    const PowerView view = DescribePowerStatus(std::vector<uint8_t>{50, 0, 0, 0, 0, c.code}, kDeviceMousePad);
    EXPECT_EQ(view.phoneTooltip, c.tooltip);
    EXPECT_EQ(view.phonePicture, "file='power/" + std::string(c.tooltip) + ".png'");
    EXPECT_EQ(view.wirelessMarkVisible, std::nullopt);
  }
}

}  // namespace
}  // namespace zodez
