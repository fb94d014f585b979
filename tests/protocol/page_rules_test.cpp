#include "protocol/page_rules.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "device/device_tables.h"

namespace zodez {
namespace {

std::vector<DeviceSlot> BuiltInSlots() { return {InterfaceSlotTable().begin(), InterfaceSlotTable().end()}; }
std::vector<DeviceKindEntry> BuiltInKinds() { return {DeviceKindTable().begin(), DeviceKindTable().end()}; }

TEST(PageSlots, SlotAtNeverIndexesOutsideTheList) {
  const std::vector<DeviceSlot> slots = BuiltInSlots();
  EXPECT_EQ(SlotAt(slots, -1), nullptr);
  EXPECT_EQ(SlotAt(slots, int(slots.size())), nullptr);
  EXPECT_EQ(SlotAt({}, 0), nullptr);
  EXPECT_EQ(SlotAt(slots, 2), &slots[2]);
}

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
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), (PageSlot{2, 0}));

  // Paired: the partner slot's vendor and product choose the kind row.
  slots[2].paired = 1;
  slots[2].partnerSlot = 4;  // 0x0C45:0x6627
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), std::nullopt);
  kinds[4] = {L"", L"", L"", L"paired", 8, 0x0C45, 0x6627, kDeviceMouse, kRoleCommand};
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), (PageSlot{2, 4}));
  slots[2].partnerSlot = 40;  // out of range: no page rather than a wild read
  EXPECT_EQ(ResolvePageSlot(slots, kinds, 3), std::nullopt);
}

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

}  // namespace
}  // namespace zodez
