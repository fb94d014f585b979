/*
 * Serializes emulated devices' memory areas to the state-file layout and parses it back.
 * EncodeState writes the header, each device with its areas in map order, and a trailing CRC-32
 * over all earlier bytes. DecodeState checks the magic, the length, the checksum and the version,
 * then walks the same layout with a bounds-checked Reader. It returns devices only when every
 * field parsed and no byte was left over.
 */
#include "emulator/state_file.h"

#include <algorithm>

namespace zodez::emulated {

namespace {

// Decoding casts the stored code straight back to EmulatedKind, so each code must equal its
// position here. A code at or past this array's length is rejected.
constexpr uint8_t kKindCodes[] = {0, 1, 2, 3};  // mouse, pad, headset, keyboard
constexpr size_t kMaxAreaBytes = 1 << 20;       // far above any device's area

void PutU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }
void PutU16(std::string& out, uint16_t value) {
  PutU8(out, static_cast<uint8_t>(value & 0xFF));
  PutU8(out, static_cast<uint8_t>(value >> 8));
}
void PutU32(std::string& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}

// Reads little-endian values; every read checks the bytes left.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U8(uint8_t& value) {
    if (at_ + 1 > bytes_.size()) return false;
    value = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool U16(uint16_t& value) {
    uint8_t low = 0, high = 0;
    if (!U8(low) || !U8(high)) return false;
    value = static_cast<uint16_t>(low | high << 8);
    return true;
  }
  bool U32(uint32_t& value) {
    uint16_t low = 0, high = 0;
    if (!U16(low) || !U16(high)) return false;
    value = low | uint32_t{high} << 16;
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>& out) {
    // This compares against the bytes left rather than computing at_ + count, so a huge length
    // cannot wrap the sum past the check.
    if (count > bytes_.size() - at_) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
               bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool KnownArea(uint8_t code) {
  return std::any_of(std::begin(kAllDeviceAreas), std::end(kAllDeviceAreas),
                     [&](DeviceArea area) { return static_cast<uint8_t>(area) == code; });
}

}  // namespace

// Bitwise reflected CRC-32: start from all ones, fold in each byte low bit first, and invert at
// the end. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is XORed in without a branch.
uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string EncodeState(const std::vector<DeviceState>& devices) {
  std::string out(kStateMagic);
  PutU16(out, kStateFormatVersion);
  PutU16(out, static_cast<uint16_t>(devices.size()));
  for (const DeviceState& device : devices) {
    PutU8(out, kKindCodes[static_cast<size_t>(device.kind)]);
    PutU16(out, device.hidVersion);
    PutU8(out, static_cast<uint8_t>(device.areas.size()));
    for (const auto& [area, bytes] : device.areas) {
      PutU8(out, static_cast<uint8_t>(area));
      PutU32(out, static_cast<uint32_t>(bytes.size()));
      out.append(bytes.begin(), bytes.end());
    }
  }
  PutU32(out, Crc32(out));
  return out;
}

bool DecodeState(std::string_view bytes, std::vector<DeviceState>& devices, std::string& error) {
  // Cleared first, so on any failure the caller is left with no devices rather than stale ones.
  devices.clear();
  if (bytes.size() < kStateMagic.size() || bytes.substr(0, kStateMagic.size()) != kStateMagic) {
    error = "not an emulator state file";
    return false;
  }
  // Eight bytes beyond the magic hold the u16 version, the u16 count and the u32 CRC. An empty
  // device list (16 bytes in all) is therefore the shortest file accepted, and the unchecked reads
  // of the CRC and the version below always have their bytes.
  if (bytes.size() < kStateMagic.size() + 8) {
    error = "the state file is truncated";
    return false;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  uint32_t storedCrc = 0;
  Reader tail(bytes.substr(bytes.size() - 4));
  tail.U32(storedCrc);
  if (Crc32(body) != storedCrc) {
    error = "the state file is damaged (checksum mismatch)";
    return false;
  }
  Reader in(body.substr(kStateMagic.size()));
  uint16_t version = 0, count = 0;
  in.U16(version);
  if (version != kStateFormatVersion) {
    error = "the state file has format version " + std::to_string(version) + ", this build reads version " +
            std::to_string(kStateFormatVersion);
    return false;
  }
  std::vector<DeviceState> parsed;
  bool ok = in.U16(count);
  // Once any read or check fails, ok stays false and every loop stops. The partly built device is
  // still pushed, but parsed is then discarded.
  for (uint16_t d = 0; ok && d < count; ++d) {
    DeviceState device;
    uint8_t kind = 0, areaCount = 0;
    ok = in.U8(kind) && kind < std::size(kKindCodes) && in.U16(device.hidVersion) && in.U8(areaCount);
    device.kind = static_cast<EmulatedKind>(kind);
    for (uint8_t a = 0; ok && a < areaCount; ++a) {
      uint8_t area = 0;
      uint32_t length = 0;
      std::vector<uint8_t> content;
      // emplace reports false for an area already seen, so a duplicated area code makes the file
      // malformed.
      ok = in.U8(area) && KnownArea(area) && in.U32(length) && length <= kMaxAreaBytes && in.Bytes(length, content) &&
           device.areas.emplace(static_cast<DeviceArea>(area), std::move(content)).second;
    }
    parsed.push_back(std::move(device));
  }
  if (!ok || !in.AtEnd()) {
    error = "the state file's contents are malformed";
    return false;
  }
  devices = std::move(parsed);
  return true;
}

}  // namespace zodez::emulated
