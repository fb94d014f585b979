/*
 * Builds and reads the 64-byte command reports. Start clears a packet and writes the header,
 * SetPayload copies data in, and Seal computes the checksum last, so it must follow every other
 * write. The free functions map status bytes to result codes, split a transfer into chunks and
 * format a packet as a hex trace.
 */
#include "device/command_packet.h"

#include <algorithm>
#include <cstring>

namespace zodez {

void CommandPacket::Start(CommandCode command, uint8_t length, uint16_t offset) {
  // Zeroing first leaves the status byte and any unused payload at 0, and the checksum later
  // covers those bytes.
  bytes.fill(0);
  bytes[kReportIdAt] = kReportId;
  bytes[kCommandAt] = static_cast<uint8_t>(command);
  SetChunk(length, offset);
}

void CommandPacket::SetChunk(uint8_t length, uint16_t offset) {
  bytes[kLengthAt] = length;
  bytes[kOffsetLowAt] = static_cast<uint8_t>(offset & 0xFF);
  bytes[kOffsetHighAt] = static_cast<uint8_t>(offset >> 8);
}

void CommandPacket::SetPayload(std::span<const uint8_t> data) {
  const size_t count = std::min(data.size(), kMaxPayload);
  if (count > 0) std::memcpy(bytes.data() + kPayloadAt, data.data(), count);
}

void CommandPacket::Seal() {
  const uint16_t sum = CommandChecksum(*this);
  bytes[kChecksumLowAt] = static_cast<uint8_t>(sum & 0xFF);
  bytes[kChecksumHighAt] = static_cast<uint8_t>(sum >> 8);
}

uint16_t CommandPacket::offset() const {
  return static_cast<uint16_t>(bytes[kOffsetLowAt] | (bytes[kOffsetHighAt] << 8));
}

uint16_t CommandPacket::storedChecksum() const {
  return static_cast<uint16_t>(bytes[kChecksumLowAt] | (bytes[kChecksumHighAt] << 8));
}

uint16_t CommandChecksum(const CommandPacket& packet) {
  unsigned sum = 0;
  // Summing starts at the command byte, so the report ID and the checksum bytes themselves are
  // left out. At most 61 bytes of 255 cannot overflow an unsigned.
  for (size_t i = CommandPacket::kCommandAt; i < CommandPacket::kSize; ++i) sum += packet.bytes[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

int StatusResult(uint8_t status) {
  if (status == CommandPacket::kStatusFailed) return kResultDeviceFailed;
  if (status == CommandPacket::kStatusRejected) return kResultDeviceRejected;
  return kResultOk;
}

uint8_t ChunkLength(size_t total, size_t position) {
  if (position >= total) return 0;
  const size_t remaining = total - position;
  // Example: a total of 120 gives 56 at position 0, 56 at position 56 and 8 at position 112. A
  // position at or past the end gives 0.
  return static_cast<uint8_t>(std::min(remaining, CommandPacket::kMaxPayload));
}

size_t FormatPacketTrace(const uint8_t* packet, char (&out)[kPacketTraceSize]) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t at = 0;
  for (size_t i = 0; i < CommandPacket::kSize; ++i) {
    out[at++] = kHex[packet[i] >> 4];
    out[at++] = kHex[packet[i] & 0x0F];
    const size_t column = i % 32;
    if (column == 31) {
      if (i + 1 < CommandPacket::kSize) out[at++] = '\n';
      continue;
    }
    // One space inside a group of four bytes; three after each of the
    // first three groups of a line, two after the later ones.
    size_t spaces = 1;
    if (column % 4 == 3) spaces = column < 12 ? 3 : 2;
    for (size_t s = 0; s < spaces; ++s) out[at++] = ' ';
  }
  // Each line holds 64 digits and 41 spaces. Two lines and one newline make 211 characters, so the
  // terminator fits in the 256-byte buffer.
  out[at] = '\0';
  return at;
}

}  // namespace zodez
