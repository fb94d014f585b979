// A full-size keyboard: a boot keyboard on interface 0 and the same control
// interface as the mouse on interface 1. Its identifiers are not in the
// built-in device table, as with real keyboards of this family.

#include <array>

#include "emulator/device_model.h"
#include "emulator/report_descriptors.h"

namespace zodez {

namespace {

constexpr uint16_t kFirmwareVersion = 0x0105;
constexpr uint8_t kDeviceTypeKeyboard = 1;
constexpr uint8_t kSettingsSlots = 4;
constexpr size_t kSettingsSlotSize = 25;
constexpr size_t kSettingsSize = 128;
constexpr uint8_t kLightCount = 126;
constexpr uint8_t kKeySlots = 132;
constexpr uint8_t kMacroBlocks = 32;  // 4096 bytes

using Code = std::array<uint8_t, 3>;

// The keyboard's factory key codes in its own slot order: the plain keys by
// HID usage (letters to keypad, then the international keys), the special
// keys, and the modifiers last. Slots left over stay empty.
std::vector<Code> FactoryKeyCodes() {
  std::vector<Code> codes;
  for (uint8_t usage = 0x04; usage <= 0x65; ++usage) codes.push_back({0x20, 0x00, usage});
  for (uint8_t usage = 0x87; usage <= 0x8B; ++usage) codes.push_back({0x20, 0x00, usage});
  codes.push_back({0xA0, 0x1B, 0x00});  // GM
  codes.push_back({0xA0, 0x24, 0x00});  // COLOR
  codes.push_back({0xA0, 0x01, 0x00});  // FN
  for (uint8_t m = 1; m <= 5; ++m) codes.push_back({0xD0, 0xA2, m});  // M1-M5
  codes.push_back({0x20, 0x00, 0x00});  // an unused position
  for (uint8_t bit = 0x01; bit != 0; bit = static_cast<uint8_t>(bit << 1)) codes.push_back({0x20, bit, 0x00});
  return codes;
}

std::vector<uint8_t> FactorySettingsRecord() {
  std::vector<uint8_t> record = emulated::LitSettingsRecord(kSettingsSlotSize);
  record[22] = 3;    // polling-rate option
  return record;
}

}  // namespace

EmulatedModel KeyboardModel() {
  EmulatedModel model =
      emulated::VendorControlModel(EmulatedKind::Keyboard, 0x320F, 0x5088,
                                   kFirmwareVersion, emulated::BootKeyboardDescriptor);

  std::vector<uint8_t> keys(3 * size_t{kKeySlots}, 0);
  std::vector<uint8_t> leds(kKeySlots, 0xFF);
  const std::vector<Code> codes = FactoryKeyCodes();
  for (size_t slot = 0; slot < codes.size() && slot < kKeySlots; ++slot) {
    for (size_t i = 0; i < 3; ++i) keys[3 * slot + i] = codes[slot][i];
    // Lights are wired in rows, not in slot order: spread the slots over them.
    leds[slot] = static_cast<uint8_t>((slot * 5) % kLightCount);
  }
  std::vector<uint8_t> settings = emulated::RepeatedSlots(FactorySettingsRecord(), kSettingsSlotSize, kSettingsSlots);
  settings.resize(kSettingsSize, 0);
  // Light memory holds the 21-byte per-key bitmap and spare room.
  model.factoryAreas = emulated::FactoryAreas({.firmwareVersion = kFirmwareVersion, .deviceType = kDeviceTypeKeyboard,
                                               .settingsSlots = kSettingsSlots, .lightCount = kLightCount,
                                               .macroBlocks = kMacroBlocks, .keyTable = keys, .keyLeds = leds,
                                               .settings = settings});
  return model;
}

}  // namespace zodez
