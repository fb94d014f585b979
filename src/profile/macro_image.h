#pragma once
// The macro area image a mouse or keyboard receives in one macro write:
//
//   0  u16  magic 0x55AA (bytes AA 55)
//   2  u16  total image length
//   4  u16  number of macros N
//   6       ten reserved zero bytes
//   16      N u16 offsets, each from the start of the image
//   ...     per macro: u16 event count E, two zero bytes, E 4-byte events
//
// All values little-endian. The builder refuses a set that does not fit the
// device's macro area, so an oversized set is never sent in part.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "protocol/macro_image_types.h"
#include "profile/macro_event.h"

namespace zodez {

constexpr uint16_t kMacroImageMagic = 0x55AA;
constexpr std::size_t kMacroImageHeaderSize = 16;
constexpr std::size_t kMacroHeaderSize = 4;

using MacroEventList = std::vector<MacroEvent>;

// Length of the image of these macros: 16 + 6 N + 4 x (all events).
std::size_t MacroImageLength(std::span<const MacroEventList> macros);

// The image of these macros in list order, or none when it would be longer
// than capacityBytes or than a 16-bit length can say.
std::optional<MacroImage> BuildMacroImage(std::span<const MacroEventList> macros,
                                          std::size_t capacityBytes);

enum class MacroImageStatus {
  kBuilt,
  kNoLibrary,     // "macro.config" missing or unreadable
  kEmptyLibrary,  // no macro in "MacroInfo"
  kTooLarge,      // longer than the device's macro area
};

struct MacroImageResult {
  MacroImageStatus status = MacroImageStatus::kNoLibrary;
  MacroImage image;  // filled only when status is kBuilt
};

// Builds the image of the macro library in folder ("macro.config" and one
// Guid + ".mac" per entry; a missing ".mac" is a macro with no events).
// Anything but kBuilt means nothing may be sent and the device keeps the
// macros it holds.
MacroImageResult BuildMacroImageFromLibrary(const std::filesystem::path& folder,
                                            std::size_t capacityBytes);

}  // namespace zodez
