#pragma once
// Which key table slot each key position of a keyboard owns.
//
// The keyboard's key table is found by each position's factory code, but a
// remapped key no longer carries it: on the next connect its slot would be
// lost, or taken by the key whose code it now carries. The slots of a
// keyboard model never move, so the map found on the first connect is
// remembered per model in the slot memory file the mouse uses
// ("key-slots.json"), one entry per position (-1: the model has no slot for
// it), and used from then on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "protocol/key_assignment.h"
#include "protocol/keyboard_layout.h"

namespace zodez {

class KeySlotMemory {
 public:
  explicit KeySlotMemory(std::filesystem::path file) : file_(std::move(file)) {}

  // The model's map when one is remembered and fits a table of slotCount
  // slots (each slot below slotCount at most once).
  std::optional<KeySlotMap> Recall(const std::string& model, std::size_t slotCount) const;
  // False when the file cannot be written (the map is then found again).
  bool Remember(const std::string& model, const KeySlotMap& map) const;

  // The map for a keyboard whose key table was just read: the remembered
  // one; else the codes the profile holds (KEYS, entry k = position k)
  // matched first, then the factory codes, remembered now.
  KeySlotMap Choose(const std::string& model, std::span<const std::uint8_t> keyTable, std::size_t slotCount,
                    std::span<const KeyListEntry> keys) const;

 private:
  std::filesystem::path file_;
};

}  // namespace zodez
