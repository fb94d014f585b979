/*
 * Keeps, per keyboard model, the map from key positions to key table slots in the slot memory file
 * held in file_. Choose uses a remembered map that fits; otherwise it matches the profile's
 * current assignments against the key table and writes the result, so the next connect recalls it.
 */
#include "profile/key_slot_memory.h"

#include <algorithm>
#include <vector>

#include "profile/button_slots.h"

namespace zodez {

using keyboard_layout::kKeyPositions;
using keyboard_layout::kNoSlot;

std::optional<KeySlotMap> KeySlotMemory::Recall(const std::string& model, std::size_t slotCount) const {
  // Slot 0xFF means "none" in the map, so at most 255 slots can be named.
  const auto list = RecallSlotList(file_, model, kKeyPositions, std::min<std::size_t>(slotCount, kNoSlot), true);
  if (!list) return std::nullopt;
  KeySlotMap map = EmptyKeySlotMap();
  for (std::size_t k = 0; k < kKeyPositions; ++k)
    if ((*list)[k] != kNoRememberedSlot) map[k] = static_cast<uint8_t>((*list)[k]);
  return map;
}

bool KeySlotMemory::Remember(const std::string& model, const KeySlotMap& map) const {
  std::vector<int> slots;
  // kNoSlot is stored as kNoRememberedSlot, the reverse of what Recall does, so positions without
  // a slot stay empty after a round trip.
  for (uint8_t slot : map) slots.push_back(slot == kNoSlot ? kNoRememberedSlot : slot);
  return RememberSlotList(file_, model, slots);
}

KeySlotMap KeySlotMemory::Choose(const std::string& model, std::span<const std::uint8_t> keyTable,
                                 std::size_t slotCount, std::span<const KeyListEntry> keys) const {
  if (auto remembered = Recall(model, slotCount)) return *remembered;
  std::vector<KeyAssignment> current;
  for (const KeyListEntry& entry : keys) current.push_back(entry.current);
  const KeySlotMap map = MatchKeySlots(keyTable, slotCount, current);
  Remember(model, map);  // best effort: found again next time
  return map;
}

}  // namespace zodez
