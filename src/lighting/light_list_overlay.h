#pragma once
// The pad's and headset's per-light list ("LightList" of the profile): after
// every pass each present element draws its own light over the preview, by
// its own mode (0 breathing, 1 static, 2 blink, 3 colour cycle, 4 off),
// brightness, speed, multicolour flag and colour. Each element keeps its own
// state; the page owns one LightListOverlay and resets it whenever it takes
// a new list.

#include <array>
#include <span>
#include <vector>

#include "lighting/effect_steps.h"
#include "profile/basic_profiledata.h"

namespace zodez::lighting {

struct LightListElementState {
  uint8_t breathPhase = 0;
  uint8_t breathColour = 0;
  uint8_t cycleCount = 0;
  uint8_t cycleThreshold = 0;
  uint8_t cycleColour = 0;
  bool blinkOn = false;
  LightTime lastToggle{0};
  LightTime blinkPeriod{0};
  uint8_t blinkColour = 0;
};

struct LightListOverlay {
  std::vector<LightListEntry> list;
  std::vector<LightListElementState> states;
};

// Takes a new list with every element's state at its start.
void ResetLightList(LightListOverlay& overlay, std::vector<LightListEntry> list);
// Whether some element changes from pass to pass (breathing, blink, cycle).
bool LightListAnimated(const LightListOverlay& overlay);
// One pass: element i draws light i (only lights the entries hold).
void DrawLightList(LightListOverlay& overlay, Entries entries, LightTime now);

}  // namespace zodez::lighting
