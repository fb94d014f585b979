#include "protocol/key_panel_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zodez {
namespace {

constexpr KeyAssignment K(uint8_t c, uint8_t p1, uint8_t p2) { return {c, p1, p2}; }
constexpr KeyAssignment kDefault{0x10, 0x01, 0x00};  // left click, button 1's default
constexpr std::size_t kMacros = 3;

std::string Hex(KeyAssignment c) {
  char text[12];
  std::snprintf(text, sizeof text, "%02X %02X %02X", c.functionClass, c.p1, c.p2);
  return text;
}

KeyPanelFields Tab(KeyPanelTab tab) {
  KeyPanelFields f;
  f.tab = tab;
  return f;
}

// Fields the panel would hold, the code they build, and the tab it shows
// again. Every class the panel offers has a row.
struct Case {
  const char* what;
  KeyPanelFields fields;
  KeyAssignment code;
};

std::vector<Case> PanelCases() {
  std::vector<Case> cases;
  const auto add = [&](const char* what, KeyPanelFields f, KeyAssignment code) { cases.push_back({what, f, code}); };
  KeyPanelFields f = Tab(KeyPanelTab::kMouseButton);
  f.row = 2;
  add("mouse button: right", f, K(0x10, 0x02, 0x00));
  f = Tab(KeyPanelTab::kSwing);
  f.direction = 1, f.count = 5, f.delay = 3, f.speed = 2;
  add("swing right 5", f, K(0x11, 0x32, 0x85));
  f.direction = 0, f.count = 127, f.delay = 15, f.speed = 15;
  add("swing left 127", f, K(0x11, 0xFF, 0x7F));
  f = Tab(KeyPanelTab::kWheel);
  f.direction = 1, f.count = 3, f.delay = 0, f.speed = 1;
  add("wheel down 3", f, K(0x12, 0x01, 0xFD));
  f.direction = 1, f.count = 0, f.speed = 0;
  add("wheel down 0", f, K(0x12, 0x00, 0x80));
  f.direction = 0, f.count = 3;
  add("wheel up 3", f, K(0x12, 0x00, 0x03));
  f = Tab(KeyPanelTab::kDpi);
  f.row = 2;
  add("DPI cycle", f, K(0x13, 0x03, 0x00));
  f = Tab(KeyPanelTab::kFire);
  f.interval = 100, f.count = 3;
  add("fire", f, K(0x14, 100, 3));
  f = Tab(KeyPanelTab::kKeyboard);
  f.modifiers = 0x01, f.keyUsage = 0x04;
  add("Ctrl+A", f, K(0x20, 0x01, 0x04));
  f.modifiers = 0x10;
  add("right Ctrl+A", f, K(0x20, 0x10, 0x04));
  f.modifiers = 0x02, f.keyUsage = 0;
  add("Shift alone", f, K(0x20, 0x02, 0x00));
  f.modifiers = 0, f.keyUsage = 0x3A;
  add("F1", f, K(0x20, 0x00, 0x3A));
  f = Tab(KeyPanelTab::kMedia);
  f.row = 7;
  add("mute", f, K(0x30, 0xE2, 0x00));
  f = Tab(KeyPanelTab::kSystem);
  f.row = 1;
  add("sleep", f, K(0x40, 0x02, 0x00));
  f = Tab(KeyPanelTab::kMacro);
  f.macro = 2, f.repeatMode = 1;
  add("macro 2 mode 1", f, K(0x70, 0x02, 0x01));
  f.repeatMode = 4, f.count = 10;
  add("macro 2 ten times", f, K(0x71, 0x02, 0x0A));
  f = Tab(KeyPanelTab::kGun);
  f.gun = 3;
  add("gun 4", f, K(0x72, 0x03, 0x00));
  f = Tab(KeyPanelTab::kGKey);
  add("G key", f, K(0xA0, 0x02, 0x00));
  return cases;
}

TEST(KeyPanelFields, EveryTabBuildsItsCodeAndShowsItAgain) {
  for (const Case& c : PanelCases()) {
    EXPECT_EQ(Hex(CodeOfFields(c.fields, kDefault, kMacros)), Hex(c.code)) << c.what;
    EXPECT_EQ(FieldsOfCode(c.code, kDefault, kMacros), ClampFields(c.fields, kMacros)) << c.what;
  }
}

TEST(KeyPanelFields, EveryTableRowShowsAndRebuildsItself) {
  const std::pair<KeyPanelTab, std::span<const CodeTableRow>> tables[] = {
      {KeyPanelTab::kMouseButton, MouseButtonCodes()}, {KeyPanelTab::kDpi, DpiFunctionCodes()},
      {KeyPanelTab::kMedia, MediaCodes()}, {KeyPanelTab::kSystem, SystemControlCodes()}};
  const KeyAssignment noDefault = K(0x00, 0x00, 0x00);
  for (const auto& [tab, rows] : tables) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const KeyPanelFields f = FieldsOfCode(rows[i].code, noDefault, kMacros);
      EXPECT_EQ(f.tab, tab) << Hex(rows[i].code);
      EXPECT_EQ(f.row, static_cast<int>(i)) << Hex(rows[i].code);
      EXPECT_EQ(CodeOfFields(f, noDefault, kMacros), rows[i].code);
    }
  }
  // Shortcut rows are Ctrl + a key: they show on the keyboard tab and
  // rebuild as the same code; the shortcut tab builds its row.
  for (const CodeTableRow& row : ShortcutCodes()) {
    EXPECT_EQ(CodeOfFields(FieldsOfCode(row.code, noDefault, 0), noDefault, 0), row.code);
    KeyPanelFields s = Tab(KeyPanelTab::kShortcut);
    s.row = row.item;
    EXPECT_EQ(CodeOfFields(s, noDefault, 0), row.code);
  }
  // Every key the field can show, with every modifier check.
  for (const KeyboardKeyRow& row : KeyboardKeyTable()) {
    if (!KeyRowOfUsage(row.code.p2) || row.code.p1 != 0) continue;
    for (int check = 0; check <= 4; ++check) {
      const KeyAssignment code = K(0x20, ModifierBitsOfCheck(check), row.code.p2);
      EXPECT_EQ(CodeOfFields(FieldsOfCode(code, noDefault, 0), noDefault, 0), code) << row.labelKey;
    }
  }
}

