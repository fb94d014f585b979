/*
 * Builds the shared parts of emulated device models. ModelOf maps a kind to its model. The
 * emulated helpers assemble, from per-model parameters, the factory memory areas, the device
 * information record, the settings and light records, and the two-interface vendor-control shape.
 * FactoryAreas joins these pieces: it derives the key slot count from the key table and feeds it
 * into the information record it builds.
 */
#include "emulator/device_model.h"

#include "emulator/report_descriptors.h"

namespace zodez {

EmulatedModel ModelOf(EmulatedKind kind) {
  switch (kind) {
    case EmulatedKind::Mouse: return MouseModel();
    case EmulatedKind::Pad: return PadModel();
    case EmulatedKind::Headset: return HeadsetModel();
    case EmulatedKind::Keyboard: return KeyboardModel();
  }
  // Reached only for a value outside the four named kinds, which falls back to the mouse.
  return MouseModel();
}

namespace emulated {

std::vector<uint8_t> DeviceInfoRecord(uint16_t firmwareVersion, uint8_t deviceType, uint8_t settingsSlots,
                                      uint8_t lightCount, uint8_t keySlots, uint8_t macroBlocks) {
  std::vector<uint8_t> info(kDeviceInfoSize, 0);
  // The firmware version is stored low byte first: 0x0123 gives byte 0 = 0x23 and byte 1 = 0x01.
  info[0] = static_cast<uint8_t>(firmwareVersion & 0xFF);
  info[1] = static_cast<uint8_t>(firmwareVersion >> 8);
  info[2] = deviceType;
  info[3] = settingsSlots;
  info[4] = lightCount;
  info[kInfoKeyCountAt] = keySlots;
  info[kInfoMacroBlocksAt] = macroBlocks;
  return info;
}

std::map<DeviceArea, std::vector<uint8_t>> FactoryAreas(const FactoryMemory& memory) {
  // Three bytes per key slot, so a 24-byte key table gives 8 slots; a count above 255 wraps in the
  // uint8_t cast.
  const auto keySlots = static_cast<uint8_t>(memory.keyTable.size() / 3);
  // The macro area is macroBlocks times 128 zero bytes (4 blocks give 512 bytes), and the audio
  // properties area starts empty.
  return {
      {DeviceArea::Settings, memory.settings},
      {DeviceArea::KeyTable, memory.keyTable},
      {DeviceArea::DeviceInfo, DeviceInfoRecord(memory.firmwareVersion, memory.deviceType, memory.settingsSlots,
                                                memory.lightCount, keySlots, memory.macroBlocks)},
      {DeviceArea::Macro, std::vector<uint8_t>(memory.macroBlocks * kMacroBlockSize, 0)},
      {DeviceArea::Status, WiredStatusBlock()},
      {DeviceArea::LightMemory, std::vector<uint8_t>(memory.lightMemorySize, 0)},
      {DeviceArea::KeyLedMap, memory.keyLeds},
      {DeviceArea::LightStream, std::vector<uint8_t>(kLightStreamSize, 0)},
      {DeviceArea::AudioProperties, {}},
  };
}

std::vector<uint8_t> LitSettingsRecord(size_t size) {
  std::vector<uint8_t> record(size, 0);
  record[1] = 1;     // lighting mode
  record[2] = 4;     // brightness
  record[3] = 2;     // speed
  record[5] = 1;     // multicolour
  record[6] = 0xFF;  // red
  return record;
}

std::vector<uint8_t> WiredStatusBlock() {
  std::vector<uint8_t> status(kStatusSize, 0);
  status[0] = 100;  // charge level in percent
  status[1] = 2;    // full
  return status;
}

EmulatedModel VendorControlModel(EmulatedKind kind, uint16_t vendorId, uint16_t productId,
                                 uint16_t hidVersion, std::vector<uint8_t> (*interface0)()) {
  EmulatedModel model;
  model.kind = kind;
  model.vendorId = vendorId;
  model.productId = productId;
  model.hidVersion = hidVersion;
  model.commandUsagePage = kVendorUsagePage;
  // Interface 0 ignores the usage page argument; only interface 1's control descriptor is built
  // from it.
  model.interfaces = {{0, [interface0](uint16_t) { return interface0(); }},
                      {1, [](uint16_t page) { return ControlInterfaceDescriptor(page); }}};
  // Command packets and consumer notifications share interface 1.
  model.commandInterface = 1;
  model.notificationInterface = 1;
  model.consumerReportId = kConsumerReportId;
  return model;
}

std::vector<uint8_t> RepeatedSlots(const std::vector<uint8_t>& record, size_t slotSize, size_t slots) {
  // A record shorter than slotSize leaves the rest of each slot zero, and a longer one is cut at
  // slotSize; a 7-byte record in three 10-byte slots leaves bytes 7-9, 17-19 and 27-29 zero.
  std::vector<uint8_t> memory(slotSize * slots, 0);
  for (size_t s = 0; s < slots; ++s) {
    for (size_t i = 0; i < record.size() && i < slotSize; ++i) memory[s * slotSize + i] = record[i];
  }
  return memory;
}

std::vector<uint8_t> HubLightRecord(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t red,
                                    uint8_t green, uint8_t blue) {
  std::vector<uint8_t> record(21, 0);
  record[1] = mode;
  record[2] = brightness;
  // Speed is stored inverted: speed 1 becomes 3 and speed 4 becomes 0.
  record[3] = static_cast<uint8_t>(4 - speed);
  record[5] = 1;
  record[6] = red;
  record[7] = green;
  record[8] = blue;
  return record;
}

int HubLightMemoryOffset(uint8_t target, int colour, size_t entry) {
  // Target 0x22 is block 0 and 0x44 is block 1; any other target yields -1.
  int block = target == 0x22 ? 0 : target == 0x44 ? 1 : -1;
  if (block < 0 || colour < 0 || colour > 2 || entry >= kHubLightCount) return -1;
  // Values are ordered by block, then colour, then entry: target 0x44, green (1), entry 5 gives
  // (1*3+1)*13+5 = 57.
  return static_cast<int>((block * 3 + colour) * kHubLightCount + entry);
}

}  // namespace emulated
}  // namespace zodez
