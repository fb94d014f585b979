#pragma once
// The key assignment panel's fields and the code word they stand for, both
// ways. The panel shows a code in one of thirteen function tabs; each tab
// has a few fields (a table row, a direction, counts, nibbles, a modifier,
// a key, a macro). The panel and zodezctl's button syntax both go through
// these functions, so a code shown and rebuilt without a change stays the
// same code, and a value a field cannot hold is clamped, never wrapped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/key_assignment.h"

namespace zodez {

// The panel's function tabs, numbered as its combo's items.
enum class KeyPanelTab : int {
  kNone = -1,  // a class the panel has no tab for
  kDefault = 0,
  kMouseButton = 1,
  kSwing = 2,
  kWheel = 3,
  kDpi = 4,
  kFire = 5,
  kKeyboard = 6,
  kMedia = 7,
  kSystem = 8,
  kMacro = 9,
  kGun = 10,
  kShortcut = 11,
  kGKey = 12,
};
constexpr int kKeyPanelTabCount = 13;

// Field ranges.
namespace key_panel {
constexpr int kMaxRepeatCount = 127;  // swing and wheel counts (seven bits)
constexpr int kMaxNibble = 15;        // swing and wheel delay and speed
constexpr int kMaxByte = 255;         // fire interval and shots, macro repeat count
constexpr int kMaxModifierCheck = 4;  // 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win
constexpr int kCountedRepeatMode = 4; // repeat mode 4: the macro runs `count` times
constexpr int kMaxGun = 3;
constexpr int kNoSelection = -1;
}  // namespace key_panel

// What the panel's controls hold. Only the fields of `tab` mean anything.
struct KeyPanelFields {
  KeyPanelTab tab = KeyPanelTab::kNone;
  int row = key_panel::kNoSelection;  // mouse button, DPI, media, system or shortcut row
  int direction = 0;                  // swing: 0 left, 1 right; wheel: 0 up, 1 down
  int count = 0;                      // swing or wheel count, fire shots, macro repeat count
  int delay = 0;                      // swing and wheel: high nibble of p1
  int speed = 0;                      // swing and wheel: low nibble of p1
  int interval = 0;                   // fire key
  uint8_t modifiers = 0;              // keyboard: one modifier bit or none
  uint8_t keyUsage = 0;               // keyboard: the key in the field (0: field empty)
  int macro = key_panel::kNoSelection;  // macro list position
  int repeatMode = 0;                 // 0-3, or 4 for a counted repeat
  int gun = 0;

  friend bool operator==(const KeyPanelFields&, const KeyPanelFields&) = default;
};

// The fields that show `code` for a key whose default is `defaultCode`,
// with a macro library of macroCount macros. A code equal to the default
// shows the default tab. A value no row or macro holds leaves the
// selection empty; a modifier-only key code (Shift alone) selects its
// modifier with an empty key field.
KeyPanelFields FieldsOfCode(KeyAssignment code, KeyAssignment defaultCode, std::size_t macroCount);

// Every field inside its range: counts, nibbles and bytes clamped, a row
// past its table or a macro past the library left unselected, a modifier
// byte with more than one bit dropped. The panel shows these values.
KeyPanelFields ClampFields(KeyPanelFields fields, std::size_t macroCount);

// The code the fields build (after ClampFields). A tab whose selection is
// empty, the default tab and a tab the panel does not have give the
// default code; so does a macro that is no longer in the library.
KeyAssignment CodeOfFields(const KeyPanelFields& fields, KeyAssignment defaultCode,
                           std::size_t macroCount);

// The modifier check (0-4) of a modifier byte: left and right modifiers
// select the same check; none or several bits select 0.
int ModifierCheckOf(uint8_t modifiers);
// The modifier byte a check builds (0x01, 0x02, 0x04, 0x08; 0 for none).
uint8_t ModifierBitsOfCheck(int check);

// The keyboard key table row the key field shows for a usage (rows from 8
// on, plain keys); none when no row names it.
std::optional<std::size_t> KeyRowOfUsage(uint8_t usage);

// A key pressed in the keyboard field, named by its scan code and extended
// flag. A modifier selects its check (right-hand ones the same check as
// left-hand ones) and keeps the key; a plain key takes the field and keeps
// the modifier. The fields move to the keyboard tab. None for a key no row
// of the capture table names, or whose row is not a keyboard key: the
// fields stay as they were.
std::optional<KeyPanelFields> CaptureKey(KeyPanelFields fields, uint8_t scanCode, bool extended);

// A field typed as decimal text: no number gives 0, a number too large for
// an int saturates, a minus sign gives 0.
int PanelNumber(std::string_view text);

}  // namespace zodez
