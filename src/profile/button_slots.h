#pragma once
// Which key table slot each button of a mouse owns.
//
// The mouse's key table is found by the factory code of each button, but a
// reassigned button no longer carries its factory code, so after a replug
// the factory-code map loses it (its slot would then be written as 00 00 00
// and the user's assignment undone). The slots of a mouse model never move,
// so the first complete map is remembered per model in "key-slots.json" of
// the config folder and used from then on; without one, the codes the
// profile wrote are matched instead.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/key_assignment.h"
#include "protocol/zodez_layout.h"

namespace zodez {

inline constexpr const char* kButtonSlotMemoryFile = "key-slots.json";

// The model key of a mouse: "vvvv:pppp", its USB ids in lower-case hex.
std::string ButtonSlotModel(std::uint16_t vendorId, std::uint16_t productId);

// True when every factory button has a slot.
bool EveryButtonMapped(const ButtonSlotMap& map);

// The slot of each factory button in a key table that may hold the user's
// assignments: first a slot carrying the button's current code from KEYS,
// then one carrying its factory code; each slot serves one button, and empty
// codes are not matched (any empty slot would do). Keys 0 .. slotCount - 1
// without a slot hold kNoSlot, as in BuildButtonSlotMap.
ButtonSlotMap MatchButtonSlots(std::span<const std::uint8_t> keyTable, std::size_t slotCount,
                               std::span<const KeyListEntry> keys);

// The slot list kept for one model in the slot memory file (the mouse's
// buttons, a keyboard's key positions): one entry per position, each slot
// below slotCount at most once; kNoRememberedSlot for a position without a
// slot where noneAllowed. None when the model has no valid list.
inline constexpr int kNoRememberedSlot = -1;
std::optional<std::vector<int>> RecallSlotList(const std::filesystem::path& file, const std::string& model,
                                               std::size_t positions, std::size_t slotCount, bool noneAllowed);
// Keeps SLOTS for MODEL beside the other models' lists; false when the file
// cannot be written.
bool RememberSlotList(const std::filesystem::path& file, const std::string& model, const std::vector<int>& slots);

// The remembered maps, one per model, in one JSON file.
class ButtonSlotMemory {
 public:
  explicit ButtonSlotMemory(std::filesystem::path file) : file_(std::move(file)) {}

  // The model's map when one is remembered and fits a table of slotCount
  // slots: one distinct slot below slotCount per factory button.
  std::optional<ButtonSlotMap> Recall(const std::string& model, std::size_t slotCount) const;
  // Keeps MAP (complete) for MODEL beside the other models'; false when the
  // file cannot be written (the map is then found again next time).
  bool Remember(const std::string& model, const ButtonSlotMap& map) const;

  // The map a mouse page uses after reading the key table: the remembered
  // one; else FACTORY_MAP when it is complete, remembered now; else the
  // codes of KEYS (the profile the mouse holds) matched in KEY_TABLE.
  ButtonSlotMap Choose(const std::string& model, const ButtonSlotMap& factoryMap,
                       std::span<const std::uint8_t> keyTable, std::size_t slotCount,
                       std::span<const KeyListEntry> keys) const;

 private:
  std::filesystem::path file_;
};

}  // namespace zodez
