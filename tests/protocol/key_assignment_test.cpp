/*
 * Tests the mapping between a key's profile integer and its class and two parameters, the wheel
 * repeat byte, the keyboard key table's row layout and scan-code lookup, and the display names
 * built from a code. DisplayNameOf gives label keys, or literal macro names, which DisplayText
 * joins through a translator. KeyAssignmentLabelKeys must cover every label key that any code can
 * produce.
 */
#include "protocol/key_assignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zodez {
namespace {

// The arguments are class, first parameter and second parameter, in that order.
constexpr KeyAssignment K(uint8_t c, uint8_t p1, uint8_t p2) { return {c, p1, p2}; }

std::string Joined(const std::optional<DisplayName>& name) {
  if (!name) return "<none>";
  return DisplayText(*name, [](std::string_view key) { return std::string(key); });
}

// The class sits in bits 16 to 23, p1 in bits 8 to 15 and p2 in bits 0 to 7. For example, 1048832
// is 0x100100, which gives 10 01 00.
TEST(KeyAssignmentInteger, DecodesAndEncodesProfileIntegers) {
  struct Case {
    uint32_t integer;
    KeyAssignment code;
  } cases[] = {
      {1048832, K(0x10, 0x01, 0x00)},     // left button
      {0x2001'04, K(0x20, 0x01, 0x04)},   // Ctrl+A
      {0x00FF'FFFF, K(0xFF, 0xFF, 0xFF)},
      {0, K(0, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyAssignment::FromInteger(c.integer), c.code) << c.integer;
    EXPECT_EQ(c.code.ToInteger(), c.integer) << c.integer;
  }
  // Bits above the class byte carry nothing.
  EXPECT_EQ(KeyAssignment::FromInteger(0x7F10'0100), K(0x10, 0x01, 0x00));
}

// Each keyboard and media table code must survive the integer form.
TEST(KeyAssignmentInteger, EveryTableCodeRoundTrips) {
  for (const auto& row : KeyboardKeyTable())
    EXPECT_EQ(KeyAssignment::FromInteger(row.code.ToInteger()), row.code) << row.labelKey;
  for (const auto& row : MediaCodes())
    EXPECT_EQ(KeyAssignment::FromInteger(row.code.ToInteger()), row.code) << row.labelKey;
}

// Up stores the count itself. Down stores the count negated in one byte with bit 7 set: 3 gives
// 256 - 3 = 0xFD, 127 gives 0x81, and 0 gives bit 7 alone, 0x80.
TEST(WheelRepeat, DownIsTwosComplementWithBit7) {
  struct Case {
    bool down;
    uint8_t count;
    uint8_t p2;
  } cases[] = {{true, 3, 0xFD}, {false, 3, 0x03}, {true, 0, 0x80},
               {true, 127, 0x81}, {false, 127, 0x7F}};
  for (const auto& c : cases)
    EXPECT_EQ(WheelRepeatParameter(c.down, c.count), c.p2) << c.down << " " << int(c.count);
}

TEST(KeyboardKeyTable, ShapeMatchesTheRowGroups) {
  const auto table = KeyboardKeyTable();
  // There are 143 rows in groups: 8 modifiers, then keys with scan codes through row 112, then
  // class 0x30 to row 130, class 0x40 to row 133, five D0 A2 rows, and class 0xA0 rows.
  ASSERT_EQ(table.size(), 143u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& row = table[i];
    EXPECT_EQ(row.hasScanCode, i <= 112) << i;
    if (i < 8) {
      EXPECT_EQ(row.code.functionClass, 0x20) << i;
      EXPECT_EQ(row.code.p1, 1u << i) << i;  // one modifier bit per row, in bit order
      EXPECT_EQ(row.code.p2, 0) << i;
    } else if (i <= 112) {
      EXPECT_EQ(row.code.functionClass, 0x20) << i;
      EXPECT_EQ(row.code.p1, 0) << i;
      EXPECT_NE(row.code.p2, 0) << i;
    } else if (i <= 130) {
      EXPECT_EQ(row.code.functionClass, 0x30) << i;
    } else if (i <= 133) {
      EXPECT_EQ(row.code.functionClass, 0x40) << i;
    } else if (i <= 138) {
      // Rows 134 to 138 carry p2 values 1 to 5.
      EXPECT_EQ(row.code, K(0xD0, 0xA2, static_cast<uint8_t>(i - 133))) << i;
    } else {
      EXPECT_EQ(row.code.functionClass, 0xA0) << i;
    }
  }
  // No two scan-code rows share a scan code and extended flag, so the
  // capture table is unambiguous; no two rows share a code word.
  std::set<std::pair<int, bool>> scans;
  std::set<uint32_t> codes;
  // Only rows 0 to 112 have scan codes, so only they enter the scan-code uniqueness check.
  for (std::size_t i = 0; i <= 112; ++i)
    EXPECT_TRUE(scans.emplace(table[i].scanCode, table[i].extended).second) << i;
  for (const auto& row : table) EXPECT_TRUE(codes.insert(row.code.ToInteger()).second) << row.labelKey;
}

// The lookup returns a table row index, or nullopt when the pair of scan code and extended flag
// matches no row; the extended flag alone tells left Ctrl (row 0) from right Ctrl (row 4).
TEST(KeyForScanCode, FindsPlainAndExtendedKeys) {
  struct Case {
    uint8_t scan;
    bool extended;
    std::optional<std::size_t> row;
  } cases[] = {
      {0x1E, false, 8},    // A
      {0x1D, false, 0},    // left Ctrl
      {0x1D, true, 4},     // right Ctrl shares the scan code, extended
      {0x38, true, 6},     // right Alt
      {0x1C, false, 44},   // Enter
      {0x1C, true, 91},    // keypad Enter
      {0x45, false, 75},   // Pause
      {0x45, true, 86},    // Num Lock
      {0x37, true, 73},    // Print Screen
      {0x37, false, 88},   // keypad *
      {0x72, false, 112},  // last row with a scan code
      {0x1E, true, std::nullopt},
      {0x00, false, std::nullopt},
      {0x7F, false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyForScanCode(c.scan, c.extended), c.row) << std::hex << int(c.scan) << c.extended;
}

// Macro classes 0x70 and 0x71 name the macro at index p1 in the given list: p1 1 is "Combo", and
// p1 2, past the list, has no name. Bit 7 of p2 chooses right over left for swing. Classes 0x31
// and 0xFF give the same literal name.
TEST(DisplayNameOf, NamesEveryClassAsTheLanguageFilesExpect) {
  const std::vector<std::string> macros{"Reload", "Combo"};
  struct Case {
    KeyAssignment code;
    std::string expected;
  } cases[] = {
      {K(0x20, 0x00, 0x04), "keyboard_key_A"},
      {K(0x20, 0x01, 0x04), "keyboard_key_LCtrl+keyboard_key_A"},
      {K(0x20, 0x40, 0x2C), "keyboard_key_RAlt+keyboard_key_Space"},
      {K(0x20, 0x03, 0x04), "keyboard_key_A"},  // two modifier bits: only the key
      {K(0x20, 0x01, 0x00), "keyboard_key_LCtrl"},
      {K(0x00, 0x00, 0x00), "key_set_visible_text"},
      {K(0x00, 0x92, 0x01), "keyboard_key_Launch App2"},  // parameters alone decide
      {K(0x10, 0x01, 0x00), "zodez_key_left"},
      {K(0x10, 0x10, 0x00), "zodez_key_forward"},
      {K(0x11, 0x35, 0x05), "zodez_key_left_Swing"},
      {K(0x11, 0x35, 0x85), "zodez_key_right_Swing"},
      {K(0x12, 0x00, 0x03), "zodez_key_up_Swing"},
      {K(0x12, 0x00, 0xFD), "zodez_key_down_Swing"},
      {K(0x13, 0x03, 0x00), "zodez_key_DPI_loop"},
      {K(0x14, 0x64, 0x03), "zodez_key_fire_key"},
      {K(0x16, 0x90, 0x01), "zodez_key_DPI_shift"},
      {K(0x22, 0x00, 0x04), "custem_select_all"},
      {K(0x21, 0x00, 0x08), "custem_open"},
      {K(0x23, 0x00, 0x00), "show_window"},
      {K(0x30, 0x26, 0x02), "wed_stop"},
      {K(0x30, 0x83, 0x01), "media_text"},
      {K(0x40, 0x04, 0x00), "system_wake_up"},
      {K(0x70, 0x01, 0x02), "Combo"},
      {K(0x71, 0x00, 0x05), "Reload"},
      {K(0x72, 0x03, 0x00), "gun_4_txt"},
      {K(0xA0, 0x02, 0x00), "zodez_key_G_key"},
      {K(0xA0, 0x00, 0x00), "zodez_key_smart_key"},
      {K(0xA0, 0x1B, 0x00), "keyboard_key_GM"},
      {K(0xA0, 0x24, 0x00), "keyboard_key_COLOR"},
      {K(0xD0, 0xA2, 0x03), "zodez_key_G_key"},
      {K(0x31, 0x00, 0x00), "关闭"},
      {K(0xFF, 0x12, 0x34), "关闭"},
      // no name: the key gets no row
      {K(0x10, 0x20, 0x00), "<none>"},
      {K(0x13, 0x04, 0x00), "<none>"},
      {K(0x30, 0x00, 0x99), "<none>"},
      {K(0x70, 0x02, 0x00), "<none>"},  // no macro at position 2
      {K(0x72, 0x04, 0x00), "<none>"},
      {K(0xA0, 0x55, 0x00), "<none>"},
      {K(0x15, 0x00, 0x00), "<none>"},
      {K(0x50, 0x00, 0x00), "<none>"},
      {K(0xC0, 0x01, 0x01), "<none>"},
      // A zero parameter matches no row: an unknown usage or a bare
      // modifier combination is not named as every key of the table.
      {K(0x20, 0x00, 0x32), "<none>"},
      {K(0x20, 0x03, 0x00), "<none>"},
      {K(0x00, 0x05, 0x07), "<none>"},
  };
  // A failure prints the code's integer in hex.
  for (const auto& c : cases)
    EXPECT_EQ(Joined(DisplayNameOf(c.code, macros)), c.expected) << std::hex << c.code.ToInteger();
}

TEST(DisplayNameOf, MacroWithoutLibraryHasNoName) {
  // A macro class looked up against an empty macro list has no name.
  EXPECT_FALSE(DisplayNameOf(K(0x70, 0x00, 0x00), {}).has_value());
}

TEST(DisplayText, TranslatesLabelsAndKeepsLiterals) {
  // This translator turns LCtrl into "Ctrl" and every other key into "A". The macro name comes
  // through unchanged, so macro names are not treated as label keys.
  const auto translate = [](std::string_view key) {
    return key == "keyboard_key_LCtrl" ? std::string("Ctrl") : std::string("A");
  };
  EXPECT_EQ(DisplayText(*DisplayNameOf(K(0x20, 0x01, 0x04), {}), translate), "Ctrl+A");
  const std::vector<std::string> macros{"Ctrl+A macro"};
  EXPECT_EQ(DisplayText(*DisplayNameOf(K(0x70, 0x00, 0x00), macros), translate), "Ctrl+A macro");
}

TEST(KeyAssignmentLabelKeys, CoversEveryNameTheRuleCanProduce) {
  const auto keys = KeyAssignmentLabelKeys();
  const std::set<std::string> known(keys.begin(), keys.end());
  // Equal sizes mean the exported keys hold no duplicates.
  EXPECT_EQ(known.size(), keys.size());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const auto& key : {"keyboard_key_xiegang", "keyboard_key_<", "keyboard_key_Browaer Home",
                          "keyboard_key_Browser ForWard", "wed_stop", "gun_1_txt",
                          "zodez_key_smart_key", "key_set_visible_text"})
    EXPECT_TRUE(known.count(key)) << key;
  // Every class with sample parameters: no label outside the exported list.
  for (int cls = 0; cls < 256; ++cls)
    for (int p1 : {0x00, 0x01, 0x02, 0x04, 0x1B, 0x24, 0x83, 0xA2})
      for (int p2 : {0x00, 0x01, 0x02, 0x04, 0x26, 0x80, 0xFD}) {
        const auto name = DisplayNameOf(
            K(static_cast<uint8_t>(cls), static_cast<uint8_t>(p1), static_cast<uint8_t>(p2)), {});
        if (!name) continue;
        for (const auto& key : name->labelKeys)
          EXPECT_TRUE(known.count(key)) << key << " from " << std::hex << cls << " " << p1;
      }
}

}  // namespace
}  // namespace zodez
