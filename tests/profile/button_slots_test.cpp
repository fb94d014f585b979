// The slot each mouse button owns in the key table, and the per-model
// memory that keeps it when a reassigned button no longer carries its
// factory code.
#include "profile/button_slots.h"

#include <gtest/gtest.h>

#include <fstream>

#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

constexpr std::size_t kSlots = 16;
const std::string kModel = ButtonSlotModel(0x1a2b, 0x00c4);

// A complete map: button b in slot b.
ButtonSlotMap Identity() {
  ButtonSlotMap map;
  for (std::size_t key = 0; key < kSlots; ++key) {
    map[static_cast<int>(key)] = key < ZodezFactoryButtons().size() ? static_cast<int>(key) : zodez_layout::kNoSlot;
  }
  return map;
}

// A key table whose slots hold the factory codes of the buttons, reversed.
std::vector<std::uint8_t> ReversedFactoryTable() {
  std::vector<std::uint8_t> table(3 * kSlots, 0);
  const auto buttons = ZodezFactoryButtons();
  for (std::size_t b = 0; b < buttons.size(); ++b) {
    const std::size_t slot = buttons.size() - 1 - b;
    table[3 * slot] = buttons[b].defaultCode.functionClass;
    table[3 * slot + 1] = buttons[b].defaultCode.p1;
    table[3 * slot + 2] = buttons[b].defaultCode.p2;
  }
  return table;
}

TEST(ButtonSlots, ModelKeyIsLowerCaseHex) { EXPECT_EQ(kModel, "1a2b:00c4"); }

TEST(ButtonSlots, MatchingPrefersTheCodesTheProfileWrote) {
  // Key table with left and right swapped, as a profile with them swapped
  // leaves it; the factory codes alone would map each to the other's slot.
  std::vector<std::uint8_t> table(48, 0);
  const std::uint8_t rows[][3] = {{0x10, 0x02, 0}, {0x10, 0x01, 0}, {0x10, 0x04, 0}, {0x10, 0x01, 0}};
  for (std::size_t s = 0; s < std::size(rows); ++s) std::copy(rows[s], rows[s] + 3, table.begin() + 3 * s);
  std::vector<KeyListEntry> keys(11);
  keys[0].current = {0x10, 0x02, 0};
  keys[1].current = {0x10, 0x01, 0};
  keys[2].current = {0x10, 0x01, 0};  // middle also left: takes the next left slot
  const ButtonSlotMap map = MatchButtonSlots(table, kSlots, keys);
  EXPECT_EQ(map.at(0), 0);
  EXPECT_EQ(map.at(1), 1);
  EXPECT_EQ(map.at(2), 3);
  EXPECT_EQ(map.at(3), zodez_layout::kNoSlot);  // neither its code nor its factory code is present
}

TEST(ButtonSlotMemory, RecallsOnlyAMapThatFitsTheTable) {
  const std::string eleven = "[0,1,2,3,4,5,6,7,8,9,10]";
  struct Case {
    const char* name;
    std::string file;  // written as is
    std::size_t slotCount;
    bool recalled;
  } cases[] = {
      {"complete", "{\"" + kModel + "\": " + eleven + "}", kSlots, true},
      {"another model only", "{\"ffff:0001\": " + eleven + "}", kSlots, false},
      {"one button short", "{\"" + kModel + "\": [0,1,2,3,4,5,6,7,8,9]}", kSlots, false},
      {"two buttons in one slot", "{\"" + kModel + "\": [0,1,2,3,4,5,6,7,8,9,9]}", kSlots, false},
      {"slot past the table", "{\"" + kModel + "\": [0,1,2,3,4,5,6,7,8,9,16]}", kSlots, false},
      {"table smaller than the map", "{\"" + kModel + "\": " + eleven + "}", 10, false},
      {"negative slot", "{\"" + kModel + "\": [-1,1,2,3,4,5,6,7,8,9,10]}", kSlots, false},
      {"not a number", "{\"" + kModel + "\": [\"0\",1,2,3,4,5,6,7,8,9,10]}", kSlots, false},
      {"damaged file", "{\"" + kModel + "\": [0,1,", kSlots, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto file = folder.path() / kButtonSlotMemoryFile;
    std::ofstream(file, std::ios::binary) << c.file;
    const auto recalled = ButtonSlotMemory(file).Recall(kModel, c.slotCount);
    ASSERT_EQ(recalled.has_value(), c.recalled);
    if (recalled) {
      EXPECT_EQ(*recalled, Identity());
    }
  }
}

TEST(ButtonSlotMemory, RememberKeepsTheOtherModelsAndRefusesIncompleteMaps) {
  TempFolder folder;
  const auto file = folder.path() / "config" / kButtonSlotMemoryFile;  // the folder is made
  const ButtonSlotMemory memory(file);
  ButtonSlotMap incomplete = Identity();
  incomplete[4] = zodez_layout::kNoSlot;
  EXPECT_FALSE(memory.Remember(kModel, incomplete));
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(memory.Remember("ffff:0001", Identity()));
  ASSERT_TRUE(memory.Remember(kModel, Identity()));
  EXPECT_EQ(memory.Recall("ffff:0001", kSlots), Identity());
  EXPECT_EQ(memory.Recall(kModel, kSlots), Identity());
}

TEST(ButtonSlotMemory, ChoosesRememberedThenCompleteFactoryThenMatched) {
  TempFolder folder;
  const ButtonSlotMemory memory(folder.path() / kButtonSlotMemoryFile);
  const std::vector<std::uint8_t> table = ReversedFactoryTable();
  const std::vector<KeyListEntry> noKeys;
  const ButtonSlotMap matched = MatchButtonSlots(table, kSlots, noKeys);
  ASSERT_NE(matched, Identity());

  // Nothing remembered and an incomplete factory map: the table is matched,
  // and nothing is remembered from it.
  ButtonSlotMap incomplete = Identity();
  incomplete[0] = zodez_layout::kNoSlot;
  EXPECT_EQ(memory.Choose(kModel, incomplete, table, kSlots, noKeys), matched);
  EXPECT_FALSE(memory.Recall(kModel, kSlots));

  // A complete factory map is used and remembered; from then on the
  // remembered map wins over whatever the factory codes say.
  EXPECT_EQ(memory.Choose(kModel, Identity(), table, kSlots, noKeys), Identity());
  EXPECT_EQ(memory.Choose(kModel, incomplete, table, kSlots, noKeys), Identity());
}

}  // namespace
}  // namespace zodez
