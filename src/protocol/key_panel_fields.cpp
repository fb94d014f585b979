// The key panel's fields <-> a code word.
#include "protocol/key_panel_fields.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <span>

namespace zodez {
namespace {

using namespace key_class;
using namespace key_panel;

// The first eight rows of KeyboardKeyTable() are the modifier rows. FillKeyOnly and CaptureKey
// compare a row index with this value to tell a modifier row from a plain-key row.
constexpr std::size_t kModifierRows = 8;   // keyboard key table rows 0-7
// KeyRowOfUsage starts its search at this row so that it only ever returns a plain-key row and
// never a modifier row.
constexpr std::size_t kFirstKeyRow = 8;
// This is the only code the G-key tab builds. FieldsOfCode sends every class 0xA0 code to that
// tab, so the smart key code (0xA0, 0x00, 0x00) is also shown there and is rebuilt as this code.
constexpr KeyAssignment kGKey{kSpecialKey, 0x02, 0x00};

// The lower bound is always 0, because every range in key_panel starts at 0.
int Clamp(int value, int max) { return std::clamp(value, 0, max); }

// The code table of a tab that selects a row; empty for the others.
std::span<const CodeTableRow> RowsOfTab(KeyPanelTab tab) {
  // Only the five tabs that select a row have a table. Every other tab gets an empty span, so
  // ClampFields resets its row to kNoSelection and RowCode returns the default code.
  switch (tab) {
    case KeyPanelTab::kMouseButton: return MouseButtonCodes();
    case KeyPanelTab::kDpi: return DpiFunctionCodes();
    case KeyPanelTab::kMedia: return MediaCodes();
    case KeyPanelTab::kSystem: return SystemControlCodes();
    case KeyPanelTab::kShortcut: return ShortcutCodes();
    default: return {};
  }
}

// Linear search for an exact three-byte match, where the first match wins. A code no row holds,
// such as (0x10, 0x20, 0x00) among the mouse buttons, gives kNoSelection.
int RowOf(std::span<const CodeTableRow> rows, KeyAssignment code) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].code == code) return static_cast<int>(i);
  return kNoSelection;
}

// True only when exactly one bit is set: 0x02 passes, while 0x03 and 0 fail. The panel's modifier
// field holds one modifier or none, so this decides what it may keep.
bool SingleModifier(uint8_t bits) { return std::has_single_bit(bits); }

// Class 0x20 with at most one parameter set: a row of the keyboard key
// table with the same parameters names it. A modifier row keeps its
// modifier (the key field stays empty), a plain key row its key.
void FillKeyOnly(KeyPanelFields& fields, KeyAssignment code) {
  // Walks the table in order, and the first row whose p1 and p2 both equal the code's decides.
  // When no row matches, the fields keep their empty defaults, so the code is rebuilt as (0x20,
  // 0x00, 0x00).
  const auto table = KeyboardKeyTable();
  for (std::size_t r = 0; r < table.size(); ++r) {
    const KeyAssignment row = table[r].code;
    if (row.p1 != code.p1 || row.p2 != code.p2) continue;
    // Example: (0x20, 0x1B, 0x00) first meets the GM row (0xA0, 0x1B, 0x00) at row 140, so the
    // search stops and both fields stay empty.
    if (row.functionClass != kKeyboardKey) break;  // a row of another class names no key here
    // Example: (0x20, 0x20, 0x00) matches row 5, so modifiers becomes 0x20 and the key field stays
    // empty.
    if (r < kModifierRows) fields.modifiers = row.p1;
    else if (row.p1 == 0) fields.keyUsage = row.p2;
    return;
  }
}

void FillKeyboard(KeyPanelFields& fields, KeyAssignment code) {
  fields.tab = KeyPanelTab::kKeyboard;
  if (code.p1 > 0x80) {
    const int shortcut = RowOf(ShortcutCodes(), code);
    if (shortcut != kNoSelection) {
      fields.tab = KeyPanelTab::kShortcut;
      fields.row = shortcut;
      return;
    }
  }
  // A code with at most one byte set is either a pure modifier or a pure key. For example, (0x20,
  // 0x00, 0x04) matches row 8 and fills keyUsage with 0x04.
  if (code.p1 == 0 || code.p2 == 0) {
    FillKeyOnly(fields, code);
    return;
  }
  // Several modifiers at once: the checks hold one, so the key stays alone.
  fields.modifiers = SingleModifier(code.p1) ? code.p1 : 0;
  // The key is kept only if a plain-key row names it. Usage 0x32 has no row (the table goes from
  // 0x31 to 0x33), so (0x20, 0x01, 0x32) shows Ctrl with an empty key field.
  fields.keyUsage = KeyRowOfUsage(code.p2) ? code.p2 : 0;
}

// Any row outside the tab's table, kNoSelection included, falls back to the default code.
KeyAssignment RowCode(const KeyPanelFields& fields, KeyAssignment defaultCode) {
  const auto rows = RowsOfTab(fields.tab);
  if (fields.row < 0 || static_cast<std::size_t>(fields.row) >= rows.size()) return defaultCode;
  return rows[static_cast<std::size_t>(fields.row)].code;
}

