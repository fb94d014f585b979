/*
 * Checks the two-step path from a Linux evdev key code to a PC scan code, and from that scan code
 * to a row of the keyboard key table. Every code from 0 to KEY_MAX must either reach the label
 * written by hand for it or have no scan code at all. Every row marked with a scan code must be
 * reached by exactly one key. Keys that share a scan byte are pinned to code and extended flag,
 * and XKB keycodes are checked as evdev codes shifted by eight.
 */
#include "platform/scan_codes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <string>
#include <string_view>

#include "protocol/key_assignment.h"

namespace zodez {
namespace {

// What each Linux key is called in the keyboard key table, written from the
// kernel's key names so the scan code table is checked against an
// independent source: a wrong scan code or flag lands on another row or none.
const std::map<uint32_t, std::string_view>& ExpectedLabels() {
  // Built once, on the first call, as a function-local static. The repeated calls inside the loops
  // therefore search the same map, so find() can be compared with end().
  static const std::map<uint32_t, std::string_view> labels{
      {KEY_LEFTCTRL, "keyboard_key_LCtrl"},   {KEY_LEFTSHIFT, "keyboard_key_LShift"},
      {KEY_LEFTALT, "keyboard_key_LAlt"},     {KEY_LEFTMETA, "keyboard_key_LWin"},
      {KEY_RIGHTCTRL, "keyboard_key_RCtrl"},  {KEY_RIGHTSHIFT, "keyboard_key_RShift"},
      {KEY_RIGHTALT, "keyboard_key_RAlt"},    {KEY_RIGHTMETA, "keyboard_key_RWin"},
      {KEY_A, "keyboard_key_A"}, {KEY_B, "keyboard_key_B"}, {KEY_C, "keyboard_key_C"},
      {KEY_D, "keyboard_key_D"}, {KEY_E, "keyboard_key_E"}, {KEY_F, "keyboard_key_F"},
      {KEY_G, "keyboard_key_G"}, {KEY_H, "keyboard_key_H"}, {KEY_I, "keyboard_key_I"},
      {KEY_J, "keyboard_key_J"}, {KEY_K, "keyboard_key_K"}, {KEY_L, "keyboard_key_L"},
      {KEY_M, "keyboard_key_M"}, {KEY_N, "keyboard_key_N"}, {KEY_O, "keyboard_key_O"},
      {KEY_P, "keyboard_key_P"}, {KEY_Q, "keyboard_key_Q"}, {KEY_R, "keyboard_key_R"},
      {KEY_S, "keyboard_key_S"}, {KEY_T, "keyboard_key_T"}, {KEY_U, "keyboard_key_U"},
      {KEY_V, "keyboard_key_V"}, {KEY_W, "keyboard_key_W"}, {KEY_X, "keyboard_key_X"},
      {KEY_Y, "keyboard_key_Y"}, {KEY_Z, "keyboard_key_Z"},
      {KEY_1, "keyboard_key_1"}, {KEY_2, "keyboard_key_2"}, {KEY_3, "keyboard_key_3"},
      {KEY_4, "keyboard_key_4"}, {KEY_5, "keyboard_key_5"}, {KEY_6, "keyboard_key_6"},
      {KEY_7, "keyboard_key_7"}, {KEY_8, "keyboard_key_8"}, {KEY_9, "keyboard_key_9"},
      {KEY_0, "keyboard_key_0"},
      {KEY_ENTER, "keyboard_key_Enter"},      {KEY_ESC, "keyboard_key_Esc"},
      {KEY_BACKSPACE, "keyboard_key_BackSpace"}, {KEY_TAB, "keyboard_key_Tab"},
      {KEY_SPACE, "keyboard_key_Space"},      {KEY_MINUS, "keyboard_key_-"},
      {KEY_EQUAL, "keyboard_key_="},          {KEY_LEFTBRACE, "keyboard_key_["},
      {KEY_RIGHTBRACE, "keyboard_key_]"},     {KEY_BACKSLASH, "keyboard_key_xiegang"},
      {KEY_SEMICOLON, "keyboard_key_;"},      {KEY_APOSTROPHE, "keyboard_key_'"},
      {KEY_GRAVE, "keyboard_key_`"},          {KEY_COMMA, "keyboard_key_<"},
      {KEY_DOT, "keyboard_key_."},            {KEY_SLASH, "keyboard_key_/"},
      {KEY_CAPSLOCK, "keyboard_key_Caplk"},
      {KEY_F1, "keyboard_key_F1"},   {KEY_F2, "keyboard_key_F2"},   {KEY_F3, "keyboard_key_F3"},
      {KEY_F4, "keyboard_key_F4"},   {KEY_F5, "keyboard_key_F5"},   {KEY_F6, "keyboard_key_F6"},
      {KEY_F7, "keyboard_key_F7"},   {KEY_F8, "keyboard_key_F8"},   {KEY_F9, "keyboard_key_F9"},
      {KEY_F10, "keyboard_key_F10"}, {KEY_F11, "keyboard_key_F11"}, {KEY_F12, "keyboard_key_F12"},
      {KEY_SYSRQ, "keyboard_key_Print Scr"},  {KEY_SCROLLLOCK, "keyboard_key_Scroll Lock"},
      {KEY_PAUSE, "keyboard_key_Pause"},      {KEY_INSERT, "keyboard_key_Insert"},
      {KEY_HOME, "keyboard_key_Home"},        {KEY_PAGEUP, "keyboard_key_Page Up"},
      {KEY_DELETE, "keyboard_key_Delete"},    {KEY_END, "keyboard_key_End"},
      {KEY_PAGEDOWN, "keyboard_key_Page Down"}, {KEY_RIGHT, "keyboard_key_Right"},
      {KEY_LEFT, "keyboard_key_Left"},        {KEY_DOWN, "keyboard_key_Down"},
      {KEY_UP, "keyboard_key_Up"},            {KEY_NUMLOCK, "keyboard_key_Num Lock"},
      {KEY_KPSLASH, "keyboard_key_Num /"},    {KEY_KPASTERISK, "keyboard_key_Num *"},
      {KEY_KPMINUS, "keyboard_key_Num -"},    {KEY_KPPLUS, "keyboard_key_Num +"},
      {KEY_KPENTER, "keyboard_key_Num Enter"},
      {KEY_KP1, "keyboard_key_Num 1"}, {KEY_KP2, "keyboard_key_Num 2"},
      {KEY_KP3, "keyboard_key_Num 3"}, {KEY_KP4, "keyboard_key_Num 4"},
      {KEY_KP5, "keyboard_key_Num 5"}, {KEY_KP6, "keyboard_key_Num 6"},
      {KEY_KP7, "keyboard_key_Num 7"}, {KEY_KP8, "keyboard_key_Num 8"},
      {KEY_KP9, "keyboard_key_Num 9"}, {KEY_KP0, "keyboard_key_Num 0"},
      {KEY_KPDOT, "keyboard_key_Decimal"},    {KEY_COMPOSE, "keyboard_key_App"},
      // The international keys, by the HID usage their rows carry.
      {KEY_102ND, "keyboard_key_K45"},        // non-US backslash, usage 0x64
      {KEY_RO, "keyboard_key_K56"},           // International1, 0x87
      {KEY_YEN, "keyboard_key_K14"},          // International3, 0x89
      {KEY_KPCOMMA, "keyboard_key_K107"},     // keypad comma, 0x85
      {KEY_MUHENKAN, "keyboard_key_K131"},    // International5, 0x8B
      {KEY_HENKAN, "keyboard_key_K132"},      // International4, 0x8A
      {KEY_KATAKANAHIRAGANA, "keyboard_key_K133"},  // International2, 0x88
      {KEY_HANJA, "keyboard_key_K150"},       // LANG2, 0x91
      {KEY_HANGEUL, "keyboard_key_K151"},     // LANG1, 0x90
  };
  return labels;
}

// Runs both lookups the way a key press would. The two marker strings show, in a failed
// comparison, which step gave nothing: the scan code or the table row.
std::string LabelOfEvdev(uint32_t evdev) {
  const auto scan = ScanCodeForEvdevKey(evdev);
  if (!scan) return "<no scan code>";
  const auto row = KeyForScanCode(scan->code, scan->extended);
  if (!row) return "<no row>";
  // The row is an index into KeyboardKeyTable(), and its label key is turned into a std::string to
  // match the return type.
  return std::string(KeyboardKeyTable()[*row].labelKey);
}

// Keys outside ExpectedLabels() must have no scan code. Giving a new evdev key a scan code
// therefore fails here until its label is added to the map.
TEST(ScanCodes, EveryLinuxKeyLandsOnItsOwnRowAndNoOtherKeyOnAny) {
  for (uint32_t evdev = 0; evdev <= KEY_MAX; ++evdev) {
    const auto expected = ExpectedLabels().find(evdev);
    if (expected != ExpectedLabels().end()) {
      EXPECT_EQ(LabelOfEvdev(evdev), expected->second) << "evdev " << evdev;
    } else {
      // Only the first step is checked, since a key with no scan code can never reach a row.
      EXPECT_FALSE(ScanCodeForEvdevKey(evdev).has_value()) << "evdev " << evdev;
    }
  }
}

// Counts how many evdev keys land on each row. Two keys sharing code and flag would give their row
// a count of 2. A scan-coded row that no key reaches reads 0 through operator[].
TEST(ScanCodes, EveryScanCodedRowIsReachedByExactlyOneKey) {
  std::map<std::size_t, int> reached;
  for (uint32_t evdev = 0; evdev <= KEY_MAX; ++evdev) {
    const auto scan = ScanCodeForEvdevKey(evdev);
    if (!scan) continue;
    const auto row = KeyForScanCode(scan->code, scan->extended);
    // Keys outside the expected map count too, so an extra key landing on a row that is already
    // used is caught here.
    if (row) ++reached[*row];
  }
  const auto table = KeyboardKeyTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    if (table[row].hasScanCode) {
      EXPECT_EQ(reached[row], 1) << table[row].labelKey;
    }
  }
}

// The keys whose scan code shares its byte with another key or leaves the
// plain numbering, pinned to code and flag.
TEST(ScanCodes, KeysThatShareAScanByteDifferByTheExtendedFlag) {
  // Each pair shares one scan byte, such as 0x45 for Num Lock with the extended flag and Pause
  // without it, so only the flag tells them apart. The arrows and editing keys are pinned with
  // their extended flag set.
  struct Case {
    uint32_t evdev;
    PcScanCode scan;
  } cases[] = {
      {KEY_NUMLOCK, {0x45, true}},  {KEY_PAUSE, {0x45, false}},
      {KEY_ENTER, {0x1C, false}},   {KEY_KPENTER, {0x1C, true}},
      {KEY_LEFTCTRL, {0x1D, false}}, {KEY_RIGHTCTRL, {0x1D, true}},
      {KEY_LEFTALT, {0x38, false}}, {KEY_RIGHTALT, {0x38, true}},
      {KEY_RIGHTSHIFT, {0x36, true}}, {KEY_LEFTSHIFT, {0x2A, false}},
      {KEY_SYSRQ, {0x37, true}},    {KEY_KPASTERISK, {0x37, false}},
      {KEY_SLASH, {0x35, false}},   {KEY_KPSLASH, {0x35, true}},
      {KEY_HOME, {0x47, true}},     {KEY_KP7, {0x47, false}},
      {KEY_UP, {0x48, true}},       {KEY_LEFT, {0x4B, true}},
      {KEY_RIGHT, {0x4D, true}},    {KEY_DOWN, {0x50, true}},
      {KEY_INSERT, {0x52, true}},   {KEY_DELETE, {0x53, true}},
      {KEY_END, {0x4F, true}},      {KEY_PAGEUP, {0x49, true}},
      {KEY_PAGEDOWN, {0x51, true}}, {KEY_LEFTMETA, {0x5B, true}},
      {KEY_RIGHTMETA, {0x5C, true}}, {KEY_COMPOSE, {0x5D, true}},
      {KEY_HANGEUL, {0x72, false}}, {KEY_HANJA, {0x71, false}},
      {KEY_RO, {0x73, false}},      {KEY_YEN, {0x7D, false}},
  };
  for (const auto& c : cases) {
    const auto scan = ScanCodeForEvdevKey(c.evdev);
    // ASSERT ends the test at the first key without a scan code, so the two checks below never
    // dereference an empty optional.
    ASSERT_TRUE(scan.has_value()) << "evdev " << c.evdev;
    EXPECT_EQ(scan->code, c.scan.code) << "evdev " << c.evdev;
    EXPECT_EQ(scan->extended, c.scan.extended) << "evdev " << c.evdev;
  }
}

// XKB keycodes are evdev codes plus eight, so KEY_A, evdev 30, is XKB 38. Keycodes 0 to 7 have no
// evdev code, 8 is evdev 0, and 0xFFFFFFFF lies far above KEY_MAX, so each of them gives nothing.
TEST(ScanCodes, XkbKeycodesAreEvdevCodesPlusEight) {
  EXPECT_EQ(ScanCodeForXkbKeycode(KEY_A + 8), ScanCodeForEvdevKey(KEY_A));
  EXPECT_EQ(ScanCodeForXkbKeycode(KEY_KPENTER + 8), ScanCodeForEvdevKey(KEY_KPENTER));
  for (uint32_t below : {0u, 1u, 7u}) EXPECT_FALSE(ScanCodeForXkbKeycode(below)) << below;
  EXPECT_FALSE(ScanCodeForXkbKeycode(8));  // evdev 0 is no key
  EXPECT_FALSE(ScanCodeForXkbKeycode(0xFFFFFFFFu));
}

}  // namespace
}  // namespace zodez
