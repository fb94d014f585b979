/*
 * Converts between input (captured keys, mouse buttons, hand-picked table rows) and the JSON event
 * objects of a macro, and from an event object back to how its row is drawn. MouseEvent and
 * KeyEvent build objects from the mouse event table and the keyboard key table. LookOfEvent finds
 * labels by scanning the same tables, so editing a table row changes both what is written and what
 * is shown.
 */
#include "macro/macro_event_table.h"

#include "profile/macro_event.h"
#include "protocol/key_assignment.h"

namespace zodez {
namespace {

// MouseEvent strips this bit from "Type", and LookOfEvent puts it back to find a move row.
constexpr uint8_t kDownBit = 0x80;
constexpr std::size_t kModifierRows = 8;  // rows 0-7 of the keyboard key table
constexpr std::size_t kKeyRows = 113;     // rows 0-112 carry a scan code

int IntMember(const Json::Value& event, const char* name) {
  const Json::Value& value = event[name];
  return value.isInt() ? value.asInt() : 0;
}

bool IsDownEvent(const Json::Value& event) {
  const Json::Value& action = event["Action"];
  return action.isString() && action.asString() == "down";
}

}  // namespace

const std::array<MouseEventRow, kMouseEventRows>& MouseEventTable() {
  static constexpr std::array<MouseEventRow, kMouseEventRows> table = {{
      {0x01, 0x81, "zodez_key_left"},           {0x01, 0x01, "zodez_key_left"},
      {0x02, 0x81, "zodez_key_right"},          {0x02, 0x01, "zodez_key_right"},
      {0x04, 0x81, "zodez_key_middle"},         {0x04, 0x01, "zodez_key_middle"},
      {0x10, 0x81, "zodez_key_forward"},        {0x10, 0x01, "zodez_key_forward"},
      {0x08, 0x81, "zodez_key_back"},           {0x08, 0x01, "zodez_key_back"},
      {0x00, 0x84, "zodez_move_to_left_text"},  {0x00, 0x04, "zodez_move_to_right_text"},
      {0x00, 0x85, "zodez_move_to_up_text"},    {0x00, 0x05, "zodez_move_to_down_text"},
  }};
  return table;
}

// Buttons pair up in table order, down first: for example Middle is pair 2, so its down is row 4
// and its up is row 5.
std::size_t MouseEventRowOf(MouseButton button, bool down) {
  std::size_t pair = 0;
  switch (button) {
    case MouseButton::Left: pair = 0; break;
    case MouseButton::Right: pair = 1; break;
    case MouseButton::Middle: pair = 2; break;
    case MouseButton::Forward: pair = 3; break;
    case MouseButton::Back: pair = 4; break;
  }
  return pair * 2 + (down ? 0 : 1);
}

Json::Value MouseEvent(std::size_t row, uint8_t distance) {
  // at() throws std::out_of_range for a row of 14 or more.
  const MouseEventRow& entry = MouseEventTable().at(row);
  Json::Value event(Json::objectValue);
  event["Action"] = (entry.typeByte & kDownBit) ? "down" : "up";
  // For the move rows the distance replaces the table's button byte; for example row 1 gives
  // Action "up", Button 1, Type 1.
  event["Button"] = row >= kFirstMoveRow ? int{distance} : int{entry.button};
  event["Type"] = entry.typeByte & 0x7F;
  return event;
}

std::optional<Json::Value> KeyEvent(PcScanCode key, bool down) {
  const std::optional<std::size_t> row = KeyForScanCode(key.code, key.extended);
  // A key the table places at row 113 or beyond is refused, just like a key it lacks.
  if (!row || *row >= kKeyRows) return std::nullopt;
  const KeyboardKeyRow& entry = KeyboardKeyTable()[*row];
  Json::Value event(Json::objectValue);
  event["Action"] = down ? "down" : "up";
  // The first eight rows take their "Button" from p1, every other row from p2.
  if (*row < kModifierRows) {
    event["Button"] = int{entry.code.p1};
    event["Type"] = int{macro_event_type::kModifierKey};
  } else {
    event["Button"] = int{entry.code.p2};
    event["Type"] = int{macro_event_type::kKeyboardKey};
  }
  return event;
}

EventLook LookOfEvent(const Json::Value& event) {
  EventLook look;
  if (!event.isObject()) return look;
  const int type = IntMember(event, "Type");
  const int button = IntMember(event, "Button");
  const bool down = IsDownEvent(event);
  look.actionStyle = down ? ActionStyle::kDown : ActionStyle::kUp;
  const auto keys = KeyboardKeyTable();
  switch (type) {
    case macro_event_type::kKeyboardKey:
    case macro_event_type::kModifierKey: {
      look.nameStyle = NameStyle::kKeyboard;
      const bool modifier = type == macro_event_type::kModifierKey;
      // Modifiers are searched only among the first eight rows, other keys over the whole table,
      // and the first match wins.
      const std::size_t end = modifier ? kModifierRows : keys.size();
      for (std::size_t i = 0; i < end; ++i) {
        const KeyAssignment code = keys[i].code;
        const bool match = modifier ? code.p1 == button && code.p2 == 0
                                    : code.functionClass == key_class::kKeyboardKey && code.p1 == 0 && code.p2 == button;
        if (match) {
          look.labelKey = std::string(keys[i].labelKey);
          break;
        }
      }
      break;
    }
    case macro_event_type::kMouseButton:
      // A button's down and up rows share a label, so the first row with that button is enough;
      // the move rows are left out.
      for (std::size_t i = 0; i < kFirstMoveRow; ++i) {
        if (MouseEventTable()[i].button == button) {
          look.labelKey = std::string(MouseEventTable()[i].labelKey);
          break;
        }
      }
      break;
    case macro_event_type::kHorizontalMove:
    case macro_event_type::kVerticalMove: {
      // Rebuilds the type byte from Action so a move finds its direction row; the loop has no
      // break, so the last match wins.
      const int typeByte = type | (down ? kDownBit : 0);
      for (std::size_t i = kFirstMoveRow; i < kMouseEventRows; ++i) {
        if (MouseEventTable()[i].typeByte == typeByte) look.labelKey = std::string(MouseEventTable()[i].labelKey);
      }
      look.actionStyle = ActionStyle::kMove;
      look.actionText = std::to_string(button);
      break;
    }
    default:
      look.actionStyle = ActionStyle::kText;
      break;
  }
  return look;
}

}  // namespace zodez
