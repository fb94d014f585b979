/*
 * Copies lighting values into and out of the 21-byte hub light record, and reads or writes that
 * record over the device channel. The record held in memory always keeps speed as a level; only
 * the copy on the wire holds 4 - level, converted in WriteHubLightRecord and converted back in
 * ReadHubLightRecord. A read first fetches byte 0 of settings memory as the slot in use, then the
 * record at slot x 64.
 */
#include "protocol/hub_light_record.h"

#include <algorithm>

namespace zodez {
namespace {

uint8_t Level(uint8_t value) { return std::min(value, HubLightRecord::kTopLevel); }
// Stored speed and level are mirror images: 4 - x both ways.
uint8_t MirrorSpeed(uint8_t value) { return static_cast<uint8_t>(HubLightRecord::kTopLevel - Level(value)); }

}  // namespace

void HubLightRecord::TakeLightSettings(const LightSettings& light) {
  // Bytes 4 and 9 to 20 are left as they were, so values the device returned survive a settings
  // update.
  bytes[kModeAt] = light.mode;
  bytes[kBrightnessAt] = Level(light.brightness);
  bytes[kSpeedAt] = Level(light.speed);
  bytes[kMultiColorAt] = light.multiColor;
  bytes[kRedAt] = light.red;
  bytes[kGreenAt] = light.green;
  bytes[kBlueAt] = light.blue;
}

LightSettings HubLightRecord::ToLightSettings() const {
  LightSettings light;
  light.mode = bytes[kModeAt];
  light.brightness = Level(bytes[kBrightnessAt]);
  light.speed = Level(bytes[kSpeedAt]);
  light.multiColor = bytes[kMultiColorAt];
  light.red = bytes[kRedAt];
  light.green = bytes[kGreenAt];
  light.blue = bytes[kBlueAt];
  return light;
}

int HubLightProtocol::WriteHubLightRecord(uint8_t slot) {
  if (!channel_.IsOpen()) return kResultNoAnswer;
  // The record is copied so that record_ keeps the level: level 1 goes out as stored speed 3.
  std::array<uint8_t, HubLightRecord::kSize> wire = record_.bytes;
  wire[HubLightRecord::kSpeedAt] = MirrorSpeed(record_.bytes[HubLightRecord::kSpeedAt]);
  // EndTransfer runs even when the begin or the write fails, and the first failing result is the
  // one returned.
  int result = channel_.BeginTransfer();
  const int write = channel_.WriteMemory(wire, HubLightRecordOffset(slot));
  if (result == kResultOk) result = write;
  const int end = channel_.EndTransfer();
  if (result == kResultOk) result = end;
  return result;
}

std::optional<HubLightRecord> HubLightProtocol::ReadHubLightRecord() {
  // Synchronised lighting is switched off even when the channel turns out to be closed.
  channel_.SetLightingSynchronised(false);
  if (!channel_.IsOpen()) return std::nullopt;
  std::array<uint8_t, 1> slot{};
  if (channel_.ReadMemory(slot, 0) != kResultOk) return std::nullopt;
  HubLightRecord read;
  if (channel_.ReadMemory(read.bytes, HubLightRecordOffset(slot[0])) != kResultOk) return std::nullopt;
  // The slot byte read from offset 0 is stored in the record's byte 0, so the record names the
  // slot it came from.
  read.bytes[HubLightRecord::kSlotAt] = slot[0];
  read.bytes[HubLightRecord::kSpeedAt] = MirrorSpeed(read.bytes[HubLightRecord::kSpeedAt]);
  record_ = read;
  return record_;
}

}  // namespace zodez
