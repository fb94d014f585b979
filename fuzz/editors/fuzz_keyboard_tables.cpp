// Feeds arbitrary bytes to the keyboard's table readers as a keyboard would
// send them: a slot count, a key table and a key-to-LED table of any length,
// a settings record and a key-press usage. Maps must stay inside the 126
// positions and the slots, and a key table write inside the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "protocol/keyboard_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zodez;
  if (size < 3) return 0;
  const std::size_t slotCount = data[0];
  const uint16_t usage = static_cast<uint16_t>(data[1] << 8 | data[2]);
  std::span<const uint8_t> rest(data + 3, size - 3);
  const std::size_t tableLength = std::min(rest.size(), std::size_t{512});
  const std::span<const uint8_t> table = rest.first(tableLength);
  const std::span<const uint8_t> leds = rest.subspan(tableLength);

  std::vector<KeyAssignment> current;
  for (std::size_t at = 0; at + 3 <= leds.size(); at += 3) current.push_back({leds[at], leds[at + 1], leds[at + 2]});
  const KeySlotMap slots = MatchKeySlots(table, slotCount, current);
  for (uint8_t s : slots)
    if (s != keyboard_layout::kNoSlot && (s >= slotCount || 3u * s + 3 > table.size())) std::abort();
  const KeyLedIndexMap ledMap = BuildKeyLedMap(slots, leds, slotCount);
  for (uint8_t led : ledMap)
    if (led != keyboard_layout::kNoSlot && led >= keyboard_layout::kKeyPositions) std::abort();

  std::vector<KeyListEntry> keys(current.size());
  for (std::size_t k = 0; k < keys.size(); ++k) keys[k].current = current[k];
  (void)BuildKeyboardKeyTable(table, slotCount, slots, keys);
  (void)KeyPressOfUsage(slots, usage);

  KeyboardRecordBytes record{};
  for (std::size_t i = 0; i < record.size() && i < rest.size(); ++i) record[i] = rest[i];
  const KeyboardRecordContent content = ParseKeyboardRecord(record);
  if (content.light.brightness > keyboard_layout::kMaxLevel || content.light.speed > keyboard_layout::kMaxLevel)
    std::abort();
  return 0;
}
