#pragma once
// The page operations on a preview's key lights, as reactive lighting and
// key notifications call them: one brightness step of a key, the pressed
// keys lit, the press map turned, everything cleared. A view on the page's
// PreviewState; key indexes outside the brightness list are ignored.

#include "lighting/effect_steps.h"

namespace zodez::lighting {

class KeyLightPreview {
 public:
  explicit KeyLightPreview(PreviewState& state) : state_(state) {}

  void DimKey(int key, bool fast);
  void BrightenKey(int key, bool fast);
  // Keys 0-8 marked in the press map go to full brightness.
  void LightPressedKeys();
  // Direction 0 moves every place one down and the first to the end; any
  // other direction the reverse.
  void RotatePressMap(int direction);
  // Every key dark and the press map empty.
  void Clear();

 private:
  PreviewState& state_;
};

}  // namespace zodez::lighting
