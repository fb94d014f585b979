/*
 * Implements the window-free page rules: finding the slot and kind row a device page is built for,
 * recognising hot-spot names, turning a function state into tab indexes, and stepping the reactive
 * key-light preview. ResolvePageSlot finds the slot with FindSlot and SlotAt, then looks the kind
 * row up again with FindDeviceKind from that slot's own identity. DimKeyLight and BrightenKeyLight
 * take their step from the same BandOf table, and KeyLightPreview's methods use them on its
 * brightness array.
 */
#include "protocol/page_rules.h"

#include <algorithm>

namespace zodez {
namespace {

// Takes only 1 to 6 ASCII digits, so the largest value, 999999, fits in int. Leading zeros are
// allowed ("007" gives 7), while a sign, a space or an empty tail gives nothing.
std::optional<int> ParseIndex(std::wstring_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int value = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return value;
}

}  // namespace

const DeviceSlot* SlotAt(std::span<const DeviceSlot> slots, int index) {
  // Negative indexes, including -1 for no match, are rejected before the cast to size_t.
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return nullptr;
  return &slots[static_cast<size_t>(index)];
}

std::optional<PageSlot> ResolvePageSlot(std::span<const DeviceSlot> slots,
                                        std::span<const DeviceKindEntry> kinds, size_t kindRow) {
  if (kindRow >= kinds.size()) return std::nullopt;
  const DeviceKindEntry& row = kinds[kindRow];
  // Kind rows hold 32-bit values; one out of 16-bit range matches no slot.
  const auto fits = [](int32_t v) { return v >= 0 && v <= 0xFFFF; };
  if (!fits(row.vendorId) || !fits(row.productId) || !fits(row.deviceType) || !fits(row.role)) {
    return std::nullopt;
  }
  // The fits check above makes each of these casts lossless.
  const int slotIndex = FindSlot(slots, uint16_t(row.vendorId), uint16_t(row.productId),
                                 uint16_t(row.deviceType), uint16_t(row.role));
  const DeviceSlot* slot = SlotAt(slots, slotIndex);
  if (slot == nullptr) return std::nullopt;

  uint16_t vendor = slot->vendorId;
  uint16_t product = slot->productId;
  uint16_t type = slot->deviceType;
  // The role always stays the slot's own. For a receiver mouse only the type changes, unless it is
  // paired, in which case the partner's vendor and product are used as well.
  if (type == kDeviceWirelessMouse) {
    type = kDeviceMouse;
    if (slot->paired != 0) {
      // A partner index outside the list gives no page. The code does not fall back to the slot's
      // own vendor and product.
      const DeviceSlot* partner = SlotAt(slots, slot->partnerSlot);
      if (partner == nullptr) return std::nullopt;
      vendor = partner->vendorId;
      product = partner->productId;
    }
  }
  const int kind = FindDeviceKind(kinds, vendor, product, type, slot->role);
  if (kind < 0) return std::nullopt;
  return PageSlot{slotIndex, kind};
}

std::optional<HotSpot> ParseHotSpotName(std::wstring_view name, int keyCount, int lightCount) {
  // The last underscore splits the name, and the prefix keeps that underscore. So "key_light_3"
  // has the prefix "key_light_", which matches neither kind.
  const size_t cut = name.rfind(L'_');
  if (cut == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view prefix = name.substr(0, cut + 1);
  const std::optional<int> index = ParseIndex(name.substr(cut + 1));
  if (!index) return std::nullopt;
  // ParseIndex never returns a negative value, so only the upper bound is checked. A count of 0 or
  // less rejects every name of that kind.
  if (prefix == L"key_" && *index < keyCount) return HotSpot{HotSpot::Kind::Key, *index};
  if (prefix == L"light_" && *index < lightCount) return HotSpot{HotSpot::Kind::Light, *index};
  return std::nullopt;
}

// Lighting and any unknown state both give {0, 0}. States without a key tab leave keyFunctionTab
// empty.
FunctionTabs FunctionTabsFor(int state) {
  switch (state) {
    case kFunctionLighting: return {0, 0};
    case kFunctionKeys: return {0, 1};
    case kFunctionMacros: return {1, std::nullopt};
    case kFunctionSystem: return {0, 2};
    case kFunctionPointer: return {2, std::nullopt};
    case kFunctionHeadsetVoice: return {0, 1};
    case kFunctionVoiceChanger: return {1, std::nullopt};
    default: return {0, 0};
  }
}

namespace {

// The step for a value by its highest bits; the low bands differ for fast steps.
struct Band {
  int dim, dimFast, brighten, brightenFast;
};
// Bits are tested from the top down. For example, 200 has 0x80 set, so it dims by 40 to 160, or
// brightens fast by 6 to 206. A value of 10 dims by 4, or by 1 when fast. A value of 0 gets a zero
// band, so brightening it from 0 never moves it.
Band BandOf(uint8_t value) {
  if (value & 0x80) return {40, 40, 40, 6};
  if (value & 0x40) return {30, 30, 30, 5};
  if (value & 0x20) return {10, 10, 10, 4};
  if (value >= 17) return {8, 8, 8, 3};
  if (value >= 9) return {4, 1, 4, 2};
  if (value >= 1) return {4, 1, 4, 1};
  return {0, 0, 0, 0};
}

}  // namespace

uint8_t DimKeyLight(uint8_t value, bool fast) {
  const Band band = BandOf(value);
  // The arithmetic runs in int after promotion, and the max stops at 0: a value of 3 minus 4 gives
  // 0, not 255.
  return static_cast<uint8_t>(std::max(0, value - (fast ? band.dimFast : band.dim)));
}

uint8_t BrightenKeyLight(uint8_t value, bool fast) {
  const Band band = BandOf(value);
  // For example, 250 plus a fast step of 6 gives 256, which clamps to 255.
  return static_cast<uint8_t>(std::min(255, value + (fast ? band.brightenFast : band.brighten)));
}

void KeyLightPreview::DimKey(int key, bool fast) {
  if (key < 0 || static_cast<size_t>(key) >= kLedCount) return;
  uint8_t& value = brightness[static_cast<size_t>(key)];
  value = DimKeyLight(value, fast);
}

void KeyLightPreview::BrightenKey(int key, bool fast) {
  if (key < 0 || static_cast<size_t>(key) >= kLedCount) return;
  uint8_t& value = brightness[static_cast<size_t>(key)];
  value = BrightenKeyLight(value, fast);
}

void KeyLightPreview::LightPressedKeys() {
  for (size_t k = 0; k < kPressedKeyCount; ++k) {
    // Only press map entries 0 to 8 are read, and each lights the LED with the same index.
    if (pressMap[k] != 0) brightness[k] = 255;
  }
}

void KeyLightPreview::RotatePressMap(int direction) {
  if (direction == 0) {
    // Rotates left: byte 1 becomes byte 0. Through reverse iterators, the other branch moves the
    // last byte to the front.
    std::rotate(pressMap.begin(), pressMap.begin() + 1, pressMap.end());
  } else {
    std::rotate(pressMap.rbegin(), pressMap.rbegin() + 1, pressMap.rend());
  }
}

void KeyLightPreview::Clear() {
  brightness.fill(0);
  pressMap.fill(0);
}

}  // namespace zodez