// Delay goes in the high nibble and speed in the low nibble. Both are already clamped to 0-15, so
// delay 3 with speed 10 gives 0x3A.
uint8_t Nibbles(const KeyPanelFields& fields) {
  return static_cast<uint8_t>(fields.delay << 4 | fields.speed);
}

}  // namespace

// Left and right versions of a modifier map to the same check. For example, 0x40 is bit 6, so 6 %
// 4 + 1 = 3, the same check that 0x04 gives.
int ModifierCheckOf(uint8_t modifiers) {
  if (!SingleModifier(modifiers)) return 0;
  // Bits 0-3 are the left-hand modifiers, 4-7 the right-hand ones.
  const int bit = std::countr_zero(modifiers);
  return bit % 4 + 1;
}

// Only left-hand bits come back, so a right-hand modifier that goes through its check is rebuilt
// as the left-hand one: 0x20 gives check 2, which gives 0x02.
uint8_t ModifierBitsOfCheck(int check) {
  if (check < 1 || check > kMaxModifierCheck) return 0;
  return static_cast<uint8_t>(1u << (check - 1));
}

std::optional<std::size_t> KeyRowOfUsage(uint8_t usage) {
  // Usage 0 means the key field is empty, so it never names a row.
  if (usage == 0) return std::nullopt;
  const auto table = KeyboardKeyTable();
  for (std::size_t r = kFirstKeyRow; r < table.size(); ++r) {
    const KeyAssignment row = table[r].code;
    if (row.functionClass == kKeyboardKey && row.p1 == 0 && row.p2 == usage) return r;
  }
  return std::nullopt;
}

// The fields are taken by value. On nullopt the caller's copy is untouched; on success the caller
// gets the changed copy.
std::optional<KeyPanelFields> CaptureKey(KeyPanelFields fields, uint8_t scanCode, bool extended) {
  const std::optional<std::size_t> row = KeyForScanCode(scanCode, extended);
  if (!row) return std::nullopt;
  const KeyAssignment code = KeyboardKeyTable()[*row].code;
  if (code.functionClass != kKeyboardKey) return std::nullopt;
  fields.tab = KeyPanelTab::kKeyboard;
  if (*row < kModifierRows) {
    // The modifier is folded onto its left-hand bit through its check: right Shift (0x20) becomes
    // 0x02, and the key field is left as it was.
    fields.modifiers = ModifierBitsOfCheck(ModifierCheckOf(code.p1));
  } else {
    // A plain key keeps an existing modifier only when that modifier is a single bit.
    if (!SingleModifier(fields.modifiers)) fields.modifiers = 0;
    fields.keyUsage = code.p2;
  }
  return fields;
}

// Only leading spaces are skipped, and trailing text is ignored. For example, " 42" gives 42,
// "12x" gives 12, "-5" is clamped to 0, "abc" gives 0, and from_chars rejects a leading '+', which
// also gives 0.
int PanelNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end == text.data()) return 0;
  // An out-of-range result has no usable value, so its sign decides: a huge negative number gives
  // 0 and a huge positive one gives INT_MAX.
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? 0 : INT_MAX;
  return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

KeyPanelFields ClampFields(KeyPanelFields f, std::size_t macroCount) {
  const std::size_t rows = RowsOfTab(f.tab).size();
  if (f.row < 0 || static_cast<std::size_t>(f.row) >= rows) f.row = kNoSelection;
  f.direction = f.direction != 0 ? 1 : 0;
  // Swing and wheel counts have only seven bits, because bit 7 of p2 holds the direction. Fire
  // shots and macro counts can use a full byte.
  const bool repeat = f.tab == KeyPanelTab::kSwing || f.tab == KeyPanelTab::kWheel;
  f.count = Clamp(f.count, repeat ? kMaxRepeatCount : kMaxByte);
  f.delay = Clamp(f.delay, kMaxNibble);
  f.speed = Clamp(f.speed, kMaxNibble);
  f.interval = Clamp(f.interval, kMaxByte);
  if (!SingleModifier(f.modifiers)) f.modifiers = 0;
  if (!KeyRowOfUsage(f.keyUsage)) f.keyUsage = 0;
  // The macro must name an existing entry in the library and must also fit in the p1 byte.
  if (f.macro < 0 || static_cast<std::size_t>(f.macro) >= macroCount || f.macro > kMaxByte)
    f.macro = kNoSelection;
  f.repeatMode = Clamp(f.repeatMode, kCountedRepeatMode);
  f.gun = Clamp(f.gun, kMaxGun);
  return f;
}

