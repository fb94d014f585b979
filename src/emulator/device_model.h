#pragma once
// What one emulated device model is made of: identifiers, USB interfaces with
// their report descriptors, which interface carries commands and
// notifications, and the factory content of every memory area. Each model
// lives in a small file of its own (mouse_model.cpp, pad_model.cpp, ...).

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "emulator/emulated_device.h"

namespace zodez {

struct EmulatedInterfaceModel {
  int number = 0;  // bInterfaceNumber
  // The descriptor, given the usage page the command collection reports
  // (the vendor page normally; another one under the ForeignUsagePage fault).
  std::function<std::vector<uint8_t>(uint16_t commandUsagePage)> descriptor;
};

struct EmulatedModel {
  EmulatedKind kind = EmulatedKind::Mouse;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t hidVersion = 0;
  uint16_t commandUsagePage = 0;  // of the collection carrying command packets
  std::vector<EmulatedInterfaceModel> interfaces;
  int commandInterface = -1;       // where 64-byte command reports arrive
  int notificationInterface = -1;  // where consumer usages are sent
  uint8_t consumerReportId = 0;    // report ID of the consumer usage field
  bool takesHubLightReports = false;  // 17-byte 0xFF reports set light memory
  // Factory content; the size of each vector is the size of the area.
  std::map<DeviceArea, std::vector<uint8_t>> factoryAreas;
};

EmulatedModel MouseModel();
EmulatedModel PadModel();
EmulatedModel HeadsetModel();
EmulatedModel KeyboardModel();
EmulatedModel ModelOf(EmulatedKind kind);

namespace emulated {

// Layout facts the models share.
inline constexpr size_t kDeviceInfoSize = 34;
inline constexpr size_t kInfoKeyCountAt = 5;    // number of key slots
inline constexpr size_t kInfoMacroBlocksAt = 6; // macro area size / 128
inline constexpr size_t kMacroBlockSize = 128;
inline constexpr size_t kStatusSize = 6;
inline constexpr size_t kLightStreamSize = 256;

// The shape mouse, pad and keyboard share: interface 0 with `interface0`'s
// descriptor, interface 1 with the four control collections carrying both
// the command packets and the consumer notifications.
EmulatedModel VendorControlModel(EmulatedKind kind, uint16_t vendorId, uint16_t productId,
                                 uint16_t hidVersion, std::vector<uint8_t> (*interface0)());

// A device information record: firmware version in bytes 0-1, device type in
// byte 2, settings slots in byte 3, lights in byte 4, key slots in byte 5,
// macro blocks in byte 6.
std::vector<uint8_t> DeviceInfoRecord(uint16_t firmwareVersion, uint8_t deviceType, uint8_t settingsSlots,
                                      uint8_t lightCount, uint8_t keySlots, uint8_t macroBlocks);

// What sets one model's factory memory apart from another's.
struct FactoryMemory {
  uint16_t firmwareVersion = 0;
  uint8_t deviceType = 0;
  uint8_t settingsSlots = 0;
  uint8_t lightCount = 0;
  uint8_t macroBlocks = 0;
  size_t lightMemorySize = 64;  // the vendor-control devices all have 64 bytes
  std::vector<uint8_t> keyTable{};  // three bytes per key slot; none without keys
  std::vector<uint8_t> keyLeds{};   // a light per key slot, 0xFF for none
  std::vector<uint8_t> settings{};
};

// Every area a model has, as it leaves the factory: the given settings, key
// table and key-to-light map, the information record that describes them,
// an empty macro area of `macroBlocks` blocks, a wired status block, and
// blank light memory and light stream.
std::map<DeviceArea, std::vector<uint8_t>> FactoryAreas(const FactoryMemory& memory);

// A settings record of `size` bytes (7 at least) with the factory lighting
// mouse and keyboard share: mode 1, brightness 4, speed 2, multicolour, red.
std::vector<uint8_t> LitSettingsRecord(size_t size);

// The status block of a wired device: full charge, "full" state.
std::vector<uint8_t> WiredStatusBlock();

// Settings memory of `slots` copies of `record`, each `slotSize` bytes.
std::vector<uint8_t> RepeatedSlots(const std::vector<uint8_t>& record, size_t slotSize, size_t slots);

// The 21-byte light record of pad and headset: slot, mode, brightness,
// speed stored as 4 - speed, variant, multicolour, red, green, blue.
std::vector<uint8_t> HubLightRecord(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t red,
                                    uint8_t green, uint8_t blue);

// The headset's light memory, set by its 17-byte light reports: for target
// 0x22 then 0x44, thirteen red, thirteen green and thirteen blue values.
inline constexpr size_t kHubLightCount = 13;
inline constexpr size_t kHubLightMemorySize = 2 * 3 * kHubLightCount;
// Offset of one value (colour 0 red, 1 green, 2 blue); -1 for an unknown
// target or an entry beyond 12.
int HubLightMemoryOffset(uint8_t target, int colour, size_t entry);

}  // namespace emulated
}  // namespace zodez
