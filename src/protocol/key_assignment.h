#pragma once
// Key assignment code words: the three bytes (class, p1, p2) that give every
// mouse button and keyboard key its function, the ready-made code tables the
// key panel offers, the keyboard key table, and the rule that names a code.
//
// Names are label keys ("zodez_key_left"); the UI turns them into text
// through the language files. Two classes carry no name of their own in the
// vendor's tables and are named here (see docs/key-codes.md):
//   class 0x16 (device function of the M8 button, factory 16 90 01)
//       -> "zodez_key_DPI_shift"
//   class 0x23 (device function, display only) -> "show_window"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

// Function classes (byte 0 of a code word).
namespace key_class {
constexpr uint8_t kNone = 0x00;
constexpr uint8_t kMouseButton = 0x10;
constexpr uint8_t kMouseSwing = 0x11;
constexpr uint8_t kWheelRepeat = 0x12;
constexpr uint8_t kDpiFunction = 0x13;
constexpr uint8_t kFireKey = 0x14;
constexpr uint8_t kM8Function = 0x16;
constexpr uint8_t kKeyboardKey = 0x20;
constexpr uint8_t kEditCommandAlt = 0x21;
constexpr uint8_t kEditCommand = 0x22;
constexpr uint8_t kDeviceFunction = 0x23;
constexpr uint8_t kConsumer = 0x30;
constexpr uint8_t kSystem = 0x40;
constexpr uint8_t kMacro = 0x70;
constexpr uint8_t kMacroCounted = 0x71;
constexpr uint8_t kGunKey = 0x72;
constexpr uint8_t kSpecialKey = 0xA0;
constexpr uint8_t kKeyboardMacroKey = 0xD0;
}  // namespace key_class

struct KeyAssignment {
  uint8_t functionClass = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;

  // Profiles store a code word as class x 65536 + p1 x 256 + p2. Bits above
  // 23 of a stored integer carry nothing and are dropped.
  static constexpr KeyAssignment FromInteger(uint32_t value) {
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
  }
  constexpr uint32_t ToInteger() const {
    return (uint32_t{functionClass} << 16) | (uint32_t{p1} << 8) | p2;
  }

  friend constexpr bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};

// One element of a key list: the key's position, its current code word and
// its default code word (the index is stored twice, as in the device lists).
struct KeyListEntry {
  uint16_t keyIndex = 0;
  KeyAssignment current;
  uint16_t keyIndexAgain = 0;
  KeyAssignment defaultCode;

  friend bool operator==(const KeyListEntry&, const KeyListEntry&) = default;
};

// Wheel repeat (class 0x12) stores "down n" as the 8-bit two's complement of
// n with bit 7 forced, "up n" as n (0-127).
uint8_t WheelRepeatParameter(bool down, uint8_t count);

// A row of a ready-made code table: the item's position in the panel's list,
// its code word and its label key (empty where the panel layout labels it).
struct CodeTableRow {
  uint16_t item;
  KeyAssignment code;
  std::string_view labelKey;
};

std::span<const CodeTableRow> MouseButtonCodes();    // 5 rows
std::span<const CodeTableRow> DpiFunctionCodes();    // 3 rows
std::span<const CodeTableRow> SystemControlCodes();  // 3 rows
std::span<const CodeTableRow> MediaCodes();          // 18 rows
std::span<const CodeTableRow> ShortcutCodes();       // 11 rows, labelled by the layout
std::span<const CodeTableRow> EditCommandCodes();    // 9 rows, display only
std::span<const CodeTableRow> SpecialKeyCodes();     // G key, smart key
std::span<const std::string_view> GunLabelKeys();    // gun index 0-3

// A row of the keyboard key table. Rows 0-112 carry a scan code and form the
// table by which a pressed key is recognised; the rest have none.
struct KeyboardKeyRow {
  std::string_view labelKey;
  uint16_t virtualKey;  // 0xFF: the key has no virtual-key code
  bool hasScanCode;
  uint8_t scanCode;
  bool extended;
  KeyAssignment code;
};

std::span<const KeyboardKeyRow> KeyboardKeyTable();  // 143 rows

// The first row of 0-112 whose scan code and extended flag match, as a row
// index of KeyboardKeyTable(); none when no such key exists.
std::optional<std::size_t> KeyForScanCode(uint8_t scanCode, bool extended);

// How a code word is shown. Label keys are joined with "+" once translated;
// a literal is shown as it is (a macro's own name, or the fixed "关闭" of a
// class no table knows).
struct DisplayName {
  std::vector<std::string> labelKeys;
  std::optional<std::string> literal;

  friend bool operator==(const DisplayName&, const DisplayName&) = default;
};

// The name of a code word, or none when the key gets no row in a list.
// macroNames are the macro library's names in list order.
std::optional<DisplayName> DisplayNameOf(KeyAssignment code,
                                         std::span<const std::string> macroNames);

// Turns a display name into text: each label key through translate, joined
// with "+"; a literal unchanged.
std::string DisplayText(const DisplayName& name,
                        const std::function<std::string(std::string_view)>& translate);

// Every label key the tables and the naming rule can produce, each once and
// sorted, so language files can be checked for completeness.
std::vector<std::string> KeyAssignmentLabelKeys();

}  // namespace zodez
