#pragma once
// Which groups of the lighting panel a mode uses, per device kind. Each
// kind has its own mode numbers, so each has its own table; the panel
// applies the row of the selected mode on every mode change. A group left
// at Leave keeps whatever the previous mode made of it.

#include <cstdint>

namespace zodez {

enum class Tri : uint8_t { Leave, On, Off };

struct GroupLook {
  Tri enabled = Tri::Leave;
  Tri visible = Tri::Leave;
  friend bool operator==(const GroupLook&, const GroupLook&) = default;
};

struct LightModeLayout {
  bool known = false;  // false: the kind has no table and nothing changes
  GroupLook effect;    // "lighteffect_layout"
  GroupLook multi;     // "deng_7color_check"
  GroupLook colour;    // "deng_color_layout"
  GroupLook palette;   // "colorpallet_layout"
  GroupLook bright;    // "deng_light_layout"
  GroupLook speed;     // "deng_speed_layout"
  GroupLook dir;       // "deng_fx_layout"
  GroupLook onOff;     // "deng_on_or_off"
  GroupLook custom;    // "lightcustom_layout"
  bool syncButton = false;  // "deng_same_mode" wanted (shown only when sync is possible)
  // Text keys of the two direction options; null leaves their texts.
  const char* rightText = nullptr;  // "deng_FXR_check"
  const char* leftText = nullptr;   // "deng_FXL_check"
};

// Device kinds as the panel knows them.
inline constexpr int kLightPanelKeyboard = 1;
inline constexpr int kLightPanelMouse = 2;
inline constexpr int kLightPanelPad = 3;
inline constexpr int kLightPanelHeadset = 7;

LightModeLayout ModeLayoutFor(int kind, int mode);

}  // namespace zodez
