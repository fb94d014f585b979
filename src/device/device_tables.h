#pragma once
// The supported devices, fixed at build time: the interface slot table (which
// HID interfaces the program uses; its run-time copy records which are
// present), the device kind table (one row per device page) and the page
// layout table (indexed like the device kind table).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zodez {

// Device type codes shared by the tables and the device pages.
inline constexpr uint16_t kDeviceKeyboard = 1;
inline constexpr uint16_t kDeviceMouse = 2;
inline constexpr uint16_t kDeviceMousePad = 3;
inline constexpr uint16_t kDeviceWirelessMouse = 6;  // a mouse through its receiver
inline constexpr uint16_t kDeviceHeadset = 7;

// Interface roles.
inline constexpr uint16_t kRoleCommand = 0;          // opened into the command channel
inline constexpr uint16_t kRoleNotification = 255;   // opened into the notification channel

struct DeviceSlot {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;   // "&mi_" of the path
  uint16_t collectionNumber = 0;  // "&col" of the path, 0 when absent
  uint16_t deviceType = 0;
  uint16_t role = 0;
  uint16_t present = 0;           // run time: 1 while an interface holds the slot
  uint16_t usagePage = 0;         // of the interface's top-level collection
  uint16_t usage = 0;
  uint16_t paired = 0;
  uint16_t partnerSlot = 0;
  std::wstring path;              // run time: the claimed interface, empty when free
  uint16_t versionNumber = 0;     // run time: the claimed device's HID version (bcdDevice)

  bool IsFree() const { return present == 0 && path.empty(); }
};

// The slot rule, in two steps: a row is a candidate when the interface's
// path names its vendor, product, interface and collection; it is claimed
// only when the opened interface's top-level collection also reports the
// row's usage page and usage.
inline bool SlotPathKeyMatches(const DeviceSlot& row, uint16_t vendorId, uint16_t productId,
                               uint16_t interfaceNumber, uint16_t collectionNumber) {
  return row.vendorId == vendorId && row.productId == productId && row.interfaceNumber == interfaceNumber &&
         row.collectionNumber == collectionNumber;
}
inline bool SlotUsageMatches(const DeviceSlot& row, uint16_t usagePage, uint16_t usage) {
  return row.usagePage == usagePage && row.usage == usage;
}

inline constexpr size_t kInterfaceSlotCount = 9;
// The built-in rows; the main window copies them into its slot list.
const std::array<DeviceSlot, kInterfaceSlotCount>& InterfaceSlotTable();

struct DeviceKindEntry {
  std::wstring_view optionLayout;  // selector entry layout
  std::wstring_view tabGroup;      // option group of the entry's select button
  std::wstring_view powerSwitch;   // tab layout holding the power panels
  std::wstring_view kindName;      // shown in the selector entry
  int32_t pageKindCode;
  int32_t vendorId;
  int32_t productId;
  int32_t deviceType;
  int32_t role;
};

struct DevicePageLayout {
  int32_t lightCount;      // four-byte light entries the page keeps
  int32_t keyCount;        // key buttons on the device picture
  int32_t powerPolling;    // 1: read the power status every 5 s
  int32_t indicatorLight;  // light on the mouse page's indicator button, -1 none
  std::wstring_view pageLayout;
  std::wstring_view lightLibrary;  // base name of the lighting library file
};

inline constexpr size_t kDeviceKindCount = 5;
const std::array<DeviceKindEntry, kDeviceKindCount>& DeviceKindTable();
const std::array<DevicePageLayout, kDeviceKindCount>& PageLayoutTable();

// Index of the first slot with these four values, or -1.
int FindSlot(std::span<const DeviceSlot> slots, uint16_t vendorId, uint16_t productId,
             uint16_t deviceType, uint16_t role);
int FindSlot(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);

// Index of the first device kind row with these four values, or -1.
int FindDeviceKind(std::span<const DeviceKindEntry> kinds, uint16_t vendorId, uint16_t productId,
                   uint16_t deviceType, uint16_t role);
int FindDeviceKind(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);

// Same interface of the same device model: every static field equal
// (presence, pairing and path are ignored).
bool SameDevice(const DeviceSlot& a, const DeviceSlot& b);

// The six values an interface is matched on: vendor, product, interface
// number, collection number, usage page and usage.
bool SameInterface(const DeviceSlot& a, const DeviceSlot& b);

// True when two rows that can match a real interface (vendor not 0) match
// the same interfaces, so discovery could never tell them apart.
bool HasDuplicateRows(std::span<const DeviceSlot> slots);

}  // namespace zodez
