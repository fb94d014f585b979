#pragma once
// Rules of the device page base that need no window: which slot and kind
// row a page is built for, how hot-spot buttons are recognised by name, which
// tabs a function state selects.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "device/device_tables.h"

namespace zodez {

// The slot at `index`, or null for -1 and any index outside the list.
const DeviceSlot* SlotAt(std::span<const DeviceSlot> slots, int index);

// The slot a device kind row's page is created for, and the kind row that
// then configures it.
struct PageSlot {
  int slot = -1;  // index into the slot list
  int kind = -1;  // row of the device kind table (and the page layout table)
  friend bool operator==(const PageSlot&, const PageSlot&) = default;
};
// The row's slot is the first with its vendor, product, type and role; the
// kind row is found again from that slot (a receiver mouse, type 6, as a
// mouse; a paired one by its partner's vendor and product). Nothing when no
// slot or no kind row matches, or a partner index is out of range: that
// row gets no page.
std::optional<PageSlot> ResolvePageSlot(std::span<const DeviceSlot> slots,
                                        std::span<const DeviceKindEntry> kinds, size_t kindRow);

// A hot-spot button of the device picture, recognised by its name: "key_N"
// or "light_N" with N inside the key or light list.
struct HotSpot {
  enum class Kind { Key, Light };
  Kind kind = Kind::Key;
  int index = 0;
  friend bool operator==(const HotSpot&, const HotSpot&) = default;
};
// Nothing for other prefixes, a missing or non-decimal number, or an index
// not below the count.
std::optional<HotSpot> ParseHotSpotName(std::wstring_view name, int keyCount, int lightCount);

// Function states of the page's function tabs.
enum FunctionState : int {
  kFunctionLighting = 1,
  kFunctionKeys = 2,
  kFunctionMacros = 3,
  kFunctionSystem = 4,
  kFunctionPointer = 5,
  kFunctionHeadsetVoice = 6,
  kFunctionVoiceChanger = 7,
};

// The tabs of "device_function_switch" and "device_key_function_switch" a
// function state selects; no key tab: that layout keeps its tab.
struct FunctionTabs {
  int functionTab = 0;
  std::optional<int> keyFunctionTab;
  friend bool operator==(const FunctionTabs&, const FunctionTabs&) = default;
};
FunctionTabs FunctionTabsFor(int state);

}  // namespace zodez
