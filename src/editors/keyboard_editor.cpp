/*
 * Keeps a keyboard profile section with mirrors of its key list, the selected per-key light group
 * and its LED bitmap. Each edit changes the section and the mirrors first; SaveAndWrite then saves
 * and runs a write on the protocol when one is set. Open and Reload load the section, and ReadAll
 * rebuilds the mirrors. Key repeat goes to the repeat service instead, and WriteAll resends
 * macros, keys, settings and bitmap, in that order.
 */
#include "editors/keyboard_editor.h"

#include <algorithm>

#include "profile/json_file.h"
#include "profile/macro_image.h"
#include "profile/macro_library.h"
#include "profile/profile_conversion.h"

namespace zodez {

using namespace keyboard_layout;

namespace {

// High word in bits 16-31, low word in bits 0-15: Pack(2, 5) is 0x00020005.
uint32_t Pack(uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; }

// Entry k of the profile's list for position k, completed from the factory
// codes; the default code is always the position's factory code.
std::vector<KeyListEntry> CompleteKeyList(const std::vector<KeyListEntry>& stored) {
  std::vector<KeyListEntry> keys;
  const auto positions = KeyboardPositions();
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    KeyListEntry entry;
    entry.keyIndex = entry.keyIndexAgain = static_cast<uint16_t>(k);
    entry.defaultCode = positions[k].factoryCode;
    // Only the current code is taken from the stored list. Positions it lacks get their factory
    // code, and stored entries past kKeyPositions are dropped.
    entry.current = k < stored.size() ? stored[k].current : positions[k].factoryCode;
    keys.push_back(entry);
  }
  return keys;
}

KeyLight ToKeyLight(const KeyLightEntry& e) { return {e.red, e.green, e.blue, e.alpha}; }
KeyLightEntry ToEntry(const KeyLight& l) { return {l.red, l.green, l.blue, l.alpha}; }

}  // namespace

KeyboardSystem KeyboardSystemOf(const KeyboardSystemWords& w) {
  KeyboardSystem s;
  // Word 0 holds repeat in its low half and repeatDelay in its high half, the layout WordsOf
  // writes back with Pack.
  s.repeat = static_cast<uint16_t>(w[0]);
  s.repeatDelay = static_cast<uint16_t>(w[0] >> 16);
  s.options.key6Flag = static_cast<uint16_t>(w[1]) != 0;
  // A stored polling option past the last one reads as kPollingOptions - 1 instead of being
  // rejected.
  s.options.pollingRate = static_cast<uint8_t>(std::min<uint32_t>(w[1] >> 16, kPollingOptions - 1));
  s.options.wFlag = static_cast<uint16_t>(w[2]) != 0;
  s.options.winLock = static_cast<uint16_t>(w[2] >> 16) != 0;
  return s;
}

KeyboardSystemWords WordsOf(const KeyboardSystem& s) {
  return {Pack(s.repeatDelay, s.repeat), Pack(s.options.pollingRate, s.options.key6Flag ? 1 : 0),
          Pack(s.options.winLock ? 1 : 0, s.options.wFlag ? 1 : 0)};
}

bool KeyboardEditor::Open(const KeyboardProfileFiles& files) {
  files_ = files;
  profile_.SetDefaultDocumentPath(files_.defaultDocument);
  profile_.SetDeviceIndex(0);
  profile_.SetProfilePath(files_.profile);
  // A null section counts as unread, but ReadAll still runs so that the mirrors follow whatever
  // section the profile now holds.
  const bool read = !profile_.LoadDeviceSection(files_.profile).isNull();
  ReadAll();
  return read;
}

void KeyboardEditor::ReadAll() {
  profile_.ReadLightSettings();
  profile_.ReadKeyboardSystemSettings();
  keys_ = CompleteKeyList(profile_.ReadKeyList());
  keyLights_.clear();
  keyLightGroup_ = profile_.GetKeyLightGroupIndex();
  for (const KeyLightEntry& e : profile_.ReadKeyLightGroup(keyLightGroup_, kKeyPositions))
    keyLights_.push_back(ToKeyLight(e));
  // Pads or cuts the list so that the mirror always has kKeyPositions entries before the bitmap is
  // rebuilt from it.
  keyLights_.resize(kKeyPositions);
  bitmap_.Rebuild(keyLights_);
}

std::vector<std::string> KeyboardEditor::MacroNames() const {
  std::vector<std::string> names;
  for (const std::wstring& name : MacroLibrary(files_.kindFolder).Names()) names.push_back(NarrowText(name));
  return names;
}

template <typename Write>
KeyboardEditResult KeyboardEditor::SaveAndWrite(Write write) {
  // The save comes first, so an unsaved change is never sent; kNoDevice still means the profile
  // was saved.
  if (!Save()) return {KeyboardEditStatus::kSaveFailed, 0};
  if (protocol_ == nullptr) return {KeyboardEditStatus::kNoDevice, 0};
  const int result = write(*protocol_);
  return {result == kResultOk ? KeyboardEditStatus::kDone : KeyboardEditStatus::kDeviceFailed, result};
}