// A modifier-only function used to be rebuilt as 20 00 00 as soon as its
// field was left.
TEST(KeyPanelFields, ModifierOnlyCodesKeepTheirModifier) {
  for (int r = 0; r < 8; ++r) {
    const KeyAssignment code = KeyboardKeyTable()[static_cast<std::size_t>(r)].code;
    const KeyPanelFields f = FieldsOfCode(code, kDefault, 0);
    EXPECT_EQ(f.tab, KeyPanelTab::kKeyboard);
    EXPECT_EQ(f.keyUsage, 0);
    EXPECT_EQ(ModifierCheckOf(f.modifiers), r % 4 + 1) << r;  // right-hand ones select the same check
    EXPECT_EQ(CodeOfFields(f, kDefault, 0), code) << Hex(code);
  }
}

TEST(KeyPanelFields, OutOfRangeFieldsAreClampedNotWrapped) {
  struct Clamped {
    const char* what;
    KeyPanelFields typed;
    KeyAssignment code;
  };
  KeyPanelFields swing = Tab(KeyPanelTab::kSwing);
  swing.direction = 0, swing.count = 200, swing.delay = 17, swing.speed = 40;
  KeyPanelFields wheel = Tab(KeyPanelTab::kWheel);
  wheel.direction = 0, wheel.count = 300;
  KeyPanelFields wheelDown = wheel;
  wheelDown.direction = 1, wheelDown.count = 130;
  KeyPanelFields fire = Tab(KeyPanelTab::kFire);
  fire.interval = 999, fire.count = -4;
  KeyPanelFields macro = Tab(KeyPanelTab::kMacro);
  macro.macro = 1, macro.repeatMode = 4, macro.count = 1000;
  KeyPanelFields gun = Tab(KeyPanelTab::kGun);
  gun.gun = 9;
  const Clamped cases[] = {
      {"swing count 200 stays left, nibbles at 15", swing, K(0x11, 0xFF, 0x7F)},
      {"wheel up 300 is up 127", wheel, K(0x12, 0x00, 0x7F)},
      {"wheel down 130 is down 127", wheelDown, K(0x12, 0x00, 0x81)},
      {"fire", fire, K(0x14, 0xFF, 0x00)},
      {"macro count", macro, K(0x71, 0x01, 0xFF)},
      {"gun", gun, K(0x72, 0x03, 0x00)},
  };
  for (const auto& c : cases) {
    const KeyAssignment built = CodeOfFields(c.typed, kDefault, kMacros);
    EXPECT_EQ(Hex(built), Hex(c.code)) << c.what;
    // What the panel shows after clamping builds the same code.
    EXPECT_EQ(CodeOfFields(ClampFields(c.typed, kMacros), kDefault, kMacros), built) << c.what;
  }
}

