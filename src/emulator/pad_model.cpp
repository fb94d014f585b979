// The lit mouse pad: the same interface shape as the mouse, lighting only.

#include "emulator/device_model.h"
#include "emulator/report_descriptors.h"

namespace zodez {

namespace {

constexpr uint16_t kFirmwareVersion = 0x0100;
constexpr uint8_t kDeviceTypePad = 3;
constexpr uint8_t kSettingsSlots = 4;
constexpr size_t kSettingsSlotSize = 64;  // one light record per slot
constexpr uint8_t kLightCount = 15;

}  // namespace

EmulatedModel PadModel() {
  EmulatedModel model =
      emulated::VendorControlModel(EmulatedKind::Pad, 0x0C45, 0x6627,
                                   kFirmwareVersion, emulated::PointerDescriptor);
  // Mode 0 (wave), brightness 4, speed 2, red.
  const std::vector<uint8_t> record = emulated::HubLightRecord(0, 4, 2, 0xFF, 0x00, 0x00);
  // No keys and no macros.
  model.factoryAreas = emulated::FactoryAreas(
      {.firmwareVersion = kFirmwareVersion, .deviceType = kDeviceTypePad, .settingsSlots = kSettingsSlots,
       .lightCount = kLightCount, .settings = emulated::RepeatedSlots(record, kSettingsSlotSize, kSettingsSlots)});
  return model;
}

}  // namespace zodez
