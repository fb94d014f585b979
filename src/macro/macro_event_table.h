#pragma once
// The events a recording or a hand insertion makes, as the event objects of
// a macro file ({"Action", "Button", "Type"}), and how a row shows an event:
// the label key of its key or mouse action and the style of its two labels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "platform/input_capture.h"

namespace zodez {

// One row of the mouse event table. Bit 7 of the type byte means "down";
// the event's "Type" is the type byte without it.
struct MouseEventRow {
  uint8_t button;  // "Button"; the distance for the cursor moves
  uint8_t typeByte;
  std::string_view labelKey;
};

// Rows 0-9: left, right, middle, forward, back, each down then up.
// Rows 10-13: cursor moves left, right, up, down (hand insertion only).
inline constexpr std::size_t kMouseEventRows = 14;
inline constexpr std::size_t kFirstMoveRow = 10;
const std::array<MouseEventRow, kMouseEventRows>& MouseEventTable();

// The table row of a button going down or up.
std::size_t MouseEventRowOf(MouseButton button, bool down);

// The event object of table row ROW; DISTANCE is the "Button" of the moves.
Json::Value MouseEvent(std::size_t row, uint8_t distance = 0);

// The event object of a key going down or up; none for a key the keyboard
// key table does not hold. Modifiers (rows 0-7) give Type 9 with their
// modifier bit, every other key Type 10 with its HID usage.
std::optional<Json::Value> KeyEvent(PcScanCode key, bool down);

// How a row shows its event.
enum class NameStyle { kKeyboard, kMouse };
enum class ActionStyle { kDown, kUp, kMove, kText };
struct EventLook {
  NameStyle nameStyle = NameStyle::kMouse;
  std::string labelKey;   // empty when no table row matches
  ActionStyle actionStyle = ActionStyle::kUp;
  std::string actionText;  // the distance of a move, else empty
};
EventLook LookOfEvent(const Json::Value& event);

}  // namespace zodez