// A deleted macro (index past the library) or an empty combo never builds
// an index of 0xFF; the key goes back to its default.
TEST(KeyPanelFields, MissingSelectionsGiveTheDefault) {
  KeyPanelFields macro = Tab(KeyPanelTab::kMacro);
  for (int index : {-1, 3, 255, 1000}) {
    macro.macro = index;
    EXPECT_EQ(CodeOfFields(macro, kDefault, kMacros), kDefault) << index;
  }
  EXPECT_EQ(FieldsOfCode(K(0x70, 0x05, 0x00), kDefault, kMacros).macro, key_panel::kNoSelection);
  EXPECT_EQ(CodeOfFields(FieldsOfCode(K(0x70, 0x05, 0x00), kDefault, kMacros), kDefault, kMacros), kDefault);
  for (KeyPanelTab tab : {KeyPanelTab::kMouseButton, KeyPanelTab::kDpi, KeyPanelTab::kMedia, KeyPanelTab::kSystem,
                          KeyPanelTab::kShortcut, KeyPanelTab::kDefault, KeyPanelTab::kNone}) {
    KeyPanelFields f = Tab(tab);
    f.row = 99;
    EXPECT_EQ(CodeOfFields(f, kDefault, kMacros), kDefault) << static_cast<int>(tab);
  }
  // A button bit no row carries selects nothing.
  EXPECT_EQ(FieldsOfCode(K(0x10, 0x20, 0x00), kDefault, kMacros).row, key_panel::kNoSelection);
}

TEST(KeyPanelFields, TabChoiceFollowsTheClassAndTheDefault) {
  const std::pair<KeyAssignment, KeyPanelTab> cases[] = {
      {kDefault, KeyPanelTab::kDefault},           {K(0, 0, 0), KeyPanelTab::kDefault},
      {K(0x16, 0x90, 0x01), KeyPanelTab::kNone},   {K(0x22, 0x00, 0x01), KeyPanelTab::kNone},
      {K(0xA0, 0x1B, 0x00), KeyPanelTab::kGKey},   {K(0x20, 0x03, 0x04), KeyPanelTab::kKeyboard},
  };
  for (const auto& [code, tab] : cases) EXPECT_EQ(FieldsOfCode(code, kDefault, 0).tab, tab) << Hex(code);
  // Two modifiers at once: the checks hold one, so only the key stays.
  EXPECT_EQ(CodeOfFields(FieldsOfCode(K(0x20, 0x03, 0x04), kDefault, 0), kDefault, 0), K(0x20, 0x00, 0x04));
  // A usage no key row names empties the field.
  EXPECT_EQ(FieldsOfCode(K(0x20, 0x00, 0xF0), kDefault, 0).keyUsage, 0);
}

// Keys pressed in the keyboard field, one after the other, and the code
// the field builds after each.
TEST(KeyPanelFields, CapturedKeysBuildTheKeyboardCode) {
  struct Press {
    uint8_t scan;
    bool extended;
    const char* code;  // after the press; the previous one when the key is ignored
  };
  struct Sequence {
    const char* what;
    std::vector<Press> presses;
  };
  const Sequence sequences[] = {
      {"Ctrl then A", {{0x1D, false, "20 01 00"}, {0x1E, false, "20 01 04"}}},
      {"A then Ctrl keeps the key", {{0x1E, false, "20 00 04"}, {0x1D, false, "20 01 04"}}},
      {"right Ctrl selects the Ctrl check", {{0x1D, true, "20 01 00"}, {0x1E, false, "20 01 04"}}},
      {"right Shift then right Alt: the last modifier wins", {{0x36, true, "20 02 00"}, {0x38, true, "20 04 00"}}},
      {"keypad Enter is not Enter", {{0x1C, true, "20 00 58"}, {0x1C, false, "20 00 28"}}},
      {"a key with no row changes nothing", {{0x1E, false, "20 00 04"}, {0x59, false, "20 00 04"}, {0x1E, true, "20 00 04"}}},
  };
  for (const Sequence& s : sequences) {
    KeyPanelFields f = Tab(KeyPanelTab::kMacro);  // capture moves the fields to the keyboard tab
    KeyAssignment code = kDefault;
    for (const Press& p : s.presses) {
      if (const auto captured = CaptureKey(f, p.scan, p.extended)) {
        f = *captured;
        code = CodeOfFields(f, kDefault, kMacros);
      }
      EXPECT_EQ(Hex(code), p.code) << s.what;
    }
    EXPECT_EQ(f.tab, KeyPanelTab::kKeyboard) << s.what;
  }
}

TEST(KeyPanelFields, TypedNumbers) {
  const std::pair<const char*, int> cases[] = {{"12", 12}, {"", 0},   {"abc", 0},   {"-5", 0}, {" 7", 7},
                                               {"99999999999999999999", INT_MAX}, {"3x", 3}};
  for (const auto& [text, value] : cases) EXPECT_EQ(PanelNumber(text), value) << text;
}

}  // namespace
}  // namespace zodez