// A code equal to the default takes the default tab whatever its class. Every other code is sorted
// by its class byte.
KeyPanelFields FieldsOfCode(KeyAssignment code, KeyAssignment defaultCode, std::size_t macroCount) {
  KeyPanelFields f;
  if (code == defaultCode) {
    f.tab = KeyPanelTab::kDefault;
    return f;
  }
  switch (code.functionClass) {
    case kNone:
      f.tab = KeyPanelTab::kDefault;
      break;
    case kMouseButton:
    case kDpiFunction:
    case kConsumer:
    case kSystem:
      f.tab = code.functionClass == kMouseButton ? KeyPanelTab::kMouseButton
              : code.functionClass == kDpiFunction ? KeyPanelTab::kDpi
              : code.functionClass == kConsumer    ? KeyPanelTab::kMedia
                                                   : KeyPanelTab::kSystem;
      // The row may stay kNoSelection when the table lacks the exact code.
      f.row = RowOf(RowsOfTab(f.tab), code);
      break;
    case kMouseSwing:
    case kWheelRepeat:
      f.tab = code.functionClass == kMouseSwing ? KeyPanelTab::kSwing : KeyPanelTab::kWheel;
      f.delay = code.p1 >> 4;
      f.speed = code.p1 & 0x0F;
      // Example: wheel p2 0xFD gives direction 1 and count (0x80 - 0x7D) & 0x7F = 3. Swing p2 0x85
      // gives right, 5.
      f.direction = code.p2 >> 7;
      // Wheel down n is stored as 0x80 - n with bit 7 set; down 0 is 0x80.
      f.count = f.tab == KeyPanelTab::kWheel && f.direction != 0 ? (0x80 - (code.p2 & 0x7F)) & 0x7F
                                                                 : code.p2 & 0x7F;
      break;
    case kFireKey:
      f.tab = KeyPanelTab::kFire;
      f.interval = code.p1;
      f.count = code.p2;
      break;
    case kKeyboardKey:
      FillKeyboard(f, code);
      break;
    case kMacro:
    case kMacroCounted:
      f.tab = KeyPanelTab::kMacro;
      f.macro = code.p1;
      // Class 0x71 is the counted mode, with p2 as the count. Class 0x70 takes p2 as the repeat
      // mode, capped at 3, so a p2 of 7 shows mode 3.
      f.repeatMode = code.functionClass == kMacroCounted ? kCountedRepeatMode
                                                         : std::min<int>(code.p2, kCountedRepeatMode - 1);
      if (code.functionClass == kMacroCounted) f.count = code.p2;
      break;
    case kGunKey:
      f.tab = KeyPanelTab::kGun;
      f.gun = code.p1;
      break;
    case kSpecialKey:
      f.tab = KeyPanelTab::kGKey;
      break;
    // Classes with no tab, such as 0x16, 0x21-0x23 and 0xD0, leave the tab as kNone. CodeOfFields
    // then gives the default code for them.
    default:
      break;
  }
  // The final clamp pulls every field into range, for example turning a macro index past the
  // library into kNoSelection, or a gun index of 9 into 3.
  return ClampFields(f, macroCount);
}

KeyAssignment CodeOfFields(const KeyPanelFields& raw, KeyAssignment defaultCode, std::size_t macroCount) {
  // Clamping first means every narrowing cast below stays inside its byte or bits, so no value
  // wraps.
  const KeyPanelFields f = ClampFields(raw, macroCount);
  switch (f.tab) {
    case KeyPanelTab::kMouseButton:
    case KeyPanelTab::kDpi:
    case KeyPanelTab::kMedia:
    case KeyPanelTab::kSystem:
    case KeyPanelTab::kShortcut:
      return RowCode(f, defaultCode);
    case KeyPanelTab::kSwing:
      // The count is at most 127, so the direction bit never collides with it: right with a count
      // of 5 gives 0x85.
      return {kMouseSwing, Nibbles(f), static_cast<uint8_t>((f.direction ? 0x80 : 0) | f.count)};
    case KeyPanelTab::kWheel:
      // Following the header's rule, down 3 is stored as 0xFD, and FieldsOfCode decodes that back
      // to 3.
      return {kWheelRepeat, Nibbles(f), WheelRepeatParameter(f.direction != 0, static_cast<uint8_t>(f.count))};
    case KeyPanelTab::kFire:
      return {kFireKey, static_cast<uint8_t>(f.interval), static_cast<uint8_t>(f.count)};
    case KeyPanelTab::kKeyboard:
      // Both fields are already checked by ClampFields. With both fields empty, the result is
      // (0x20, 0x00, 0x00).
      return {kKeyboardKey, f.modifiers, f.keyUsage};
    case KeyPanelTab::kMacro:
      // A macro that left the library builds nothing that points past it.
      if (f.macro == kNoSelection) return defaultCode;
      // The counted mode puts the count in p2 under class 0x71. Modes 0-3 go in p2 under class
      // 0x70.
      if (f.repeatMode == kCountedRepeatMode)
        return {kMacroCounted, static_cast<uint8_t>(f.macro), static_cast<uint8_t>(f.count)};
      return {kMacro, static_cast<uint8_t>(f.macro), static_cast<uint8_t>(f.repeatMode)};
    case KeyPanelTab::kGun:
      return {kGunKey, static_cast<uint8_t>(f.gun), 0};
    case KeyPanelTab::kGKey:
      return kGKey;
    // The default and none tabs leave the switch and give the default code below.
    case KeyPanelTab::kDefault:
    case KeyPanelTab::kNone:
      break;
  }
  return defaultCode;
}

}  // namespace zodez
