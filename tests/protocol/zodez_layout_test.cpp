/*
 * Tests the zodez_layout helpers against hand-written bytes. It covers where
 * BuildZodezSettingsRecord puts each value, how it rewrites lighting mode and speed, and that
 * ParseZodezSettingsRecord reads the record back. It also checks how buttons are found in and
 * written to the device key table, and the order of the profile write steps.
 */
#include "protocol/zodez_layout.h"

#include <gtest/gtest.h>

#include <vector>


namespace zodez {
namespace {

using namespace zodez_layout;

// The index is given twice. In the record, after the leading 1, 0, each copy takes two
// little-endian bytes, followed by the three colour bytes.
DpiStage Stage(uint16_t index, uint8_t r, uint8_t g, uint8_t b) {
  return DpiStage{1, 0, index, index, r, g, b};
}

// A typical profile: four stages, a coloured light, correction selected.
ZodezSettingsValues TypicalValues() {
  ZodezSettingsValues v;
  v.stages = {Stage(3, 0xFF, 0, 0), Stage(7, 0, 0xFF, 0), Stage(15, 0, 0, 0xFF),
              Stage(159, 0x10, 0x20, 0x30)};
  v.activeStage = 2;
  v.pollingIndex = 3;
  v.liftOffIndex = 1;
  v.light = LightSettings{4, 3, 1, 2, 1, 10, 20, 30, {}};
  v.correction = AngleCorrection{5, 9};
  return v;
}

TEST(ZodezSettingsRecord, PlacesEveryFieldAtItsOffset) {
  const auto bytes = BuildZodezSettingsRecord(TypicalValues(), {0x00, true, 1920, 1080}, false);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 14);
  // Byte 3 is 3 because the wired speed 1 is sent as 4 - 1. Bytes 6-8 hold the colour 10, 20, 30,
  // and bytes 11-13 hold polling 3, active stage 2 and lift-off 1.
  EXPECT_EQ(head, (std::vector<uint8_t>{0, 4, 3, 3, 2, 1, 10, 20, 30, 0, 0, 3, 2, 1}));
  // stage 0 and stage 3 (index 159 = 16000 DPI as 9F 00)
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.begin() + 23),
            (std::vector<uint8_t>{1, 0, 3, 0, 3, 0, 0xFF, 0, 0}));
  // Stages take 9 bytes each from byte 14, so stage 3 starts at 14 + 27 = 41.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 41, bytes.begin() + 50),
            (std::vector<uint8_t>{1, 0, 0x9F, 0, 0x9F, 0, 0x10, 0x20, 0x30}));
  // stages 4 and 5 are absent: zero
  for (std::size_t i = 50; i < 68; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The screen part is flag 1, then 1920 as 0x80 0x07 and 1080 as 0x38 0x04, low byte first. The
  // correction 5, 9 follows, then four zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 68, bytes.begin() + 79),
            (std::vector<uint8_t>{1, 0x80, 0x07, 0x38, 0x04, 5, 9, 0, 0, 0, 0}));
  for (std::size_t i = 79; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// A mode above 8 becomes 0. A wired speed s is sent as 4 - s, while a wireless one is kept, so the
// default speed 0 goes out as 4 on a wired link.
TEST(ZodezSettingsRecord, LightingEdgeCases) {
  struct Case {
    const char* what;
    uint8_t mode, speed;
    bool wireless;
    uint8_t sentMode, sentSpeed;
  } cases[] = {
      {"mode 9 is sent as 0", 9, 0, false, 0, 4},
      {"mode 200 is sent as 0", 200, 0, false, 0, 4},
      {"mode 8 is kept", 8, 0, false, 8, 4},
      {"wired speed is inverted", 0, 1, false, 0, 3},
      {"wireless speed is kept", 0, 1, true, 0, 1},
      {"wired speed 4", 0, 4, false, 0, 0},
  };
  for (const auto& c : cases) {
    ZodezSettingsValues v;
    v.light.mode = c.mode;
    v.light.speed = c.speed;
    const auto bytes = BuildZodezSettingsRecord(v, {}, c.wireless);
    EXPECT_EQ(bytes[kMode], c.sentMode) << c.what;
    EXPECT_EQ(bytes[kSpeed], c.sentSpeed) << c.what;
  }
}

TEST(ZodezSettingsRecord, FrameAndCorrection) {
  ZodezSettingsValues v = TypicalValues();
  v.correction.reset();
  v.stages.resize(8, Stage(1, 1, 1, 1));  // only six stages fit
  const auto bytes = BuildZodezSettingsRecord(v, {0x2A, false, 0, 0}, false);
  EXPECT_EQ(bytes[kByte0], 0x2A);
  // The frame's byte goes to byte 0. A false screen flag and a reset correction leave every byte
  // from the screen flag to byte 78 zero, and the two stages beyond six do not spill into them.
  for (std::size_t i = kScreenFlag; i < 79; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// Each link kind is written and parsed with each speed from 0 to 4, so the parse must undo the
// wired 4 - s exactly.
TEST(ZodezSettingsRecord, ReadsBackWhatWasWritten) {
  for (bool wireless : {false, true}) {
    for (uint8_t speed = 0; speed <= 4; ++speed) {
      ZodezSettingsValues v = TypicalValues();
      v.light.speed = speed;
      const auto bytes = BuildZodezSettingsRecord(v, {0, true, 800, 600}, wireless);
      const auto content = ParseZodezSettingsRecord(bytes, wireless);
      // the colour comes from bytes 6-8, whatever it is
      EXPECT_EQ(content.light, v.light) << wireless << int(speed);
      EXPECT_EQ(content.activeStage, 2);
      EXPECT_EQ(content.pollingIndex, 3);
      EXPECT_EQ(content.liftOffIndex, 1);
      for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(content.stages[i], v.stages[i]) << i;
      EXPECT_EQ(content.stages[4], DpiStage{});
    }
  }
}

// ProfileSpeedOf turns a device speed byte back into a profile speed. Wired 3 gives 1, a wireless
// value is kept, and wired 9 gives 0 rather than the 251 that 4 - 9 wraps to in a byte.
TEST(ZodezSettingsRecord, DeviceSpeedBytes) {
  struct Case {
    uint8_t device;
    bool wireless;
    uint8_t profile;
  } cases[] = {
      {3, false, 1}, {0, false, 4}, {4, false, 0},
      {1, true, 1},  // wireless devices store the speed as it is
      {9, false, 0},  // out of range: slowest, not a wrapped 251
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileSpeedOf(c.device, c.wireless), c.profile) << int(c.device) << c.wireless;
}

// A key table with the given codes in slots 0.., the rest zero.
std::vector<uint8_t> Table(std::initializer_list<KeyAssignment> codes, std::size_t slots) {
  // Each slot takes three bytes: function class, then p1, then p2.
  std::vector<uint8_t> table(3 * slots, 0);
  std::size_t s = 0;
  for (const auto& c : codes) {
    table[3 * s] = c.functionClass;
    table[3 * s + 1] = c.p1;
    table[3 * s + 2] = c.p2;
    ++s;
  }
  return table;
}

TEST(ButtonSlotMap, FindsFactoryCodesInTheDeviceTable) {
  const KeyAssignment left{0x10, 0x01, 0x00}, right{0x10, 0x02, 0x00}, m8{0x16, 0x90, 0x01},
      fire{0x14, 0x64, 0x03}, other{0x20, 0x00, 0x04};
  // right at 0, left at 1 and again at 3 (first wins), M8 at 5; the fire
  // key's code sits beyond the slot count and so is not found.
  const auto table = Table({right, left, other, left, other, m8, fire}, 7);
  // Only the first 6 slots are searched, and a button whose default code is not among them maps to
  // kNoSlot.
  const ButtonSlotMap map = BuildButtonSlotMap(table, 6);
  const ButtonSlotMap expected{{0, 1}, {1, 0}, {2, kNoSlot}, {3, kNoSlot}, {4, kNoSlot},
                               {5, kNoSlot}, {10, 5}};
  EXPECT_EQ(map, expected);
}

TEST(ButtonSlotMap, SlotCountBeyondTheTableIsCut) {
  const auto table = Table({{0x10, 0x01, 0x00}}, 2);
  // The slot count of 200 is cut to the 2 slots that the 6-byte table holds.
  const ButtonSlotMap map = BuildButtonSlotMap(table, 200);
  EXPECT_EQ(map, (ButtonSlotMap{{0, 0}, {1, kNoSlot}}));
}

TEST(KeyTable, MappedButtonsCarryTheirCurrentCodes) {
  std::vector<KeyListEntry> keys(3);
  keys[0].current = {0x10, 0x01, 0x00};
  keys[1].current = {0x20, 0x01, 0x04};
  keys[2].current = {0x70, 0x02, 0x01};
  const ButtonSlotMap map{{0, 4}, {1, kNoSlot}, {2, 0}, {3, 1}, {4, 200}};
  // Each mapped button's current code goes into its slot's three bytes, and every other byte of
  // the image stays zero.
  const KeyTableImage table = BuildKeyTable(map, keys);
  KeyTableImage expected{};
  expected[12] = 0x10, expected[13] = 0x01;             // key 0 -> slot 4
  expected[0] = 0x70, expected[1] = 0x02, expected[2] = 0x01;  // key 2 -> slot 0
  // key 1 unmapped, key 3 has no list entry, slot 200 lies beyond the table
  EXPECT_EQ(table, expected);
}

TEST(ZodezSequences, WriteStepsInTheirOrder) {
  using S = ZodezWriteStep;
  const auto list = [](std::span<const S> s) { return std::vector<S>(s.begin(), s.end()); };
  EXPECT_EQ(list(ZodezReapplySteps()), (std::vector{S::Settings, S::Macros, S::Keys}));
  EXPECT_EQ(list(ZodezSwitchSteps()),
            (std::vector{S::Keys, S::Macros, S::SettingsWithoutScreen}));
  EXPECT_EQ(list(ZodezRestoreDefaultsSteps()), (std::vector{S::Keys, S::Settings}));
}

TEST(ZodezFactoryButtons, ElevenButtonsWithDistinctCodes) {
  const auto buttons = ZodezFactoryButtons();
  // The pairwise comparison covers 55 pairs for 11 buttons.
  ASSERT_EQ(buttons.size(), 11u);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_NE(buttons[i].defaultCode, buttons[j].defaultCode) << i << " " << j;
}

}  // namespace
}  // namespace zodez
