/*
 * Carries the keyboard's exchanges over a DeviceCommandChannel, and every public sender first
 * checks the link. ReadKeyboardConfiguration must succeed before WriteKeyboardKeys sends anything
 * and before the slot, LED and code queries give results. It caches the device information, the
 * key table and the LED image, then derives slots_ and leds_ through MatchKeySlots and SetSlots.
 * WriteKeyboardKeys builds on the cached table and replaces it on success, so each write starts
 * from the last one. Each step's result is folded in with Keep.
 */
#include "protocol/keyboard_protocol.h"

namespace zodez {

using namespace keyboard_layout;

bool KeyboardDeviceProtocol::LinkUp() {
  if (!channel_.IsOpen()) return false;
  // Closed gives false, wired gives true, and wireless gives whatever the receiver check reports.
  return !channel_.IsWireless() || channel_.CheckWirelessLink();
}

int KeyboardDeviceProtocol::ReadKeyboardConfiguration() {
  if (!LinkUp()) return kResultNoAnswer;
  int result = kResultOk;
  DeviceInfoRecord info;
  // A refused start is returned as it is, before any table read.
  if (const int begun = BeginConfigurationRead(channel_, info, result); begun != kResultOk) return begun;
  KeyboardTableImage table{};
  decltype(ledImage_) ledImage{};
  // Reads go into locals sized by the reported lengths, so a failed read leaves the members
  // untouched.
  const int tableResult = channel_.ReadKeyTable(std::span(table).first(info.keyTableLength()));
  const int ledResult = channel_.ReadKeyLedMap(std::span(ledImage).first(info.keyCount()));
  Keep(result, tableResult);
  Keep(result, ledResult);
  // Always ended, even after a failed read.
  Keep(result, channel_.EndTransfer());
  // Information, tables and maps change together or not at all.
  if (tableResult == kResultOk && ledResult == kResultOk) {
    info_ = info;
    keyTable_ = table;
    ledImage_ = ledImage;
    configured_ = true;
    // No current codes are passed, so slots come from factory codes only. A failed EndTransfer
    // does not stop the new configuration being adopted.
    SetSlots(MatchKeySlots(std::span(keyTable_).first(info_.keyTableLength()), info_.keyCount()));
  }
  return result;
}

void KeyboardDeviceProtocol::SetSlots(const KeySlotMap& slots) {
  slots_ = slots;
  // Must follow the assignment, because the LED map is built from slots_.
  leds_ = BuildKeyLedMap(slots_, ledImage_, info_.keyCount());
}

std::optional<KeyboardDeviceState> KeyboardDeviceProtocol::ReadKeyboardState(const LightSettings& current) {
  // Cleared even when the link is down and nothing is returned.
  channel_.SetLightingSynchronised(false);
  if (!LinkUp()) return std::nullopt;
  std::array<uint8_t, 1> slot{};
  if (channel_.ReadMemory(slot, 0) != kResultOk) return std::nullopt;
  KeyboardRecordBytes bytes{};
  // 255 x 25 + 25 fits the 16-bit offset.
  if (channel_.ReadMemory(bytes, static_cast<uint16_t>(slot[0] * kRecordLength)) != kResultOk) return std::nullopt;
  const KeyboardRecordContent content = ParseKeyboardRecord(bytes);
  KeyboardDeviceState state;
  state.slot = slot[0];
  state.light = content.light;
  // Taken from the caller, because ParseKeyboardRecord does not read them.
  state.light.effect = current.effect;
  state.light.spare = current.spare;
  state.options = content.options;
  return state;
}

int KeyboardDeviceProtocol::WriteKeyboardKeys(std::span<const KeyListEntry> keyList) {
  // Without a configuration read there is no table to start from.
  if (!configured_) return kResultNoAnswer;
  if (!LinkUp()) return kResultNoAnswer;
  DeviceInfoRecord info;
  // A failed info read keeps the cached info, whose key count still bounds the slots written.
  if (channel_.ReadDeviceInfo(info) == kResultOk) info_ = info;
  const KeyboardTableImage table = BuildKeyboardKeyTable(keyTable_, info_.keyCount(), slots_, keyList);
  const std::size_t length = info_.keyTableLength();
  // A refused length returns 0 before any transfer begins.
  if (channel_.SetBlockLength(static_cast<uint32_t>(length)) != kResultOk) return kResultNoAnswer;
  int result = channel_.BeginTransfer();
  const int written = channel_.WriteKeyTable(std::span(table).first(length), 0);
  Keep(result, written);
  Keep(result, channel_.EndTransfer());
  // What the keyboard holds now is the start of the next write.
  if (written == kResultOk) keyTable_ = table;
  return result;
}

int KeyboardDeviceProtocol::WriteKeyboardMacros(const MacroImage& image) {
  if (!LinkUp()) return kResultNoAnswer;
  DeviceInfoRecord info;
  if (channel_.ReadDeviceInfo(info) == kResultOk) info_ = info;
  // An empty or oversize image returns 0 before any transfer begins.
  if (image.empty() || image.size() > info_.macroAreaSize()) return kResultNoAnswer;
  int result = channel_.BeginTransfer();
  Keep(result, channel_.WriteMacroData(image));
  Keep(result, channel_.EndTransfer());
  return result;
}

int KeyboardDeviceProtocol::WriteKeyboardSettings(const LightSettings& light, const KeyboardOptions& options,
                                                  uint8_t slot, uint8_t slotByte) {
  if (!LinkUp()) return kResultNoAnswer;
  const KeyboardRecordBytes record = BuildKeyboardRecord(light, options, slotByte);
  int result = channel_.BeginTransfer();
  // Offset slot × 25; slot 255 writes at 6375.
  Keep(result, channel_.WriteMemory(record, static_cast<uint16_t>(slot * kRecordLength)));
  Keep(result, channel_.EndTransfer());
  return result;
}

int KeyboardDeviceProtocol::WriteLedBitmap(const KeyLedBitmap& bitmap) {
  if (!LinkUp()) return kResultNoAnswer;
  // Written without a begin/end transfer pair.
  return channel_.WriteLightMemory(bitmap.bytes(), 0);
}

int KeyboardDeviceProtocol::WriteLedBitmapByte(const KeyLedBitmap& bitmap, std::size_t position) {
  // Checked before the link, so a bad position is reported even on a closed channel.
  if (position >= kKeyPositions) return kResultBadArgument;
  if (!LinkUp()) return kResultNoAnswer;
  const std::size_t at = KeyLedBitmap::ByteOf(position);
  // Position 44 lives in byte 44 % 21 = 2, written alone at offset 2.
  return channel_.WriteLightMemory(std::span(bitmap.bytes()).subspan(at, 1), static_cast<uint16_t>(at));
}

int KeyboardDeviceProtocol::StreamKeyLights(const KeyLightFrame& frame) {
  // A receiver carries no light stream; asking it would only slow the frames.
  if (!channel_.IsOpen() || channel_.IsWireless()) return kResultNoAnswer;
  return channel_.StreamLightData(frame);
}

std::optional<KeyAssignment> KeyboardDeviceProtocol::DeviceCodeOf(std::size_t position) const {
  if (position >= kKeyPositions || slots_[position] == kNoSlot) return std::nullopt;
  // Read from the cached table, bounded by the reported length.
  return CodeInSlot(std::span(keyTable_).first(info_.keyTableLength()), slots_[position]);
}

}  // namespace zodez
