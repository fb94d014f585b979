// The keyboard's slot memory: a remembered map is used only when it fits
// the keyboard's table, and positions without a slot are remembered as such;
// the mouse's memory of the same file is left alone.
#include "profile/key_slot_memory.h"

#include <gtest/gtest.h>

#include "profile/button_slots.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using namespace keyboard_layout;

TEST(KeySlotMemoryTest, RecallsOnlyMapsThatFitTheTable) {
  TempFolder folder;
  const KeySlotMemory memory(folder.path() / "key-slots.json");
  KeySlotMap map = EmptyKeySlotMap();
  map[0] = 5;
  map[64] = 0;
  ASSERT_TRUE(memory.Remember("320f:5088", map));
  EXPECT_EQ(memory.Recall("320f:5088", 132), map);
  EXPECT_FALSE(memory.Recall("320f:5088", 5));  // slot 5 is past a 5-slot table
  EXPECT_FALSE(memory.Recall("1234:0001", 132));

  struct Damage {
    const char* name;
    Json::Value list;
  };
  Json::Value twice(Json::arrayValue), shortList(Json::arrayValue), text(Json::arrayValue);
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    twice.append(k < 2 ? 7 : -1);
    text.append(k == 3 ? Json::Value("x") : Json::Value(-1));
  }
  shortList.append(1);
  for (const Damage& d : {Damage{"one slot twice", twice}, Damage{"short", shortList}, Damage{"text", text}}) {
    SCOPED_TRACE(d.name);
    Json::Value doc(Json::objectValue);
    doc["320f:5088"] = d.list;
    ASSERT_EQ(wirtejsonFile(folder.path() / "key-slots.json", doc), kJsonWritten);
    EXPECT_FALSE(memory.Recall("320f:5088", 132));
  }
}

TEST(KeySlotMemoryTest, KeepsTheMouseModelsBesideIt) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "key-slots.json";
  ButtonSlotMap mouse;
  for (std::size_t b = 0; b < ZodezFactoryButtons().size(); ++b) mouse[static_cast<int>(b)] = static_cast<int>(b);
  ASSERT_TRUE(ButtonSlotMemory(file).Remember("1a2b:00c4", mouse));
  ASSERT_TRUE(KeySlotMemory(file).Remember("320f:5088", EmptyKeySlotMap()));
  EXPECT_TRUE(ButtonSlotMemory(file).Recall("1a2b:00c4", 16));
  EXPECT_EQ(KeySlotMemory(file).Recall("320f:5088", 132), EmptyKeySlotMap());
  // A keyboard's list (with positions lacking a slot) is no mouse map.
  EXPECT_FALSE(ButtonSlotMemory(file).Recall("320f:5088", 132));
}

}  // namespace
}  // namespace zodez
