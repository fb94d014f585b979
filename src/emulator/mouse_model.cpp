// The wired mouse: a pointer on interface 0; keyboard, system control,
// consumer control and the command collection on interface 1.

#include <array>

#include "emulator/device_model.h"
#include "emulator/report_descriptors.h"

namespace zodez {

namespace {

constexpr uint16_t kFirmwareVersion = 0x0102;
constexpr uint8_t kDeviceTypeMouse = 2;
constexpr uint8_t kSettingsSlots = 4;
constexpr size_t kSettingsSlotSize = 128;
constexpr uint8_t kLightCount = 6;
constexpr uint8_t kMacroBlocks = 16;  // 2048 bytes

// The key table as the mouse leaves the factory, in the firmware's own slot
// order: the eleven buttons' codes, an empty slot between them, and slots
// whose codes belong to no button (a spare key code and a sixth button).
constexpr std::array<std::array<uint8_t, 3>, 16> kFactoryKeySlots = {{
    {0x10, 0x01, 0x00},  // left
    {0x10, 0x02, 0x00},  // right
    {0x10, 0x04, 0x00},  // middle
    {0x10, 0x08, 0x00},  // back
    {0x10, 0x10, 0x00},  // forward
    {0x13, 0x03, 0x00},  // DPI loop
    {0x13, 0x01, 0x00},  // DPI up
    {0x13, 0x02, 0x00},  // DPI down
    {0x00, 0x00, 0x00},  // empty
    {0x14, 0x64, 0x03},  // G key
    {0xA0, 0x1B, 0x00},  // GM
    {0x16, 0x90, 0x01},  // M8
    {0x20, 0x00, 0x00},  // keyboard key without usage
    {0x10, 0x20, 0x00},  // button 6, absent on this mouse
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00},
}};

// Six DPI stages: 400, 800, 1600, 3200, 6400, 16000 DPI with their colours.
constexpr std::array<std::array<uint8_t, 4>, 6> kFactoryStages = {{
    {3, 0xFF, 0x00, 0x00},
    {7, 0x00, 0xFF, 0x00},
    {15, 0x00, 0x00, 0xFF},
    {31, 0xFF, 0xFF, 0x00},
    {63, 0x00, 0xFF, 0xFF},
    {159, 0xFF, 0x00, 0xFF},
}};

std::vector<uint8_t> FactorySettingsRecord() {
  std::vector<uint8_t> record = emulated::LitSettingsRecord(kSettingsSlotSize);
  record[11] = 3;    // polling-rate option
  record[12] = 1;    // active DPI stage
  record[13] = 0;    // lift-off option
  for (size_t i = 0; i < kFactoryStages.size(); ++i) {
    uint8_t* stage = &record[14 + 9 * i];
    stage[0] = 1;                       // enabled
    stage[2] = kFactoryStages[i][0];    // X index, low byte
    stage[4] = kFactoryStages[i][0];    // Y index, low byte
    stage[6] = kFactoryStages[i][1];
    stage[7] = kFactoryStages[i][2];
    stage[8] = kFactoryStages[i][3];
  }
  return record;
}

}  // namespace

EmulatedModel MouseModel() {
  EmulatedModel model =
      emulated::VendorControlModel(EmulatedKind::Mouse, 0x320F, 0x221F,
                                   kFirmwareVersion, emulated::PointerDescriptor);

  std::vector<uint8_t> keys;
  std::vector<uint8_t> leds;
  for (size_t slot = 0; slot < kFactoryKeySlots.size(); ++slot) {
    keys.insert(keys.end(), kFactoryKeySlots[slot].begin(), kFactoryKeySlots[slot].end());
    leds.push_back(slot < kLightCount ? static_cast<uint8_t>(slot) : 0xFF);
  }
  model.factoryAreas = emulated::FactoryAreas(
      {.firmwareVersion = kFirmwareVersion, .deviceType = kDeviceTypeMouse, .settingsSlots = kSettingsSlots,
       .lightCount = kLightCount, .macroBlocks = kMacroBlocks, .keyTable = keys, .keyLeds = leds,
       .settings = emulated::RepeatedSlots(FactorySettingsRecord(), kSettingsSlotSize, kSettingsSlots)});
  return model;
}

}  // namespace zodez
