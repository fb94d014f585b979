/*
 * Checks the page rules against copies of the built-in slot and device-kind tables: bounded slot
 * lookup, resolving a kind row to its slot and to the row the page is configured from, hot-spot
 * name parsing, tab choice per function state, and banded key-light steps with the preview that
 * uses them. Tests edit only their own copies, so no test depends on another's changes. The
 * expected pairs and step values are written out by hand.
 */
#include "protocol/page_rules.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <numeric>
#include <string>
#include <vector>

#include "device/device_tables.h"

namespace zodez {
namespace {

// Copies rather than views, so a test can rewrite slots or kind rows without touching the shared
// tables.
std::vector<DeviceSlot> BuiltInSlots() { return {InterfaceSlotTable().begin(), InterfaceSlotTable().end()}; }
std::vector<DeviceKindEntry> BuiltInKinds() { return {DeviceKindTable().begin(), DeviceKindTable().end()}; }

// Out-of-range indices, including an empty list, give null; in range, the result points into the
// caller's own vector, hence the comparison with &slots[2].
TEST(PageSlots, SlotAtNeverIndexesOutsideTheList) {
  const std::vector<DeviceSlot> slots = BuiltInSlots();
  EXPECT_EQ(SlotAt(slots, -1), nullptr);
  EXPECT_EQ(SlotAt(slots, int(slots.size())), nullptr);
  EXPECT_EQ(SlotAt({}, 0), nullptr);
  EXPECT_EQ(SlotAt(slots, 2), &slots[2]);
}

// A PageSlot pairs the slot index with the kind row the page is configured from; rows 1 and 4
// share a key, so both resolve to slot 0 configured from row 1.
TEST(PageSlots, EachKindRowFindsItsSlot) {
  const std::vector<DeviceSlot> slots = BuiltInSlots();
  const std::vector<DeviceKindEntry> kinds = BuiltInKinds();
  struct Case {
    size_t row;
    std::optional<PageSlot> expected;
  } cases[] = {
      {0, PageSlot{2, 0}},  // mouse
      {1, PageSlot{0, 1}},  // keyboard
      {2, PageSlot{4, 2}},  // mouse pad
      {3, PageSlot{6, 3}},  // headset
      {4, PageSlot{0, 1}},  // the second keyboard row has the first one's key
      {5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(ResolvePageSlot(slots, kinds, c.row), c.expected);
  }
}

TEST(PageSlots, ARowWithoutASlotGetsNoPage) {
  // Keyboard slots given IDs while the kind rows still say 0: no slot has the
  // row's key, and the -1 of that lookup must not index the slot list.
  std::vector<DeviceSlot> slots = BuiltInSlots();
  for (DeviceSlot& slot : slots) {
    if (slot.deviceType == kDeviceKeyboard) {
      slot.vendorId = 0x320F;
      slot.productId = 0x5088;
    }
  }
  // An empty slot list gives no page for any row, even the first.
  EXPECT_EQ(ResolvePageSlot(slots, BuiltInKinds(), 1), std::nullopt);
  EXPECT_EQ(ResolvePageSlot({}, BuiltInKinds(), 0), std::nullopt);
}

TEST(PageSlots, ReceiverMouseIsLookedUpAsAMouse) {
  std::vector<DeviceSlot> slots = BuiltInSlots();
  std::vector<DeviceKindEntry> kinds = BuiltInKinds();
  slots[2].deviceType = kDeviceWirelessMouse;
  // A row for the receiver mouse finds its slot, and the page is configured
  // from the mouse row.
  kinds[3] = {L"", L"", L"", L"receiver", 9, 0x320F, 0x221F, kDeviceWirelessMouse, kRoleCommand};
  // Row 3 finds the receiver-mouse slot 2, but the page is configured from row 0, the plain mouse
  // row.
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), (PageSlot{2, 0}));

  // Paired: the partner slot's vendor and product choose the kind row.
  slots[2].paired = 1;
  slots[2].partnerSlot = 4;  // 0x0C45:0x6627
  // Once paired, the partner slot's IDs pick the kind row; none carries 0x0C45:0x6627 until row 4
  // is rewritten, after which the pair is {2, 4}.
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), std::nullopt);
  kinds[4] = {L"", L"", L"", L"paired", 8, 0x0C45, 0x6627, kDeviceMouse, kRoleCommand};
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), (PageSlot{2, 4}));
  slots[2].partnerSlot = 40;  // out of range: no page rather than a wild read
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), std::nullopt);
}