int KeyboardEditor::WriteMacrosIfAny() {
  // Expects protocol_ to be set; both callers check it before getting here.
  const std::size_t capacity = protocol_->DeviceInfo().macroAreaSize();
  if (capacity == 0) return kResultOk;
  MacroImageResult macros = BuildMacroImageFromLibrary(files_.kindFolder, capacity);
  // No macros (or none that fit) leaves the keyboard's macro area alone.
  if (macros.status != MacroImageStatus::kBuilt) return kResultOk;
  return protocol_->WriteKeyboardMacros(macros.image);
}

KeyboardEditResult KeyboardEditor::SetKey(std::size_t position, KeyAssignment code) {
  if (position >= kKeyPositions) return {KeyboardEditStatus::kRefused, 0};
  keys_[position].current = code;
  // Stored in the held section before SaveAndWrite saves; a refused position has changed nothing.
  profile_.SaveKeyList(keys_);
  return SaveAndWrite([&](KeyboardDeviceProtocol& protocol) {
    // Macros go before the key table, and both writes run; a macro failure is reported in place of
    // the key write's result.
    const int macros = WriteMacrosIfAny();
    const int keys = protocol.WriteKeyboardKeys(keys_);
    return macros != kResultOk ? macros : keys;
  });
}

KeyboardEditResult KeyboardEditor::SetLight(const LightSettings& wanted) {
  LightSettings light = wanted;
  // An out-of-range mode falls back to 0 instead of being refused; brightness and speed are capped
  // at kMaxLevel.
  if (light.mode >= kModeCount) light.mode = 0;
  light.brightness = std::min(light.brightness, kMaxLevel);
  light.speed = std::min(light.speed, kMaxLevel);
  profile_.SaveLightSettings(light);
  // The settings record carries lighting and options together, so the profile's current options
  // are sent again with the new light.
  const KeyboardOptions options = System().options;
  return SaveAndWrite([&](KeyboardDeviceProtocol& protocol) {
    return protocol.WriteKeyboardSettings(light, options);
  });
}

KeyboardEditResult KeyboardEditor::SaveSystem(const KeyboardSystem& system) {
  profile_.SaveKeyboardSystemSettings(WordsOf(system));
  return SaveAndWrite([&](KeyboardDeviceProtocol& protocol) {
    return protocol.WriteKeyboardSettings(Light(), system.options);
  });
}

KeyboardEditResult KeyboardEditor::SetOption(KeyboardOption option, int value) {
  // The polling rate takes 0 to kPollingOptions - 1 and each flag 0 or 1; winLock 2, for example,
  // is refused before anything changes.
  const int max = option == KeyboardOption::kPollingRate ? kPollingOptions - 1 : 1;
  if (value < 0 || value > max) return {KeyboardEditStatus::kRefused, 0};
  KeyboardSystem system = System();
  switch (option) {
    case KeyboardOption::kPollingRate: system.options.pollingRate = static_cast<uint8_t>(value); break;
    case KeyboardOption::kWinLock: system.options.winLock = value != 0; break;
    case KeyboardOption::kWFlag: system.options.wFlag = value != 0; break;
    case KeyboardOption::kKey6Flag: system.options.key6Flag = value != 0; break;
  }
  return SaveSystem(system);
}

KeyboardEditResult KeyboardEditor::SetRepeat(std::optional<int> delayStep, std::optional<int> rateStep) {
  // A step that is not given passes; only a given step outside 0 to kKeyRepeatSteps - 1 is
  // refused.
  const auto bad = [](std::optional<int> step) { return step && (*step < 0 || *step >= kKeyRepeatSteps); };
  if (bad(delayStep) || bad(rateStep)) return {KeyboardEditStatus::kRefused, 0};
  KeyboardSystem system = System();
  if (delayStep) system.repeatDelay = static_cast<uint16_t>(*delayStep);
  // The rate is kept on the repeat scale and converted back with RateStepOfRepeat before it
  // reaches the service.
  if (rateStep) system.repeat = RepeatOfRateStep(*rateStep);
  profile_.SaveKeyboardSystemSettings(WordsOf(system));
  if (!Save()) return {KeyboardEditStatus::kSaveFailed, 0};
  const KeyRepeatTiming timing = KeyRepeatTimingOf(system.repeatDelay, RateStepOfRepeat(system.repeat));
  // The profile is already saved at this point, so kNotApplied keeps the change; nothing goes to
  // the keyboard.
  if (repeat_ == nullptr || !repeat_->Apply(timing)) return {KeyboardEditStatus::kNotApplied, 0};
  return {};
}

