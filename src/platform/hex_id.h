#pragma once
// A 16-bit id written in hex, as USB vendor and product ids are in device
// tables and sound-server properties: "0x0d8c", "0D8C" or "d8c".

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zodez {

// Nullopt for anything else (empty, more than four digits, a stray character).
inline std::optional<uint16_t> ParseHexId16(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zodez
