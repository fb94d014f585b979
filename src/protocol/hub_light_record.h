#pragma once
// The light record of the mouse pad and the headset/hub: 21 bytes in the
// device's settings memory, one record per 64-byte slot, the slot in use
// named by byte 0 of settings memory. The device runs (pad) or keeps
// (headset) the effect the record describes.
//
//   byte 0      slot number
//   byte 1      lighting mode
//   byte 2      brightness level 0-4
//   byte 3      speed, stored as 4 - speed level
//   byte 5      multicolour flag
//   bytes 6-8   red, green, blue
//   bytes 4, 9-20 kept as the device returned them

#include <array>
#include <cstdint>
#include <optional>

#include "device/command_channel.h"
#include "protocol/device_records.h"

namespace zodez {

struct HubLightRecord {
  static constexpr std::size_t kSize = 21;
  static constexpr std::size_t kSlotAt = 0, kModeAt = 1, kBrightnessAt = 2, kSpeedAt = 3, kMultiColorAt = 5,
                               kRedAt = 6, kGreenAt = 7, kBlueAt = 8;
  static constexpr uint16_t kSlotStride = 64;
  static constexpr uint8_t kTopLevel = 4;

  std::array<uint8_t, kSize> bytes{};

  uint8_t mode() const { return bytes[kModeAt]; }
  // The page's speed level 0-4 (not the stored 4 - speed).
  uint8_t speed() const { return bytes[kSpeedAt]; }
  // Copies mode, brightness, speed, multicolour and colour; levels above 4
  // become 4.
  void TakeLightSettings(const LightSettings& light);
  // The record as light settings (the direction is not in the record).
  LightSettings ToLightSettings() const;

  friend bool operator==(const HubLightRecord&, const HubLightRecord&) = default;
};

// Settings memory offset of a slot's record.
constexpr uint16_t HubLightRecordOffset(uint8_t slot) {
  return static_cast<uint16_t>(slot * HubLightRecord::kSlotStride);
}

// The record's reads and writes over a command channel; the pad and headset
// pages own one, zodezctl drives it without a window.
class HubLightProtocol {
 public:
  explicit HubLightProtocol(DeviceCommandChannel& channel) : channel_(channel) {}

  HubLightRecord& Record() { return record_; }
  const HubLightRecord& Record() const { return record_; }

  // Writes the record at slot x 64 inside a transfer, speed stored as
  // 4 - speed. 1, or the first failing channel result; 0 on a closed channel.
  int WriteHubLightRecord(uint8_t slot = 0);
  // Leaves synchronised lighting, then reads the slot in use and its record.
  // On success the record is replaced (speed back as a level) and returned;
  // on a closed channel or a failed read the record stays as it was.
  std::optional<HubLightRecord> ReadHubLightRecord();

 private:
  DeviceCommandChannel& channel_;
  HubLightRecord record_;
};

}  // namespace zodez
