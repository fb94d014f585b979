/*
 * Holds the fixed device tables and the lookups over them. InterfaceSlotTable gives each device a
 * command row and a notification row, except the headset. DeviceKindTable and PageLayoutTable have
 * one row per device page and are indexed alike. FindSlot and FindDeviceKind return the first row
 * matching vendor, product, type and role, and each has an overload over the built-in table.
 * SameInterface, SameDevice and HasDuplicateRows compare slot rows.
 */
#include "device/device_tables.h"

namespace zodez {
namespace {

// Command interfaces are the vendor-defined collection (page 0xFF1C, usage
// 0x92); notification interfaces the consumer-control collection (page 0x0C,
// usage 1). The keyboard rows carry vendor 0, which no real device reports.
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x0C;
constexpr uint16_t kConsumerUsage = 0x01;

// Fills the static fields only; present, path, version and pairing stay 0 or empty.
DeviceSlot Row(uint16_t vendor, uint16_t product, uint16_t interfaceNumber, uint16_t collection,
               uint16_t type, uint16_t role, uint16_t usagePage, uint16_t usage) {
  DeviceSlot slot;
  slot.vendorId = vendor;
  slot.productId = product;
  slot.interfaceNumber = interfaceNumber;
  slot.collectionNumber = collection;
  slot.deviceType = type;
  slot.role = role;
  slot.usagePage = usagePage;
  slot.usage = usage;
  return slot;
}

}  // namespace

const std::array<DeviceSlot, kInterfaceSlotCount>& InterfaceSlotTable() {
  // Rows 0-1 and 7-8 belong to the two keyboard models and keep vendor 0 until BuildDeviceTables
  // fills a copy. The headset has only a command row, on interface 3 with no collection and the
  // consumer usage.
  static const std::array<DeviceSlot, kInterfaceSlotCount> table = {
      Row(0x0000, 0x0000, 1, 4, kDeviceKeyboard, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0x0000, 0x0000, 1, 3, kDeviceKeyboard, kRoleNotification, kConsumerPage, kConsumerUsage),
      Row(0x320F, 0x221F, 1, 4, kDeviceMouse, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0x320F, 0x221F, 1, 3, kDeviceMouse, kRoleNotification, kConsumerPage, kConsumerUsage),
      Row(0x0C45, 0x6627, 1, 4, kDeviceMousePad, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0x0C45, 0x6627, 1, 3, kDeviceMousePad, kRoleNotification, kConsumerPage, kConsumerUsage),
      Row(0x0D8C, 0x01DA, 3, 0, kDeviceHeadset, kRoleCommand, kConsumerPage, kConsumerUsage),
      Row(0x0000, 0x0000, 1, 4, kDeviceKeyboard, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0x0000, 0x0000, 1, 3, kDeviceKeyboard, kRoleNotification, kConsumerPage, kConsumerUsage),
  };
  return table;
}

const std::array<DeviceKindEntry, kDeviceKindCount>& DeviceKindTable() {
  // Layout paths are relative to the skin folder; the backslashes belong to the names.
  static constexpr std::array<DeviceKindEntry, kDeviceKindCount> table = {{
      {L"common\\device_ico\\8161\\DeviceOption.xml", L"tab_header_device", L"device_power_switch",
       L"zodez", 1, 0x320F, 0x221F, kDeviceMouse, kRoleCommand},
      {L"common\\device_ico\\8150\\DeviceOption.xml", L"tab_header_device", L"device_power_switch",
       L"keyboard", 0, 0, 0, kDeviceKeyboard, kRoleCommand},
      {L"XML\\CustomControlXML\\DeviceOption.xml", L"tab_header_device", L"device_power_switch",
       L"ZodezPad", 2, 0x0C45, 0x6627, kDeviceMousePad, kRoleCommand},
      {L"XML\\CustomControlXML\\DeviceOption.xml", L"tab_header_device", L"device_power_switch",
       L"HD", 3, 0x0D8C, 0x01DA, kDeviceHeadset, kRoleCommand},
      // Same key as the row above it, so lookups never select it.
      {L"common\\device_ico\\8250\\DeviceOption.xml", L"tab_header_device", L"device_power_switch",
       L"keyboard8250", 4, 0, 0, kDeviceKeyboard, kRoleCommand},
  }};
  return table;
}

const std::array<DevicePageLayout, kDeviceKindCount>& PageLayoutTable() {
  // Row i describes kind row i. For example, the mouse page keeps 6 lights and 8 keys, and both
  // keyboard pages keep 126 of each; no page here sets power polling or an indicator light.
  static constexpr std::array<DevicePageLayout, kDeviceKindCount> table = {{
      {6, 8, 0, -1, L"XML\\DeviceXml\\mousedevice1.xml", L"zentu_light"},
      {126, 126, 0, -1, L"XML\\DeviceXml\\keyboarddevice.xml", L"zentu_light"},
      {15, 0, 0, -1, L"XML\\DeviceXml\\mousepaddevice.xml", L"zentu_light"},
      {13, 0, 0, -1, L"XML\\DeviceXml\\re6533device.xml", L"zentu_light"},
      {126, 126, 0, -1, L"XML\\DeviceXml\\keyboarddevice1.xml", L"zentu_light"},
  }};
  return table;
}

int FindSlot(std::span<const DeviceSlot> slots, uint16_t vendorId, uint16_t productId,
             uint16_t deviceType, uint16_t role) {
  // This is a linear scan in which the first match wins, so among rows with equal values only the
  // earliest is ever returned.
  for (size_t i = 0; i < slots.size(); ++i) {
    const DeviceSlot& s = slots[i];
    if (s.vendorId == vendorId && s.productId == productId && s.deviceType == deviceType &&
        s.role == role) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int FindSlot(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
  // The built-in rows keep vendor 0 for keyboards, so configured keyboard IDs are found only by
  // the span overload given the tables from BuildDeviceTables.
  return FindSlot(InterfaceSlotTable(), vendorId, productId, deviceType, role);
}

int FindDeviceKind(std::span<const DeviceKindEntry> kinds, uint16_t vendorId, uint16_t productId,
                   uint16_t deviceType, uint16_t role) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    const DeviceKindEntry& e = kinds[i];
    if (e.vendorId == vendorId && e.productId == productId && e.deviceType == deviceType &&
        e.role == role) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int FindDeviceKind(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
  return FindDeviceKind(DeviceKindTable(), vendorId, productId, deviceType, role);
}

// Type and role are left out, so one interface listed under two roles counts as the same.
bool SameInterface(const DeviceSlot& a, const DeviceSlot& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId &&
         a.interfaceNumber == b.interfaceNumber && a.collectionNumber == b.collectionNumber &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

bool SameDevice(const DeviceSlot& a, const DeviceSlot& b) {
  return SameInterface(a, b) && a.deviceType == b.deviceType && a.role == b.role;
}

bool HasDuplicateRows(std::span<const DeviceSlot> slots) {
  for (size_t i = 0; i < slots.size(); ++i) {
    // Skipping vendor 0 as the first row, while SameInterface fails against any nonzero vendor,
    // means unset keyboard rows never count as duplicates.
    if (slots[i].vendorId == 0) continue;
    for (size_t j = i + 1; j < slots.size(); ++j) {
      if (SameInterface(slots[i], slots[j])) return true;
    }
  }
  return false;
}

}  // namespace zodez