KeyboardEditResult KeyboardEditor::SetKeyLight(std::size_t position, const KeyLight& light) {
  if (position >= kKeyPositions) return {KeyboardEditStatus::kRefused, 0};
  keyLights_[position] = light;
  std::vector<KeyLightEntry> entries;
  for (const KeyLight& l : keyLights_) entries.push_back(ToEntry(l));
  profile_.SaveKeyLightGroup(entries, keyLightGroup_);
  bitmap_.Set(position, light.Lit());
  // Only the bitmap byte that holds this position is written.
  return SaveAndWrite([&](KeyboardDeviceProtocol& protocol) { return protocol.WriteLedBitmapByte(bitmap_, position); });
}

KeyboardEditResult KeyboardEditor::SaveKeyLights() {
  return SaveAndWrite([&](KeyboardDeviceProtocol& protocol) { return protocol.WriteLedBitmap(bitmap_); });
}

KeyboardEditResult KeyboardEditor::SetAllKeyLights(const KeyLight& light) {
  keyLights_.assign(kKeyPositions, light);
  // The bitmap keeps only lit or dark per key, so after a fill the whole bitmap is written.
  profile_.SaveKeyLightGroup(std::vector<KeyLightEntry>(kKeyPositions, ToEntry(light)), keyLightGroup_);
  bitmap_.Fill(light.Lit());
  return SaveKeyLights();
}

KeyboardEditResult KeyboardEditor::SelectKeyLightGroup(int group) {
  if (group < 0 || group >= CKeyboardProfiledata::kMaxKeyLightGroups) return {KeyboardEditStatus::kRefused, 0};
  profile_.SetKeyLightGroupIndex(group);
  // ReadAll picks up the new index through GetKeyLightGroupIndex and rebuilds the light mirror and
  // bitmap from that group.
  ReadAll();
  return SaveKeyLights();
}

KeyboardEditResult KeyboardEditor::RestoreDefaults() {
  // The defaults replace only the held section; the file changes at Save, and a failed save sends
  // nothing.
  profile_.LoadDeviceSection(files_.defaultDocument);
  ReadAll();
  if (!Save()) return {KeyboardEditStatus::kSaveFailed, 0};
  return WriteAll();
}

void KeyboardEditor::SettleSlots(const KeySlotMemory& memory, const std::string& model) {
  // Does nothing without a configured keyboard. The first 3 * SlotCount entries of the key table
  // go to the slot memory.
  if (protocol_ == nullptr || !protocol_->Configured()) return;
  const std::size_t slots = protocol_->SlotCount();
  protocol_->SetSlots(memory.Choose(model, std::span(protocol_->KeyTable()).first(3 * slots), slots, keys_));
}

KeyboardEditResult KeyboardEditor::AdoptDeviceState(const KeyboardDeviceState& state) {
  profile_.SaveLightSettings(state.light);
  KeyboardSystem system = System();
  system.options.wFlag = state.options.wFlag;
  system.options.key6Flag = state.options.key6Flag;
  system.options.winLock = state.options.winLock;
  // The polling rate stays the profile's: the page sets it, the keyboard reports it back.
  profile_.SaveKeyboardSystemSettings(WordsOf(system));
  if (!Save()) return {KeyboardEditStatus::kSaveFailed, 0};
  // Only the profile is saved; nothing is written back to the keyboard.
  return {};
}

KeyboardEditResult KeyboardEditor::AdoptDesktopRepeat() {
  const std::optional<KeyRepeatTiming> running = repeat_ ? repeat_->Read() : std::nullopt;
  if (!running) return {KeyboardEditStatus::kNotApplied, 0};
  KeyboardSystem system = System();
  // The desktop's millisecond timing is mapped to steps, the same steps that SetRepeat accepts.
  system.repeatDelay = static_cast<uint16_t>(DelayStepOf(running->delayMs));
  system.repeat = RepeatOfRateStep(RateStepOf(running->intervalMs));
  profile_.SaveKeyboardSystemSettings(WordsOf(system));
  if (!Save()) return {KeyboardEditStatus::kSaveFailed, 0};
  return {};
}

KeyboardEditResult KeyboardEditor::WriteAll() {
  if (protocol_ == nullptr) return {KeyboardEditStatus::kNoDevice, 0};
  int result = WriteMacrosIfAny();
  // Keeps the first failing result, while the later writes still run.
  const auto keep = [&](int r) {
    if (result == kResultOk && r != kResultOk) result = r;
  };
  keep(protocol_->WriteKeyboardKeys(keys_));
  keep(protocol_->WriteKeyboardSettings(Light(), System().options));
  keep(protocol_->WriteLedBitmap(bitmap_));
  return {result == kResultOk ? KeyboardEditStatus::kDone : KeyboardEditStatus::kDeviceFailed, result};
}

}  // namespace zodez
