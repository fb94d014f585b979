#include "protocol/zodez_protocol.h"

#include <array>

namespace zodez {

using namespace zodez_layout;

bool ZodezDeviceProtocol::LinkUp() {
  if (!channel_.IsOpen()) return false;
  return !channel_.IsWireless() || channel_.CheckWirelessLink();
}

bool ZodezDeviceProtocol::RefreshDeviceInfo() {
  DeviceInfoRecord info;
  if (channel_.ReadDeviceInfo(info) != kResultOk) return false;
  info_ = info;
  return true;
}

int ZodezDeviceProtocol::ReadZodezConfiguration() {
  if (!LinkUp()) return kResultNoAnswer;
  int result = kResultOk;
  DeviceInfoRecord info;
  if (const int begun = BeginConfigurationRead(channel_, info, result); begun != kResultOk) return begun;
  KeyTableImage table{};
  const int tableResult = channel_.ReadKeyTable(std::span(table).first(info.keyTableLength()));
  Keep(result, tableResult);
  Keep(result, channel_.EndTransfer());
  // Information, table and map change together or not at all.
  if (tableResult == kResultOk) {
    info_ = info;
    keyTable_ = table;
    slots_ = BuildButtonSlotMap(keyTable_, info_.keyCount());
  }
  return result;
}

std::optional<ZodezRecordRead> ZodezDeviceProtocol::ReadZodezRecord() {
  if (!LinkUp()) return std::nullopt;
  std::array<uint8_t, 1> slot{};
  if (channel_.ReadMemory(slot, 0) != kResultOk) return std::nullopt;
  ZodezRecordRead read;
  read.slot = slot[0];
  // 255 x 128 + 84 still fits the 16-bit offset.
  if (channel_.ReadMemory(read.bytes, static_cast<uint16_t>(read.slot * kRecordSlotStride)) !=
      kResultOk)
    return std::nullopt;
  read.content = ParseZodezSettingsRecord(read.bytes, channel_.IsWireless());
  return read;
}

std::optional<ZodezDeviceState> ZodezDeviceProtocol::ReadZodezState(const LightSettings& current) {
  channel_.SetLightingSynchronised(false);
  const std::optional<ZodezRecordRead> read = ReadZodezRecord();
  if (!read) return std::nullopt;
  const ZodezRecordContent& content = read->content;
  ZodezDeviceState state;
  state.slot = read->slot;
  // The colour is the device's own (bytes 6-8), not a fixed red.
  state.light = content.light;
  state.light.effect = current.effect;  // the effect and spare bytes stay the page's own
  state.light.spare = current.spare;
  state.activeStage = content.activeStage;
  return state;
}

std::optional<ZodezStatusBlock> ZodezDeviceProtocol::ReadZodezStatus() {
  if (!channel_.IsOpen()) return std::nullopt;
  ZodezStatusBlock status{};
  if (channel_.ReadStatusMemory(status, 0) != kResultOk) return std::nullopt;
  status[kStatusWireless] = channel_.IsWireless() ? 1 : 0;
  return status;
}

std::optional<int> ZodezDeviceProtocol::ReadLiftOffFlag() {
  std::array<uint8_t, kLiftOffReadLength> bytes{};
  if (channel_.ReadMemory(bytes, 0) != kResultOk) return std::nullopt;
  return bytes[kLiftOff] != 0 ? 1 : 0;
}

int ZodezDeviceProtocol::WriteZodezKeys(std::span<const KeyListEntry> keyList, int bank) {
  // The mouse has one bank; another is refused before a transfer is begun.
  if (bank != 0) return kResultBadBank;
  // Without a configuration read no button has a slot, and the table sent
  // would be all zeros: every button of the mouse would lose its function.
  if (slots_.empty()) return kResultNoAnswer;
  if (!LinkUp()) return kResultNoAnswer;
  RefreshDeviceInfo();
  const KeyTableImage table = BuildKeyTable(slots_, keyList);
  // The length the device reports now decides what is sent; a length the
  // channel cannot carry is never sent at all.
  const std::size_t length = info_.keyTableLength();
  if (channel_.SetBlockLength(static_cast<uint32_t>(length)) != kResultOk) return kResultNoAnswer;
  if (!LinkUp()) return kResultNoAnswer;
  int result = channel_.BeginTransfer();
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.WriteKeyTable(std::span(table).first(length), bank));
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.EndTransfer());
  return result;
}

