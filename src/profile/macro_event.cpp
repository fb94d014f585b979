/*
 * Turns a macro event object into its four device bytes. Delay is read as text or as a number and
 * limited to 0..65535, then split low byte first.
 */
#include "profile/macro_event.h"

#include <algorithm>

#include "profile/json_file.h"

namespace zodez {
namespace {

constexpr uint8_t kPressBit = 0x80;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

uint16_t ClampDelay(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, kMaxMacroDelay));
}

}  // namespace

uint16_t ParseMacroDelay(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The running value stops growing at 2^32, so a very long run of digits cannot overflow and
    // still clamps to 65535.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  return ClampDelay(negative ? -value : value);
}

uint16_t MacroEventDelay(const Json::Value& event) {
  const Json::Value& delay = JsonMember(event, "Delay");
  if (delay.isString()) return ParseMacroDelay(JsonString(delay));
  return ClampDelay(JsonInt(delay));
}

MacroEvent EncodeMacroEvent(const Json::Value& event) {
  MacroEvent encoded;
  const uint16_t delay = MacroEventDelay(event);
  const bool press = JsonString(JsonMember(event, "Action")) == "down";
  // Type is masked to seven bits because bit 7 carries the press flag: Type 10 pressed gives 0x8A.
  const auto kind = static_cast<uint8_t>(JsonInt(JsonMember(event, "Type")) & 0x7F);
  encoded.bytes[0] = static_cast<uint8_t>(delay & 0xFF);
  // A delay of 300 is stored as 0x2C followed by 0x01.
  encoded.bytes[1] = static_cast<uint8_t>(delay >> 8);
  encoded.bytes[2] = static_cast<uint8_t>(kind | (press ? kPressBit : 0));
  encoded.bytes[3] = JsonByteMember(event, "Button");
  return encoded;
}

}  // namespace zodez
