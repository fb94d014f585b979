#pragma once
// The 64-byte command packet: written to a device as HID output report 0x04
// and answered by an input report of the same layout.
//
//   byte 0      report ID, 0x04 in requests
//   bytes 1-2   checksum: sum of bytes 3..63, low byte first (ignored in answers)
//   byte 3      command code (echoed by the device)
//   byte 4      payload bytes carried by this packet
//   bytes 5-6   offset into the device area, low byte first
//   byte 7      0 in requests; the device's status in answers
//   bytes 8-63  payload, up to 56 bytes

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zodez {

// Result codes of every device operation.
inline constexpr int kResultOk = 1;
inline constexpr int kResultNoAnswer = 0;          // closed, timed out or the read failed
inline constexpr int kResultWriteFailed = -1;
inline constexpr int kResultDeviceFailed = -102;   // status 0xFF
inline constexpr int kResultDeviceRejected = -103; // status 0xFE
inline constexpr int kResultBadBank = -201;        // WriteKeyTable bank other than 0
inline constexpr int kResultBadArgument = -202;    // length or buffer the command cannot carry

enum class CommandCode : uint8_t {
  BeginTransfer = 0x01,
  EndTransfer = 0x02,
  ReadDeviceInfo = 0x03,
  ReadMemory = 0x05,
  WriteMemory = 0x06,
  ReadKeyTable = 0x07,
  WriteKeyTable = 0x09,
  WriteLightMemory = 0x0B,
  StreamLightData = 0x12,
  WriteMacroData = 0x15,
  ReadStatusMemory = 0x1A,
  ReadKeyLedMap = 0x1B,
  CheckWirelessLink = 0xAA,
};

struct CommandPacket {
  static constexpr size_t kSize = 64;
  static constexpr size_t kReportIdAt = 0;
  static constexpr size_t kChecksumLowAt = 1;
  static constexpr size_t kChecksumHighAt = 2;
  static constexpr size_t kCommandAt = 3;
  static constexpr size_t kLengthAt = 4;
  static constexpr size_t kOffsetLowAt = 5;
  static constexpr size_t kOffsetHighAt = 6;
  static constexpr size_t kStatusAt = 7;
  static constexpr size_t kPayloadAt = 8;
  static constexpr size_t kMaxPayload = kSize - kPayloadAt;  // 56

  static constexpr uint8_t kReportId = 0x04;
  // Status bytes that mean the device refused the command; any other is success.
  static constexpr uint8_t kStatusFailed = 0xFF;
  static constexpr uint8_t kStatusRejected = 0xFE;
  // CheckWirelessLink: first payload byte when the receiver's device is linked.
  static constexpr uint8_t kWirelessLinked = 0xFF;

  std::array<uint8_t, kSize> bytes{};

  // Clears the packet and sets report ID, command, length and offset
  // (status byte 0, payload zero). The checksum is not yet set.
  void Start(CommandCode command, uint8_t length, uint16_t offset);
  // Sets length and offset of one chunk, leaving the payload as it is.
  void SetChunk(uint8_t length, uint16_t offset);
  // Copies data to the payload; at most kMaxPayload bytes are taken.
  void SetPayload(std::span<const uint8_t> data);
  // Computes the checksum over bytes 3..63 and stores it in bytes 1-2.
  void Seal();

  uint8_t command() const { return bytes[kCommandAt]; }
  uint8_t length() const { return bytes[kLengthAt]; }
  uint16_t offset() const;
  uint8_t status() const { return bytes[kStatusAt]; }
  uint16_t storedChecksum() const;
  std::span<const uint8_t> payload() const { return {bytes.data() + kPayloadAt, kMaxPayload}; }
  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
};
static_assert(sizeof(CommandPacket) == CommandPacket::kSize, "a packet is exactly one report");

// Sum of bytes 3..63, low 16 bits.
uint16_t CommandChecksum(const CommandPacket& packet);

// Maps a device status byte to kResultOk, kResultDeviceFailed or kResultDeviceRejected.
int StatusResult(uint8_t status);

// Payload bytes of the chunk that starts at `position` of a transfer of
// `total` bytes (56, or what remains).
uint8_t ChunkLength(size_t total, size_t position);

// The 64 bytes as two lines of 32 in the trace layout
// ("xx xx xx xx   xx xx xx xx   ...  xx xx xx xx"). Writes a terminated
// string into `out` and returns its length.
inline constexpr size_t kPacketTraceSize = 256;
size_t FormatPacketTrace(const uint8_t* packet, char (&out)[kPacketTraceSize]);

}  // namespace zodez
