// The headset/hub: one HID interface (3) whose consumer-control collection
// carries notifications, command packets and the 17-byte light reports.

#include "emulator/device_model.h"
#include "emulator/emulated_audio.h"
#include "emulator/report_descriptors.h"

namespace zodez {

namespace {

constexpr uint16_t kFirmwareVersion = 0x0100;
constexpr uint8_t kDeviceTypeHeadset = 7;
constexpr uint8_t kSettingsSlots = 4;
constexpr size_t kSettingsSlotSize = 64;

}  // namespace

EmulatedModel HeadsetModel() {
  EmulatedModel model;
  model.kind = EmulatedKind::Headset;
  model.vendorId = 0x0D8C;
  model.productId = 0x01DA;
  model.hidVersion = kFirmwareVersion;
  model.commandUsagePage = emulated::kConsumerUsagePage;
  model.interfaces = {{3, [](uint16_t page) { return emulated::HeadsetDescriptor(page); }}};
  model.commandInterface = 3;
  model.notificationInterface = 3;
  model.consumerReportId = emulated::kHeadsetConsumerReportId;
  model.takesHubLightReports = true;
  const std::vector<uint8_t> record = emulated::HubLightRecord(3, 4, 2, 0x00, 0x00, 0xFF);
  // No keys and no macros; the light memory is what the light reports set;
  // the audio property table stands for the headset's sound card.
  model.factoryAreas = emulated::FactoryAreas(
      {.firmwareVersion = kFirmwareVersion, .deviceType = kDeviceTypeHeadset, .settingsSlots = kSettingsSlots,
       .lightCount = emulated::kHubLightCount, .lightMemorySize = emulated::kHubLightMemorySize,
       .settings = emulated::RepeatedSlots(record, kSettingsSlotSize, kSettingsSlots)});
  model.factoryAreas[DeviceArea::AudioProperties] = emulated::FactoryAudioTable();
  return model;
}

}  // namespace zodez
