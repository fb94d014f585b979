/*
 * Builds, for a device kind and a mode number, which lighting panel groups are enabled, shown or
 * left alone, which direction labels to use and whether the sync button is wanted. ModeLayoutFor
 * picks the keyboard table, the mouse table or the table shared by pad and headset. Each table
 * starts from a base for its kind, then lets the mode's case set enabled states, mostly through a
 * Row of six groups that Take copies. Any other kind gets a layout with known false, which the
 * panel treats as nothing to change.
 */
#include "panels/light_mode_layout.h"

namespace zodez {
namespace {

// These enable or disable a group but leave its visibility, so a Row only ever changes enabled
// states.
constexpr GroupLook kOn{Tri::On, Tri::Leave};
constexpr GroupLook kOff{Tri::Off, Tri::Leave};

void Show(GroupLook& g, bool shown) { g.visible = shown ? Tri::On : Tri::Off; }

// One row of enabled states: effect, multicolour, colour, palette, bright, speed.
struct Row {
  GroupLook effect, multi, colour, palette, bright, speed;
};

// The first four groups are copied whole, which with kOn and kOff changes only their enabled
// state; for bright and speed only enabled is copied.
void Take(LightModeLayout& l, const Row& r) {
  l.effect = r.effect;
  l.multi = r.multi;
  l.colour = r.colour;
  l.palette = r.palette;
  // Visibility set before the row stays.
  l.bright.enabled = r.bright.enabled;
  l.speed.enabled = r.speed.enabled;
}

LightModeLayout Mouse(int mode) {
  LightModeLayout l;
  l.known = true;
  l.syncButton = true;  // the mouse offers it in every mode
  // The direction group is disabled and hidden in every mouse mode, and the custom group is never
  // touched.
  l.dir = {Tri::Off, Tri::Off};
  Show(l.onOff, false);
  Show(l.bright, true);
  // Speed is hidden except in mode 6, and mode 7 hides brightness.
  Show(l.speed, false);
  switch (mode) {
    case 0: case 1: case 2: case 5: Take(l, {kOn, kOff, kOff, kOff, kOn, kOn}); break;
    case 3: Take(l, {kOn, kOn, kOn, kOn, kOn, kOn}); break;
    // Mode 4 enables effect, palette and brightness, and disables multicolour, colour and speed.
    case 4: Take(l, {kOn, kOff, kOff, kOn, kOn, kOff}); break;
    case 6:
      Take(l, {kOn, kOff, kOff, kOff, kOn, kOn});
      Show(l.speed, true);
      break;
    case 7:
      Take(l, {kOn, kOff, kOff, kOff, kOff, kOff});
      Show(l.bright, false);
      break;
    case 8: Take(l, {kOff, kOn, kOn, kOn, kOn, kOn}); break;
    default: Take(l, {kOn, kOff, kOff, kOff, kOff, kOff}); break;
  }
  return l;
}

LightModeLayout Keyboard(int mode) {
  LightModeLayout l;
  l.known = true;
  // Default direction labels; modes 5, 7 and 8 replace them.
  l.rightText = "light_set_left_to_right_text";
  l.leftText = "light_set_right_to_left_text";
  Show(l.onOff, false);
  Show(l.custom, false);
  Show(l.dir, false);
  Show(l.speed, true);
  Show(l.bright, true);
  l.effect = kOn;
  // Keyboard modes never enable multicolour, colour or palette; only the sliders and the shown
  // groups vary.
  l.multi = l.colour = l.palette = kOff;
  const auto levels = [&l](bool bright, bool speed) {
    l.bright.enabled = bright ? Tri::On : Tri::Off;
    l.speed.enabled = speed ? Tri::On : Tri::Off;
  };
  switch (mode) {
    case 0: levels(true, false); Show(l.speed, false); l.syncButton = true; break;
    case 1: levels(true, true); l.syncButton = true; break;
    case 2: levels(true, false); Show(l.speed, false); break;
    case 3: case 4: levels(true, true); Show(l.dir, true); break;
    case 5:
      levels(true, true);
      Show(l.dir, true);
      l.rightText = "light_set_up_to_down_text";
      l.leftText = "light_set_down_to_up_text";
      break;
    case 7:
      levels(true, true);
      Show(l.dir, true);
      l.rightText = "light_set_anti_clock_text";
      l.leftText = "light_set_clockwise_text";
      break;
    case 8:
      levels(true, true);
      Show(l.dir, true);
      l.rightText = "light_set_inside_to_outside_text";
      l.leftText = "light_set_outside_to_inside_text";
      break;
    case 9: case 14: case 17: levels(true, true); Show(l.dir, false); break;
    case 6: case 10: case 11: case 12: case 13: case 15: case 16: case 18: case 19: levels(true, true); break;
    case 20:
      levels(true, false);
      Show(l.onOff, true);
      Show(l.custom, true);
      Show(l.speed, false);
      break;
    case 21:
      levels(false, false);
      Show(l.bright, false);
      Show(l.speed, false);
      l.syncButton = true;
      break;
    // Unlisted modes disable both sliders but leave them shown.
    default: levels(false, false); break;
  }
  return l;
}

// The pad and the headset share their mode numbers.
LightModeLayout Hub(int mode) {
  LightModeLayout l;
  l.known = true;
  // Direction stays enabled only in mode 0. No Hub case sets visibility, so every group stays
  // shown or hidden as before.
  l.dir.enabled = Tri::On;
  switch (mode) {
    case 0: Take(l, {kOn, kOn, kOn, kOn, kOn, kOn}); break;
    case 1: Take(l, {kOn, kOff, kOff, kOff, kOn, kOn}); l.syncButton = true; break;
    case 2: case 4: Take(l, {kOn, kOn, kOn, kOn, kOn, kOn}); l.syncButton = true; break;
    case 3: Take(l, {kOn, kOff, kOn, kOn, kOn, kOff}); l.syncButton = true; break;
    case 8: Take(l, {kOn, kOff, kOff, kOff, kOff, kOff}); l.syncButton = true; break;
    default: Take(l, {kOn, kOff, kOff, kOff, kOff, kOff}); break;
  }
  if (mode != 0) l.dir.enabled = Tri::Off;
  return l;
}

}  // namespace

LightModeLayout ModeLayoutFor(int kind, int mode) {
  switch (kind) {
    case kLightPanelKeyboard: return Keyboard(mode);
    case kLightPanelMouse: return Mouse(mode);
    case kLightPanelPad:
    case kLightPanelHeadset: return Hub(mode);
    // known stays false, so the panel changes nothing.
    default: return {};
  }
}

}  // namespace zodez
