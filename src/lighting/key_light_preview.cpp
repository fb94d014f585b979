/*
 * Forwards each page operation to the shared effect-step functions on the page's PreviewState. Key
 * indexes are checked first so that none reaches past the 126 brightness bytes.
 */
#include "lighting/key_light_preview.h"

namespace zodez::lighting {
namespace {

// Negative keys and keys 126 and up fail here, so DimKey and BrightenKey do nothing for them.
bool IsKey(int key) { return key >= 0 && static_cast<std::size_t>(key) < kKeyBrightnessCount; }

}  // namespace

void KeyLightPreview::DimKey(int key, bool fast) {
  if (!IsKey(key)) return;
  uint8_t& value = state_.keyBrightness[static_cast<std::size_t>(key)];
  value = DimKeyLight(value, fast);
}

void KeyLightPreview::BrightenKey(int key, bool fast) {
  if (!IsKey(key)) return;
  uint8_t& value = state_.keyBrightness[static_cast<std::size_t>(key)];
  value = BrightenKeyLight(value, fast);
}

void KeyLightPreview::LightPressedKeys() { lighting::LightPressedKeys(state_); }

void KeyLightPreview::RotatePressMap(int direction) {
  // The whole 23-place map always turns; direction 0 passes up = false.
  lighting::RotatePressMap(state_, kPressMapSize, direction != 0);
}

void KeyLightPreview::Clear() {
  // Position, colour index and blink timing are left as they are.
  state_.keyBrightness.fill(0);
  state_.pressMap.fill(0);
}

}  // namespace zodez::lighting
