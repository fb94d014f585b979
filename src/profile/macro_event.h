#pragma once
// Macro events: the JSON event objects of a ".mac" file and their 4-byte
// device form (delay low byte, delay high byte, kind with bit 7 set for a
// press, button or distance).

#include <array>
#include <cstdint>
#include <string_view>

#include <json/value.h>

namespace zodez {

// Event kinds ("Type") of a macro event.
namespace macro_event_type {
constexpr uint8_t kMouseButton = 1;
constexpr uint8_t kMouseNamed2 = 2;  // shown by name only, played as stored
constexpr uint8_t kMouseNamed3 = 3;
constexpr uint8_t kHorizontalMove = 4;  // "down" = left, "up" = right
constexpr uint8_t kVerticalMove = 5;    // "down" = up, "up" = down
constexpr uint8_t kModifierKey = 9;
constexpr uint8_t kKeyboardKey = 10;
}  // namespace macro_event_type

constexpr uint16_t kMaxMacroDelay = 65535;

struct MacroEvent {
  std::array<uint8_t, 4> bytes{};

  uint16_t Delay() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
  friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};
static_assert(sizeof(MacroEvent) == 4);

// Reads a delay text the way the C library reads a long: leading blanks, an
// optional sign, then decimal digits up to the first other character; no
// digits read as 0. The result is limited to 0..65535 so that a long delay
// never wraps into a short one on the device.
uint16_t ParseMacroDelay(std::string_view text);

// The "Delay" member of an event: decimal text, or a JSON number; any other
// type or a missing member reads as 0. Limited to 0..65535.
uint16_t MacroEventDelay(const Json::Value& event);

// The device form of one event object. Wrongly typed or missing members read
// as 0; a non-object encodes as four zero bytes. "Action" "down" (exact
// spelling) sets bit 7 of the kind byte.
MacroEvent EncodeMacroEvent(const Json::Value& event);

}  // namespace zodez
