#pragma once
// The keyboard's device areas over its command channel: configuration
// (device information, key table, key-to-LED map), settings record, key
// table, macro area, the per-key LED bitmap and the light frames of the
// per-key stream. The keyboard editor and the page drive it; it knows
// nothing of profile files.
//
// Link rule: nothing is sent on a closed channel; on a wireless channel the
// receiver is asked first and light frames are never streamed.
//
// Results as the mouse's protocol: 1 when every exchange succeeded; 0 when
// nothing or not all was sent (closed channel, link down, refused key table
// length, no configuration read yet, macro image too large or empty);
// otherwise the first failing channel result. A transfer begun is ended.

#include <cstdint>
#include <optional>
#include <span>

#include "device/command_channel.h"
#include "protocol/keyboard_layout.h"
#include "protocol/macro_image_types.h"
#include "protocol/transfer_steps.h"

namespace zodez {

// What a state read hands the page to adopt.
struct KeyboardDeviceState {
  uint8_t slot = 0;
  LightSettings light;  // effect and spare bytes are the caller's own
  KeyboardOptions options;
};

class KeyboardDeviceProtocol {
 public:
  explicit KeyboardDeviceProtocol(DeviceCommandChannel& channel) : channel_(channel) {}

  // Device information, key table and key-to-LED map; builds the slot and
  // LED maps from the factory codes (each slot serving one position). A
  // failed read keeps the previous configuration; 0 when the key table
  // length is refused.
  int ReadKeyboardConfiguration();
  // The record in use, after leaving the lighting-synchronised mode. None
  // when the channel is closed or a read failed.
  std::optional<KeyboardDeviceState> ReadKeyboardState(const LightSettings& current);

  // The key table the keyboard holds with the list's codes in the mapped
  // slots; slots no position maps keep their code. Nothing is sent (0)
  // before a configuration read. Entry k of keyList is position k.
  int WriteKeyboardKeys(std::span<const KeyListEntry> keyList);
  int WriteKeyboardMacros(const MacroImage& image);
  // The whole 25-byte record of `slot`: lighting and the keyboard options.
  int WriteKeyboardSettings(const LightSettings& light, const KeyboardOptions& options, uint8_t slot = 0,
                            uint8_t slotByte = 0);
  // The 21 bitmap bytes at light memory offset 0.
  int WriteLedBitmap(const KeyLedBitmap& bitmap);
  // The one bitmap byte holding key position n (n % 21).
  int WriteLedBitmapByte(const KeyLedBitmap& bitmap, std::size_t position);
  // One streamed light frame; 0 (nothing sent) on a closed or wireless
  // channel. Called from the light stream's thread.
  int StreamKeyLights(const KeyLightFrame& frame);

  // The position a key-press report on the notification interface names.
  std::optional<KeyPressReport> KeyPressOf(uint16_t usage) const { return KeyPressOfUsage(slots_, usage); }

  const DeviceInfoRecord& DeviceInfo() const { return info_; }
  std::size_t SlotCount() const { return info_.keyCount(); }
  const KeyboardTableImage& KeyTable() const { return keyTable_; }
  const KeySlotMap& Slots() const { return slots_; }
  const KeyLedIndexMap& Leds() const { return leds_; }
  bool Configured() const { return configured_; }
  // Replaces the slot map (from the slot memory, for positions whose code
  // was reassigned) and rebuilds the LED map from it.
  void SetSlots(const KeySlotMap& slots);
  // The code the keyboard's table (as last read or written) holds for a
  // position; none when it has no slot.
  std::optional<KeyAssignment> DeviceCodeOf(std::size_t position) const;

 private:
  bool LinkUp();

  DeviceCommandChannel& channel_;
  DeviceInfoRecord info_{};
  KeyboardTableImage keyTable_{};
  std::array<uint8_t, keyboard_layout::kKeyTableCapacity / 3> ledImage_{};
  KeySlotMap slots_ = EmptyKeySlotMap();
  KeyLedIndexMap leds_ = EmptyKeySlotMap();
  bool configured_ = false;
};

}  // namespace zodez
