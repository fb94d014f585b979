#pragma once
// The emulator's state file: every device's memory, so command-line sessions
// keep an emulated device between runs. Little-endian binary:
//
//   "ZDZEMU\r\n"                    8-byte magic (the CR LF catches text-mode damage)
//   u16 format version (1), u16 device count
//   per device: u8 kind, u16 HID version, u8 area count,
//               per area: u8 area, u32 length, the bytes
//   u32 CRC-32 of everything before it

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/emulated_device.h"

namespace zodez::emulated {

inline constexpr std::string_view kStateMagic{"ZDZEMU\r\n", 8};
inline constexpr uint16_t kStateFormatVersion = 1;

struct DeviceState {
  EmulatedKind kind = EmulatedKind::Mouse;
  uint16_t hidVersion = 0;
  std::map<DeviceArea, std::vector<uint8_t>> areas;
};

std::string EncodeState(const std::vector<DeviceState>& devices);
// False with a message when the bytes are not a whole, undamaged state file
// of a version this build reads.
bool DecodeState(std::string_view bytes, std::vector<DeviceState>& devices, std::string& error);

uint32_t Crc32(std::string_view bytes);

}  // namespace zodez::emulated
