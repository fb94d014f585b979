/*
 * Checks the built-in device tables. FindSlot and FindDeviceKind look up a row by vendor, product,
 * device type and role and return the first matching index, or -1. Every interface slot must start
 * free and unpaired. SameDevice and HasDuplicateRows compare only a row's static identity. The
 * placeholder keyboard rows, with vendor and product 0, share one key, so a lookup by that key
 * finds the first of them.
 */
#include "device/device_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zodez {
namespace {

// Slots 2 to 6 are the mouse, pad and headset interfaces. The headset has no notification row, so
// that lookup gives -1, as do a wrong device type or a product off by one.
TEST(DeviceTablesTest, FindSlotReturnsTheFirstMatchingRow) {
  struct Case {
    uint16_t vendor, product, type, role;
    int slot;
  };
  const Case cases[] = {
      {0x320F, 0x221F, kDeviceMouse, kRoleCommand, 2},
      {0x320F, 0x221F, kDeviceMouse, kRoleNotification, 3},
      {0x0C45, 0x6627, kDeviceMousePad, kRoleCommand, 4},
      {0x0C45, 0x6627, kDeviceMousePad, kRoleNotification, 5},
      {0x0D8C, 0x01DA, kDeviceHeadset, kRoleCommand, 6},
      {0x0D8C, 0x01DA, kDeviceHeadset, kRoleNotification, -1},
      {0x0000, 0x0000, kDeviceKeyboard, kRoleCommand, 0},  // rows 0 and 7 share the key
      {0x0000, 0x0000, kDeviceKeyboard, kRoleNotification, 1},
      {0x320F, 0x221F, kDeviceWirelessMouse, kRoleCommand, -1},
      {0x320F, 0x221E, kDeviceMouse, kRoleCommand, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSlot(c.vendor, c.product, c.type, c.role), c.slot)
        << std::hex << c.vendor << ":" << c.product << " type " << c.type << " role " << c.role;
  }
}

// For command slots 2, 4 and 6, the kind row found must carry the expected name, and the same
// index into PageLayoutTable must give the expected layout path.
TEST(DeviceTablesTest, EveryMatchableCommandSlotHasAPageOfItsKind) {
  struct Expected {
    int slot;
    const wchar_t* kindName;
    const wchar_t* pageLayout;
  };
  const Expected expected[] = {
      {2, L"zodez", L"XML\\DeviceXml\\mousedevice1.xml"},
      {4, L"ZodezPad", L"XML\\DeviceXml\\mousepaddevice.xml"},
      {6, L"HD", L"XML\\DeviceXml\\re6533device.xml"},
  };
  const auto& slots = InterfaceSlotTable();
  for (const Expected& e : expected) {
    const DeviceSlot& slot = slots[e.slot];
    const int kind = FindDeviceKind(slot.vendorId, slot.productId, slot.deviceType, slot.role);
    ASSERT_GE(kind, 0) << "slot " << e.slot;
    EXPECT_EQ(DeviceKindTable()[kind].kindName, e.kindName);
    EXPECT_EQ(PageLayoutTable()[kind].pageLayout, e.pageLayout);
  }
  // Both keyboard rows share a key, so the first one is always found.
  EXPECT_EQ(FindDeviceKind(0, 0, kDeviceKeyboard, kRoleCommand), 1);
  // The kind table has no row for the mouse's notification interface.
  EXPECT_EQ(FindDeviceKind(0x320F, 0x221F, kDeviceMouse, kRoleNotification), -1);
}

// Every built-in row starts free, with no pairing and partnerSlot 0.
TEST(DeviceTablesTest, BuiltInSlotsStartFreeAndUnpaired) {
  for (const DeviceSlot& slot : InterfaceSlotTable()) {
    EXPECT_TRUE(slot.IsFree());
    EXPECT_EQ(slot.paired, 0);
    EXPECT_EQ(slot.partnerSlot, 0);
  }
  // The headset is the one command interface on the consumer page, without "&col".
  const DeviceSlot& headset = InterfaceSlotTable()[6];
  EXPECT_EQ(headset.interfaceNumber, 3);
  EXPECT_EQ(headset.collectionNumber, 0);
  EXPECT_EQ(headset.usagePage, 0x0C);
}

// The runtime fields present, path, paired and partnerSlot are ignored. Flipping any one of the
// eight static fields with ^= 1 must make the rows differ.
TEST(DeviceTablesTest, SameDeviceComparesEveryStaticFieldOnly) {
  const DeviceSlot base = InterfaceSlotTable()[2];
  DeviceSlot claimed = base;
  claimed.present = 1;
  claimed.path = L"virtual/1#vid_320f&pid_221f&mi_01&col04";
  claimed.paired = 1;
  claimed.partnerSlot = 3;
  EXPECT_TRUE(SameDevice(base, claimed));

  const std::vector<std::function<void(DeviceSlot&)>> changes = {
      [](DeviceSlot& s) { s.vendorId ^= 1; },         [](DeviceSlot& s) { s.productId ^= 1; },
      [](DeviceSlot& s) { s.interfaceNumber ^= 1; },  [](DeviceSlot& s) { s.collectionNumber ^= 1; },
      [](DeviceSlot& s) { s.deviceType ^= 1; },       [](DeviceSlot& s) { s.role ^= 1; },
      [](DeviceSlot& s) { s.usagePage ^= 1; },        [](DeviceSlot& s) { s.usage ^= 1; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    DeviceSlot other = base;
    changes[i](other);
    EXPECT_FALSE(SameDevice(base, other)) << "change " << i;
  }
}

// A second placeholder 0:0 row is not counted as a duplicate. A copy of the pad row with only
// deviceType changed is, so device type does not keep two rows for one interface apart.
TEST(DeviceTablesTest, NoTwoMatchableRowsClaimTheSameInterface) {
  const auto& table = InterfaceSlotTable();
  EXPECT_FALSE(HasDuplicateRows(table));

  std::vector<DeviceSlot> rows(table.begin(), table.end());
  rows.push_back(table[7]);  // another placeholder keyboard row never matches anything
  EXPECT_FALSE(HasDuplicateRows(rows));
  DeviceSlot pad = table[4];
  pad.deviceType = kDeviceMouse;  // differs only in what it would be taken for
  rows.push_back(pad);
  EXPECT_TRUE(HasDuplicateRows(rows));
}

// Rows with vendor 0 are skipped because placeholder rows share a key; the rest are compared
// pairwise on all four key fields.
TEST(DeviceTablesTest, NoTwoKindRowsWithIdentifiersShareAKey) {
  const auto& kinds = DeviceKindTable();
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].vendorId == 0) continue;
    for (size_t j = i + 1; j < kinds.size(); ++j) {
      const bool sameKey = kinds[i].vendorId == kinds[j].vendorId &&
                           kinds[i].productId == kinds[j].productId &&
                           kinds[i].deviceType == kinds[j].deviceType && kinds[i].role == kinds[j].role;
      EXPECT_FALSE(sameKey) << "rows " << i << " and " << j;
    }
  }
}

}  // namespace
}  // namespace zodez
