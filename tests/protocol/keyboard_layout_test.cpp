// The keyboard's bytes without a device: the position table against the key
// table's rows, map bounds for keyboards with more or fewer slots than
// positions, the record's clamps and the bitmap's bit order.
#include <gtest/gtest.h>

#include <set>

#include "protocol/keyboard_layout.h"

namespace zodez {
namespace {

using namespace keyboard_layout;
using Bytes = std::vector<uint8_t>;

TEST(KeyboardPositions, EveryNamedKeyCarriesItsRowsCodeAndEveryCodeIsUsedOnce) {
  std::set<uint32_t> codes;
  int unused = 0;
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    const KeyboardPosition& p = KeyboardPositions()[k];
    if (p.labelKey.empty()) {
      ++unused;
      EXPECT_EQ(p.factoryCode, (KeyAssignment{0x20, 0, 0})) << k;
      continue;
    }
    bool found = false;
    for (const KeyboardKeyRow& row : KeyboardKeyTable())
      if (row.labelKey == p.labelKey) found = row.code == p.factoryCode;
    EXPECT_TRUE(found) << k << " " << p.labelKey;
    EXPECT_TRUE(codes.insert(p.factoryCode.ToInteger()).second) << k;
  }
  EXPECT_EQ(unused, 5);
  // The rows fixed for the page: Esc, GM, the modifiers, FN, M1, and the
  // eight keys a new colour group lights.
  const std::pair<std::size_t, KeyAssignment> fixed[] = {
      {0, {0x20, 0, 0x29}},     {12, {0x20, 0, 0x45}},   {16, {0xA0, 0x1B, 0}}, {17, {0xA0, 0x24, 0}},
      {21, {0x20, 0, 0x35}},    {31, {0x20, 0, 0x27}},   {84, {0x20, 0x02, 0}}, {95, {0x20, 0x20, 0}},
      {105, {0x20, 0x01, 0}},   {110, {0xA0, 0x01, 0}},  {112, {0x20, 0x10, 0}}, {120, {0xD0, 0xA2, 1}},
      {124, {0xD0, 0xA2, 5}},   {125, {0x20, 0x80, 0}},  {44, {0x20, 0, 0x1A}}, {64, {0x20, 0, 0x04}},
      {65, {0x20, 0, 0x16}},    {66, {0x20, 0, 0x07}},   {96, {0x20, 0, 0x52}}, {113, {0x20, 0, 0x50}},
      {114, {0x20, 0, 0x51}},   {115, {0x20, 0, 0x4F}}};
  for (const auto& [k, code] : fixed) EXPECT_EQ(KeyboardPositions()[k].factoryCode, code) << k;
}

// A key table holding the factory code of positions 0 .. n - 1 in slot order.
Bytes FactoryTable(std::size_t slots) {
  Bytes table;
  for (std::size_t s = 0; s < slots; ++s) {
    const KeyAssignment c = KeyboardPositions()[s % kKeyPositions].factoryCode;
    table.insert(table.end(), {c.functionClass, c.p1, c.p2});
  }
  return table;
}

TEST(KeySlotMatching, BoundedByTheSlotCountAndThePositions) {
  struct Case {
    std::size_t slots;       // what the keyboard reports
    std::size_t tableSlots;  // what the table holds
    std::size_t mapped;      // positions with a slot
  };
  const Case cases[] = {{170, 170, 126}, {126, 126, 126}, {40, 40, 40}, {200, 40, 40}, {0, 126, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    const Bytes table = FactoryTable(c.tableSlots);
    const KeySlotMap map = MatchKeySlots(table, c.slots);
    std::size_t mapped = 0;
    for (uint8_t s : map) {
      if (s == kNoSlot) continue;
      ++mapped;
      EXPECT_LT(s, std::min(c.slots, c.tableSlots));
    }
    EXPECT_EQ(mapped, c.mapped);
  }
}

TEST(KeySlotMatching, CurrentCodesComeFirstAndEmptyCodesNeverMatch) {
  Bytes table = FactoryTable(126);
  // Position 64 (A) was given B's code: two slots hold 20 00 05 now.
  table[3 * 64 + 2] = 0x05;
  std::vector<KeyAssignment> current(kKeyPositions);
  for (std::size_t k = 0; k < kKeyPositions; ++k) current[k] = KeyboardPositions()[k].factoryCode;
  current[64] = {0x20, 0, 0x05};
  const KeySlotMap map = MatchKeySlots(table, 126, current);
  EXPECT_EQ(map[64], 64);
  EXPECT_EQ(map[89], 89);
  // A table of empty slots maps nothing.
  EXPECT_EQ(MatchKeySlots(Bytes(3 * 126, 0), 126), EmptyKeySlotMap());
}

TEST(KeyboardKeyTableWrite, StartsFromTheDeviceTableAndStaysInsideTheSlots) {
  Bytes device(3 * 10, 0x77);
  KeySlotMap slots = EmptyKeySlotMap();
  slots[0] = 2;
  slots[1] = 9;
  slots[2] = 10;  // past the 10 slots: skipped
  std::vector<KeyListEntry> keys(3);
  keys[0].current = {1, 2, 3};
  keys[1].current = {4, 5, 6};
  keys[2].current = {7, 8, 9};
  const KeyboardTableImage table = BuildKeyboardKeyTable(device, 10, slots, keys);
  Bytes expected = device;
  std::copy_n(Bytes{1, 2, 3}.begin(), 3, expected.begin() + 6);
  std::copy_n(Bytes{4, 5, 6}.begin(), 3, expected.begin() + 27);
  EXPECT_EQ(Bytes(table.begin(), table.begin() + 30), expected);
  EXPECT_EQ(table[30], 0);
}

TEST(KeyboardRecord, ClampsWhatIndexesTablesAndRoundTrips) {
  const LightSettings light{24, 4, 0, 7, 1, 1, 2, 3, {}};
  const KeyboardOptions options{true, false, true, 2};
  const KeyboardRecordBytes bytes = BuildKeyboardRecord(light, options, 0);
  const KeyboardRecordContent back = ParseKeyboardRecord(bytes);
  LightSettings expected = light;
  expected.effect = 0;  // not taken from the record
  EXPECT_EQ(back.light, expected);
  EXPECT_EQ(back.options, options);

  KeyboardRecordBytes wild{};
  wild.fill(0xFF);
  const KeyboardRecordContent clamped = ParseKeyboardRecord(wild);
  EXPECT_EQ(clamped.light.brightness, 4);
  EXPECT_EQ(clamped.light.speed, 0);
  EXPECT_EQ(clamped.options.pollingRate, 3);
  EXPECT_EQ(BuildKeyboardRecord({25, 200, 200, 0, 0, 0, 0, 0, {}}, {}, 0)[1], 0);
  EXPECT_EQ(BuildKeyboardRecord({25, 200, 200, 0, 0, 0, 0, 0, {}}, {}, 0)[3], 0);
}

TEST(KeyLedBitmapBits, KeyNIsBitNDiv21OfByteNMod21AndLitIsTheKeysOwnFlag) {
  const std::pair<std::size_t, std::pair<std::size_t, uint8_t>> bits[] = {
      {0, {0, 0x01}}, {20, {20, 0x01}}, {21, {0, 0x02}}, {125, {20, 0x20}}, {64, {1, 0x08}}};
  for (const auto& [n, at] : bits) {
    KeyLedBitmap bitmap;
    bitmap.Set(n, true);
    KeyLedBitmap::Bytes expected{};
    expected[at.first] = at.second;
    EXPECT_EQ(bitmap.bytes(), expected) << n;
  }
  // A green key and a blue key are lit; a red key at alpha 0 is not.
  std::vector<KeyLight> keys(kKeyPositions);
  keys[3] = {0, 0xFF, 0, 0xFF};
  keys[4] = {0, 0, 0x40, 0x3C};
  keys[5] = {0xFF, 0, 0, 0};
  KeyLedBitmap bitmap;
  bitmap.Fill(true);
  bitmap.Rebuild(keys);
  EXPECT_TRUE(bitmap.Lit(3));
  EXPECT_TRUE(bitmap.Lit(4));
  EXPECT_FALSE(bitmap.Lit(5));
  EXPECT_FALSE(bitmap.Lit(0));
}

}  // namespace
}  // namespace zodez
