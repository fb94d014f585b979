/*
 * Lays out lists of macro events as one little-endian byte image: a 16-byte header, a table of
 * 16-bit offsets, then one block per macro holding its event count and its events.
 * MacroImageLength works out the size before anything is written. BuildMacroImage checks that size
 * against the device capacity and the 16-bit length field, then fills a zeroed buffer in list
 * order. BuildMacroImageFromLibrary reads the library's entries and ".mac" files in list order and
 * checks the growing length after each file, so a library too large for the device stops being
 * read early.
 */
#include "profile/macro_image.h"

#include <limits>

#include "profile/json_file.h"
#include "profile/macro_library.h"

namespace zodez {
namespace {

constexpr std::size_t kOffsetSize = 2;
constexpr std::size_t kEventSize = sizeof(MacroEvent);
// 65535, the largest value the image's u16 length field can hold.
constexpr std::size_t kMaxImageLength = std::numeric_limits<uint16_t>::max();

// Writes the low byte first, at `at`, and the high byte at `at + 1`. Bits above 16 are dropped, so
// callers keep every length, count and offset within kMaxImageLength.
void PutU16(std::vector<uint8_t>& bytes, std::size_t at, std::size_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The events of one ".mac" file, or none when the file is missing or holds
// no event list (a macro with no events).
MacroEventList ReadMacroEvents(const std::filesystem::path& file) {
  const Json::Value document = ReadJsonDocument(file);
  const Json::Value& events = JsonMember(document, "Events");
  MacroEventList encoded;
  encoded.reserve(JsonArraySize(events));
  for (Json::ArrayIndex i = 0; i < JsonArraySize(events); ++i) {
    // Position i of the result matches element i of "Events".
    encoded.push_back(EncodeMacroEvent(JsonElement(events, i)));
  }
  return encoded;
}

}  // namespace

std::size_t MacroImageLength(std::span<const MacroEventList> macros) {
  std::size_t length = kMacroImageHeaderSize;
  for (const MacroEventList& events : macros) {
    // Each macro adds its 2-byte offset slot, its 4-byte block header and its events. If
    // kEventSize is 4, two macros with 3 and 0 events give 16 + (2 + 4 + 12) + (2 + 4) = 40.
    length += kOffsetSize + kMacroHeaderSize + kEventSize * events.size();
  }
  return length;
}

std::optional<MacroImage> BuildMacroImage(std::span<const MacroEventList> macros,
                                          std::size_t capacityBytes) {
  const std::size_t length = MacroImageLength(macros);
  // Refusing here, before any byte is written, is what keeps an oversized set from being sent in
  // part.
  if (length > capacityBytes || length > kMaxImageLength) return std::nullopt;

  // The buffer starts zero-filled, so the reserved header bytes 6..15 and the two padding bytes
  // after each event count stay zero without being written.
  std::vector<uint8_t> bytes(length, 0);
  PutU16(bytes, 0, kMacroImageMagic);
  PutU16(bytes, 2, length);
  PutU16(bytes, 4, macros.size());
  // The first macro block starts right after the offset table. With two macros that is 16 + 2 * 2
  // = 20.
  std::size_t at = kMacroImageHeaderSize + kOffsetSize * macros.size();
  for (std::size_t i = 0; i < macros.size(); ++i) {
    // Slot i lives at 16 + 2i and holds the block's absolute position. Continuing the example:
    // macro 0 sits at 20, and with three 4-byte events macro 1 sits at 20 + 4 + 12 = 36.
    PutU16(bytes, kMacroImageHeaderSize + kOffsetSize * i, at);
    PutU16(bytes, at, macros[i].size());
    at += kMacroHeaderSize;
    for (const MacroEvent& event : macros[i]) {
      // Copies each event's bytes in place; the length check above counted kEventSize bytes for
      // every event.
      std::copy(event.bytes.begin(), event.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      at += kEventSize;
    }
  }
  return MacroImage(std::move(bytes));
}

MacroImageResult BuildMacroImageFromLibrary(const std::filesystem::path& folder,
                                            std::size_t capacityBytes) {
  const MacroLibrary library(folder);
  const std::optional<std::vector<MacroInfo>> macros = library.ReadList();
  if (!macros) return {MacroImageStatus::kNoLibrary, {}};
  if (macros->empty()) return {MacroImageStatus::kEmptyLibrary, {}};

  std::vector<MacroEventList> events;
  events.reserve(macros->size());
  for (const MacroInfo& macro : *macros) {
    const std::optional<std::filesystem::path> file = library.MacroFilePath(macro.guid);
    // A Guid that cannot name a file still adds an empty macro rather than skipping the entry.
    // This keeps the image's macro positions equal to the list positions that keys refer to.
    events.push_back(file ? ReadMacroEvents(*file) : MacroEventList{});
    // Stop reading as soon as the set cannot fit any more.
    if (MacroImageLength(events) > capacityBytes) return {MacroImageStatus::kTooLarge, {}};
  }
  // The loop only compared against capacityBytes; this call also applies the 16-bit length limit.
  std::optional<MacroImage> image = BuildMacroImage(events, capacityBytes);
  if (!image) return {MacroImageStatus::kTooLarge, {}};
  return {MacroImageStatus::kBuilt, std::move(*image)};
}

}  // namespace zodez
