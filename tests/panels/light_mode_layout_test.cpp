// The lighting panel's mode tables, per device kind.

#include <gtest/gtest.h>

#include "panels/light_mode_layout.h"

namespace zodez {
namespace {

TEST(LightModeLayout, SyncButtonByKindAndMode) {
  struct Case {
    int kind;
    std::vector<int> offering;  // modes that offer the sync button (0-22 looked at)
  };
  const Case cases[] = {
      {kLightPanelMouse, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
      {kLightPanelKeyboard, {0, 1, 21}},
      {kLightPanelPad, {1, 2, 3, 4, 8}},
      {kLightPanelHeadset, {1, 2, 3, 4, 8}},
  };
  for (const Case& c : cases) {
    for (int mode = 0; mode <= 22; ++mode) {
      const bool offered = std::find(c.offering.begin(), c.offering.end(), mode) != c.offering.end();
      EXPECT_EQ(ModeLayoutFor(c.kind, mode).syncButton, offered) << "kind " << c.kind << " mode " << mode;
    }
  }
}

TEST(LightModeLayout, GroupsOfTheModes) {
  const GroupLook on{Tri::On, Tri::Leave}, off{Tri::Off, Tri::Leave};
  struct Case {
    int kind, mode;
    GroupLook LightModeLayout::*group;
    GroupLook want;
  };
  const Case cases[] = {
      {kLightPanelMouse, 7, &LightModeLayout::bright, {Tri::Off, Tri::Off}},
      {kLightPanelMouse, 6, &LightModeLayout::speed, {Tri::On, Tri::On}},
      {kLightPanelMouse, 5, &LightModeLayout::speed, {Tri::On, Tri::Off}},
      {kLightPanelMouse, 8, &LightModeLayout::effect, off},
      {kLightPanelMouse, 4, &LightModeLayout::palette, on},
      {kLightPanelMouse, 4, &LightModeLayout::colour, off},
      {kLightPanelMouse, 3, &LightModeLayout::multi, on},
      {kLightPanelKeyboard, 20, &LightModeLayout::custom, {Tri::Leave, Tri::On}},
      {kLightPanelKeyboard, 3, &LightModeLayout::dir, {Tri::Leave, Tri::On}},
      {kLightPanelKeyboard, 21, &LightModeLayout::bright, {Tri::Off, Tri::Off}},
      {kLightPanelPad, 0, &LightModeLayout::dir, {Tri::On, Tri::Leave}},
      {kLightPanelPad, 3, &LightModeLayout::speed, off},
      {kLightPanelPad, 3, &LightModeLayout::multi, off},
      {kLightPanelHeadset, 4, &LightModeLayout::dir, off},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModeLayoutFor(c.kind, c.mode).*c.group, c.want) << "kind " << c.kind << " mode " << c.mode;
  }
  EXPECT_STREQ(ModeLayoutFor(kLightPanelKeyboard, 7).leftText, "light_set_clockwise_text");
  EXPECT_FALSE(ModeLayoutFor(5, 0).known);  // a kind without a table changes nothing
}

}  // namespace
}  // namespace zodez
