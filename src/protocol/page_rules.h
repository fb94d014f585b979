#pragma once
// Rules of the device page base that need no window: which slot and kind
// row a page is built for, how hot-spot buttons are recognised by name, which
// tabs a function state selects, and the key light preview's brightness steps.

#include <array>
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

// One step of a key's preview brightness for reactive lighting; fast steps
// are finer near the top. Brightening saturates at 255.
uint8_t DimKeyLight(uint8_t value, bool fast);
uint8_t BrightenKeyLight(uint8_t value, bool fast);

// The reactive preview of a page: one brightness per LED and the map of
// pressed keys. Key indexes outside the lists are ignored.
struct KeyLightPreview {
  static constexpr size_t kLedCount = 126;
  static constexpr size_t kPressMapSize = 23;
  static constexpr size_t kPressedKeyCount = 9;  // keys LightPressedKeys looks at

  std::array<uint8_t, kLedCount> brightness{};
  std::array<uint8_t, kPressMapSize> pressMap{};

  void DimKey(int key, bool fast);
  void BrightenKey(int key, bool fast);
  // Keys 0-8 marked in the press map go to full brightness.
  void LightPressedKeys();
  // Direction 0 moves every byte one place down and the first to the end;
  // any other direction the reverse.
  void RotatePressMap(int direction);
  void Clear();
};

}  // namespace zodez