// The limits 11 and 6 are exclusive: an index must be below the count for its kind, made only of
// digits, and must not overflow.
TEST(HotSpots, NamesAreSplitAtTheLastUnderscore) {
  struct Case {
    const wchar_t* name;
    std::optional<HotSpot> expected;
  } cases[] = {
      {L"key_0", HotSpot{HotSpot::Kind::Key, 0}},
      {L"key_10", HotSpot{HotSpot::Kind::Key, 10}},
      {L"key_11", std::nullopt},  // 11 keys: 0-10
      {L"key_12", std::nullopt},
      {L"light_5", HotSpot{HotSpot::Kind::Light, 5}},
      {L"light_6", std::nullopt},
      {L"key_", std::nullopt},
      {L"key_x", std::nullopt},
      {L"key_1x", std::nullopt},
      {L"key_-1", std::nullopt},
      {L"key_99999999999", std::nullopt},
      {L"light_0_", std::nullopt},  // the mouse's logo light is its own scan's business
      {L"logo", std::nullopt},
      {L"dpi_1", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
    EXPECT_EQ(ParseHotSpotName(c.name, 11, 6), c.expected);
  }
}

// An empty second field marks states with one tab level; unknown states (0, 8, -1) fall back to
// {0, 0}.
TEST(FunctionTabs, StatesSelectTheirTabs) {
  struct Case {
    int state;
    FunctionTabs tabs;
  } cases[] = {
      {kFunctionLighting, {0, 0}},     {kFunctionKeys, {0, 1}},
      {kFunctionMacros, {1, {}}},      {kFunctionSystem, {0, 2}},
      {kFunctionPointer, {2, {}}},     {kFunctionHeadsetVoice, {0, 1}},
      {kFunctionVoiceChanger, {1, {}}}, {0, {0, 0}},
      {8, {0, 0}},                     {-1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(FunctionTabsFor(c.state), c.tabs);
  }
}

// Each band has its own step: at 64, slow dimming goes to 34 and slow brightening to 94, a step of
// 30, while fast brightening reaches only 69. Results clamp to 0 and 255.
TEST(KeyLights, DimAndBrightenStepByBand) {
  struct Case {
    uint8_t value;
    uint8_t dim, dimFast, brighten, brightenFast;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 0, 5, 2},        {3, 0, 2, 7, 4},       {8, 4, 7, 12, 9},
      {9, 5, 8, 13, 11},      {16, 12, 15, 20, 18},  {17, 9, 9, 25, 20},
      {31, 23, 23, 39, 34},   {32, 22, 22, 42, 36},  {63, 53, 53, 73, 67},
      {64, 34, 34, 94, 69},   {127, 97, 97, 157, 132},
      {128, 88, 88, 168, 134}, {200, 160, 160, 240, 206},
      {215, 175, 175, 255, 221}, {216, 176, 176, 255, 222},  // slow steps saturate
      {250, 210, 210, 255, 255}, {255, 215, 215, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    EXPECT_EQ(DimKeyLight(c.value, false), c.dim);
    EXPECT_EQ(DimKeyLight(c.value, true), c.dimFast);
    EXPECT_EQ(BrightenKeyLight(c.value, false), c.brighten);
    EXPECT_EQ(BrightenKeyLight(c.value, true), c.brightenFast);
  }
}

// At 255 slow brightening stays 255, so the strict check compares against 254 there.
TEST(KeyLights, SlowBrighteningNeverGoesDarker) {
  for (int v = 1; v < 256; ++v) {
    EXPECT_GT(BrightenKeyLight(uint8_t(v), false), v == 255 ? 254 : v) << v;
    EXPECT_GE(BrightenKeyLight(uint8_t(v), true), v) << v;
  }
}

TEST(KeyLights, PreviewOperations) {
  KeyLightPreview preview;
  std::iota(preview.pressMap.begin(), preview.pressMap.end(), uint8_t{0});  // 0, 1, ... 22

  preview.LightPressedKeys();  // key 0 is not pressed; keys 1-8 are; 9+ are not looked at
  EXPECT_EQ(preview.brightness[0], 0);
  for (size_t k = 1; k < 9; ++k) EXPECT_EQ(preview.brightness[k], 255) << k;
  EXPECT_EQ(preview.brightness[9], 0);

  // Argument 0 rotates the map left by one, 1 right by one: 0..22 becomes 1..22,0, and two right
  // turns leave 22,0,1,...
  preview.RotatePressMap(0);
  EXPECT_EQ(preview.pressMap.front(), 1);
  EXPECT_EQ(preview.pressMap.back(), 0);
  preview.RotatePressMap(1);
  preview.RotatePressMap(1);
  EXPECT_EQ(preview.pressMap.front(), 22);
  EXPECT_EQ(preview.pressMap[1], 0);

  // Slow brightening from 250 saturates at 255; slow dimming from 255 then drops a 40 step to 215.
  preview.brightness[125] = 250;
  preview.BrightenKey(125, false);
  EXPECT_EQ(preview.brightness[125], 255);
  preview.DimKey(125, false);
  EXPECT_EQ(preview.brightness[125], 215);
  const KeyLightPreview before = preview;
  preview.BrightenKey(126, true);  // outside the LEDs: nothing happens
  // -1 lies below the LEDs as 126 lies above, so neither call changes brightness.
  preview.DimKey(-1, true);
  EXPECT_EQ(preview.brightness, before.brightness);

  // Clear resets both arrays to a default-constructed preview's values.
  preview.Clear();
  EXPECT_EQ(preview.brightness, KeyLightPreview{}.brightness);
  EXPECT_EQ(preview.pressMap, KeyLightPreview{}.pressMap);
}

}  // namespace
}  // namespace zodez
