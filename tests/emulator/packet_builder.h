/*
 * Builds 64-byte request packets and ascending byte runs for the emulator tests, so a test can
 * state a command, length, offset and payload instead of writing raw bytes.
 */
#pragma once
// Hand-built command packets for the emulator's tests.

#include <cstdint>
#include <vector>

namespace zodez::testing_packets {

inline std::vector<uint8_t> Request(uint8_t command, uint8_t length, uint16_t offset,
                                    const std::vector<uint8_t>& payload = {}) {
  std::vector<uint8_t> packet(64, 0);
  packet[0] = 0x04;
  packet[3] = command;
  packet[4] = length;
  packet[5] = static_cast<uint8_t>(offset & 0xFF);
  packet[6] = static_cast<uint8_t>(offset >> 8);
  // The payload starts at byte 8, and any payload byte that would land past byte 63 is dropped.
  for (size_t i = 0; i < payload.size() && 8 + i < packet.size(); ++i) packet[8 + i] = payload[i];
  unsigned sum = 0;
  // The checksum sums bytes 3 to 63 after the payload is written and is stored low byte first in
  // bytes 1 and 2. For example, a sum of 0x1234 gives 0x34, then 0x12.
  for (size_t i = 3; i < 64; ++i) sum += packet[i];
  packet[1] = static_cast<uint8_t>(sum & 0xFF);
  packet[2] = static_cast<uint8_t>((sum >> 8) & 0xFF);
  return packet;
}

inline std::vector<uint8_t> Bytes(size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  // Values wrap past 0xFF: a first value of 0xFE gives FE, FF, 00.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

}  // namespace zodez::testing_packets
