/*
 * Decides which key table slot each factory button of a mouse owns, and keeps that choice per
 * model in a JSON file. Choose asks Recall first, which reads the model's list through
 * RecallSlotList. Failing that, it takes a complete factory map and stores it through Remember and
 * RememberSlotList. Otherwise it falls back to MatchButtonSlots, which scans the table's
 * three-byte entries. A recalled list is used only when it has one entry per button and distinct
 * slots below slotCount, so a stale or hand-edited file is ignored.
 */
#include "profile/button_slots.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "profile/json_file.h"

namespace zodez {

std::string ButtonSlotModel(std::uint16_t vendorId, std::uint16_t productId) {
  char text[16];
  // "%04x" pads each id to four lower-case hex digits, e.g. 0x1A2B and 0x00C5 give "1a2b:00c5";
  // those nine characters plus the terminator fit in text.
  std::snprintf(text, sizeof text, "%04x:%04x", vendorId, productId);
  return text;
}

bool EveryButtonMapped(const ButtonSlotMap& map) {
  for (std::size_t b = 0; b < ZodezFactoryButtons().size(); ++b) {
    auto it = map.find(static_cast<int>(b));
    // A button absent from the map counts as unmapped, and so does one holding kNoSlot; keys
    // beyond the factory buttons are not looked at.
    if (it == map.end() || it->second == zodez_layout::kNoSlot) return false;
  }
  return true;
}

ButtonSlotMap MatchButtonSlots(std::span<const std::uint8_t> keyTable, std::size_t slotCount,
                               std::span<const KeyListEntry> keys) {
  // Each slot takes three bytes, so a 10-byte table gives at most 3 slots whatever slotCount says;
  // this keeps keyTable[3 * slot + 2] in range.
  slotCount = std::min(slotCount, keyTable.size() / 3);
  ButtonSlotMap map;
  for (std::size_t key = 0; key < slotCount; ++key) map[static_cast<int>(key)] = zodez_layout::kNoSlot;
  const auto buttons = ZodezFactoryButtons();
  std::vector<bool> taken(slotCount, false);
  std::vector<bool> placed(buttons.size(), false);
  // Gives a button the first untaken slot whose three bytes equal code; a button already placed,
  // or an all-zero code, is skipped, so an empty code never claims an empty slot.
  const auto place = [&](std::size_t button, KeyAssignment code) {
    if (placed[button] || code == KeyAssignment{}) return;
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
      const KeyAssignment held{keyTable[3 * slot], keyTable[3 * slot + 1], keyTable[3 * slot + 2]};
      if (taken[slot] || held != code) continue;
      taken[slot] = placed[button] = true;
      map[static_cast<int>(button)] = static_cast<int>(slot);
      return;
    }
  };
  // Current codes are matched for all buttons before any factory code, so a reassigned button gets
  // its slot before another button's factory code could take it; only the first min(buttons, keys)
  // entries are used.
  for (std::size_t b = 0; b < buttons.size() && b < keys.size(); ++b) place(b, keys[b].current);
  for (std::size_t b = 0; b < buttons.size(); ++b) place(b, buttons[b].defaultCode);
  return map;
}

std::optional<std::vector<int>> RecallSlotList(const std::filesystem::path& file, const std::string& model,
                                               std::size_t positions, std::size_t slotCount, bool noneAllowed) {
  // A missing file, bad JSON or an absent model all read as null with size 0, so the list is
  // refused unless positions is 0.
  const Json::Value slots = JsonMember(ReadJsonDocument(file), model.c_str());
  if (JsonArraySize(slots) != positions) return std::nullopt;
  std::vector<int> list;
  std::vector<bool> taken(slotCount, false);
  for (Json::ArrayIndex p = 0; p < slots.size(); ++p) {
    // A non-integer entry reads as -2, which is neither kNoRememberedSlot nor a valid slot, so the
    // check below refuses it.
    const std::int64_t slot = JsonInt(slots[p], -2);
    if (slot == kNoRememberedSlot && noneAllowed) {
      list.push_back(kNoRememberedSlot);
      continue;
    }
    // One bad entry refuses the whole list rather than being dropped, e.g. [0, 2, 2] with
    // slotCount 4 gives none.
    if (slot < 0 || static_cast<std::size_t>(slot) >= slotCount || taken[static_cast<std::size_t>(slot)]) {
      return std::nullopt;
    }
    taken[static_cast<std::size_t>(slot)] = true;
    list.push_back(static_cast<int>(slot));
  }
  return list;
}

bool RememberSlotList(const std::filesystem::path& file, const std::string& model, const std::vector<int>& slots) {
  std::error_code error;
  // The folder is created so that the first write can succeed; its error is ignored because the
  // write below reports failure anyway.
  std::filesystem::create_directories(file.parent_path(), error);
  Json::Value document = ReadJsonDocument(file);
  // Other models' lists in an existing object are kept; a file that is missing or is not an object
  // starts over as an empty object.
  if (!document.isObject()) document = Json::objectValue;
  Json::Value list = Json::arrayValue;
  for (int slot : slots) list.append(slot);
  document[model] = list;
  return wirtejsonFile(file, document) == kJsonWritten;
}

std::optional<ButtonSlotMap> ButtonSlotMemory::Recall(const std::string& model, std::size_t slotCount) const {
  const auto list = RecallSlotList(file_, model, ZodezFactoryButtons().size(), slotCount, false);
  if (!list) return std::nullopt;
  ButtonSlotMap map;
  // As in MatchButtonSlots, every key below slotCount starts as kNoSlot, then the button indices
  // are filled; RecallSlotList already guaranteed one distinct slot per button.
  for (std::size_t key = 0; key < slotCount; ++key) map[static_cast<int>(key)] = zodez_layout::kNoSlot;
  for (std::size_t b = 0; b < list->size(); ++b) map[static_cast<int>(b)] = (*list)[b];
  return map;
}

bool ButtonSlotMemory::Remember(const std::string& model, const ButtonSlotMap& map) const {
  if (!EveryButtonMapped(map)) return false;
  std::vector<int> slots;
  // EveryButtonMapped above made sure each button index is present, so at does not throw here.
  for (std::size_t b = 0; b < ZodezFactoryButtons().size(); ++b) slots.push_back(map.at(static_cast<int>(b)));
  return RememberSlotList(file_, model, slots);
}

ButtonSlotMap ButtonSlotMemory::Choose(const std::string& model, const ButtonSlotMap& factoryMap,
                                       std::span<const std::uint8_t> keyTable, std::size_t slotCount,
                                       std::span<const KeyListEntry> keys) const {
  if (auto remembered = Recall(model, slotCount)) return std::move(*remembered);
  if (EveryButtonMapped(factoryMap)) {
    Remember(model, factoryMap);  // best effort: found again next time
    return factoryMap;
  }
  // A matched map is not remembered, so it is worked out again on every call until a complete
  // factory map shows up.
  return MatchButtonSlots(keyTable, slotCount, keys);
}

}  // namespace zodez