int ZodezDeviceProtocol::WriteZodezMacros(const MacroImage& image) {
  if (!LinkUp()) return kResultNoAnswer;
  RefreshDeviceInfo();
  // An empty library or a set larger than the macro area leaves the
  // device's macros untouched.
  if (image.empty() || image.size() > info_.macroAreaSize()) return kResultNoAnswer;
  if (!LinkUp()) return kResultNoAnswer;
  int result = channel_.BeginTransfer();
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.WriteMacroData(image));
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.EndTransfer());
  return result;
}

int ZodezDeviceProtocol::WriteZodezSettings(const ZodezSettingsValues& values, uint16_t slot,
                                            uint8_t byte0, bool screenFlag, uint16_t width,
                                            uint16_t height) {
  // A slot whose record would pass the 16-bit offset would wrap onto slot 0.
  const std::size_t offset = std::size_t{slot} * kRecordSlotStride;
  if (offset + kRecordWriteLength > 0x10000) return kResultBadArgument;
  if (!LinkUp()) return kResultNoAnswer;
  const RecordFrame frame{byte0, screenFlag, width, height};
  const ZodezSettingsBytes record =
      BuildZodezSettingsRecord(values, frame, channel_.IsWireless());
  int result = channel_.BeginTransfer();
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.WriteMemory(std::span(record).first(kRecordWriteLength),
                                    static_cast<uint16_t>(offset)));
  if (!LinkUp()) return kResultNoAnswer;
  Keep(result, channel_.EndTransfer());
  return result;
}

int ZodezDeviceProtocol::WriteZodezSettingsWithScreen(const ZodezSettingsValues& values) {
  // A size of 0 x 0 is no size: the record says so instead of claiming it.
  const ScreenSize size = screen_.PrimaryScreenSize();
  if (!size.Known()) return WriteZodezSettings(values, 0, 0, false, 0, 0);
  return WriteZodezSettings(values, 0, 0, true, size.width, size.height);
}

std::optional<KeyAssignment> ZodezDeviceProtocol::DeviceCodeOfButton(int button) const {
  const auto it = slots_.find(button);
  if (it == slots_.end() || it->second == kNoSlot) return std::nullopt;
  const std::size_t at = 3 * static_cast<std::size_t>(it->second);
  if (at + 3 > keyTable_.size()) return std::nullopt;
  return KeyAssignment{keyTable_[at], keyTable_[at + 1], keyTable_[at + 2]};
}

int ZodezDeviceProtocol::Run(std::span<const ZodezWriteStep> steps,
                             const ZodezProfileValues& profile) {
  return Run(steps, profile, screen_.PrimaryScreenSize());
}

int ZodezDeviceProtocol::Run(std::span<const ZodezWriteStep> steps, const ZodezProfileValues& profile,
                             ScreenSize screen) {
  int result = kResultOk;
  for (const ZodezWriteStep step : steps) {
    switch (step) {
      case ZodezWriteStep::Settings:
        Keep(result, WriteZodezSettings(profile.settings, 0, 0, screen.Known(), screen.Known() ? screen.width : 0,
                                        screen.Known() ? screen.height : 0));
        break;
      case ZodezWriteStep::SettingsWithoutScreen:
        Keep(result, WriteZodezSettings(profile.settings, 0, 0, false, 0, 0));
        break;
      case ZodezWriteStep::Macros: {
        // No macros to write is not a failure of the sequence; the device
        // information is still read, as for any macro write.
        const int macros = WriteZodezMacros(profile.macros);
        if (!profile.macros.empty()) Keep(result, macros);
        break;
      }
      case ZodezWriteStep::Keys:
        Keep(result, WriteZodezKeys(profile.keys));
        break;
    }
  }
  return result;
}

}  // namespace zodez
