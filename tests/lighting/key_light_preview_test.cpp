// The page operations on a preview's key lights, on a page's PreviewState.
#include "lighting/key_light_preview.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zodez::lighting {
namespace {

TEST(KeyLightPreview, Operations) {
  PreviewState state;
  state.position = 7;
  KeyLightPreview preview(state);
  std::iota(state.pressMap.begin(), state.pressMap.end(), uint8_t{0});  // 0, 1, ... 22

  preview.LightPressedKeys();  // key 0 is not pressed; keys 1-8 are; 9+ are not looked at
  EXPECT_EQ(state.keyBrightness[0], 0);
  for (size_t k = 1; k < 9; ++k) EXPECT_EQ(state.keyBrightness[k], 255) << k;
  EXPECT_EQ(state.keyBrightness[9], 0);

  preview.RotatePressMap(0);
  EXPECT_EQ(state.pressMap.front(), 1);
  EXPECT_EQ(state.pressMap.back(), 0);
  preview.RotatePressMap(1);
  preview.RotatePressMap(1);
  EXPECT_EQ(state.pressMap.front(), 22);
  EXPECT_EQ(state.pressMap[1], 0);

  state.keyBrightness[125] = 250;
  preview.BrightenKey(125, false);
  EXPECT_EQ(state.keyBrightness[125], 255);
  preview.DimKey(125, false);
  EXPECT_EQ(state.keyBrightness[125], 215);
  const auto before = state.keyBrightness;
  preview.BrightenKey(126, true);  // outside the lights: nothing happens
  preview.DimKey(-1, true);
  EXPECT_EQ(state.keyBrightness, before);

  preview.Clear();
  EXPECT_EQ(state.keyBrightness, PreviewState{}.keyBrightness);
  EXPECT_EQ(state.pressMap, PreviewState{}.pressMap);
  EXPECT_EQ(state.position, 7);  // the effect's own state is not the key lights'
}

}  // namespace
}  // namespace zodez::lighting
