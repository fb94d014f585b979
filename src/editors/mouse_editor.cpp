/*
 * Edits a mouse profile section and sends it through a writer, with an optional pointer service
 * for desktop settings. Open sets the paths, and Load reads the section and drops any staged key
 * edits. Setters change the section and then call SaveAndWrite, which saves directly or leaves the
 * save to the writer's worker. SendOnly turns a Write kind into a step list, packs the profile's
 * device values and hands both to the writer. Button edits can wait in staged_ and go out together
 * through CommitKeys, and pointer settings go only to the desktop.
 */
#include "editors/mouse_editor.h"

#include <algorithm>

#include "editors/mouse_rules.h"
#include "profile/json_file.h"
#include "profile/macro_image.h"
#include "profile/macro_library.h"
#include "profile/profile_conversion.h"

namespace zodez {

using namespace mouse_rules;

bool ZodezMouseEditor::Open(const MouseProfileFiles& files) {
  files_ = files;
  profile_.SetDefaultDocumentPath(files_.defaultDocument);
  profile_.SetDeviceIndex(0);
  return Load(files_.profile);
}

// Keeps the current path, so a profile loaded by SwitchTo is the one read again.
bool ZodezMouseEditor::Reload() { return Load(files_.profile); }

bool ZodezMouseEditor::Load(const std::filesystem::path& path) {
  files_.profile = path;
  profile_.SetProfilePath(path);
  // A section that cannot be read still gets ReadAll, and staged key edits are dropped because
  // they belonged to the old section.
  const bool read = !profile_.LoadDeviceSection(path).isNull();
  ReadAll();
  staged_.reset();
  return read;
}

void ZodezMouseEditor::ReadAll() {
  profile_.ReadDpiStages();
  profile_.ReadSystemSettings();
  profile_.ReadLightSettings();
  profile_.ReadCorrectionList();
  profile_.ReadKeyList();
}

int ZodezMouseEditor::ActiveStage() const {
  const int active = profile_.GetActiveStage();
  // A stored index outside 0 to kDpiStageCount - 1 is reported as stage 0.
  return active >= 0 && active < kDpiStageCount ? active : 0;
}

SystemSettings ZodezMouseEditor::System() const { return Normalised(profile_.CurrentSystemSettings()); }

const std::vector<KeyListEntry>& ZodezMouseEditor::Keys() const {
  // Staged edits, when there are any, shadow the profile's list, so CheckSelectKey and StageKey
  // build on earlier staged changes.
  return staged_ ? *staged_ : profile_.KeyList();
}

bool ZodezMouseEditor::StageLocked(int stage) const { return IsLastEnabledStage(Stages(), stage); }

std::vector<std::string> ZodezMouseEditor::MacroNames() const {
  std::vector<std::string> names;
  for (const std::wstring& name : MacroLibrary(files_.kindFolder).Names()) names.push_back(NarrowText(name));
  return names;
}

bool ZodezMouseEditor::MacrosFit() const {
  const std::size_t capacity = writer_ ? writer_->MacroCapacity() : 0;
  // With no writer or no macro area, every library counts as fitting; only kTooLarge says
  // otherwise.
  if (capacity == 0) return true;
  return BuildMacroImageFromLibrary(files_.kindFolder, capacity).status != MacroImageStatus::kTooLarge;
}

MouseEditResult ZodezMouseEditor::WriteMacros() { return SendOnly(Write::kMacros); }

ZodezProfileValues ZodezMouseEditor::DeviceValues(bool withMacros) const {
  ZodezProfileValues values;
  values.settings = ForDevice(ZodezSettingsOf(profile_));
  values.keys = profile_.KeyList();
  // An image is built only when asked for and when a writer reports capacity; an image that cannot
  // be built leaves values.macros as it was.
  const std::size_t capacity = writer_ && withMacros ? writer_->MacroCapacity() : 0;
  if (capacity > 0) {
    MacroImageResult macros = BuildMacroImageFromLibrary(files_.kindFolder, capacity);
    if (macros.status == MacroImageStatus::kBuilt) values.macros = std::move(macros.image);
  }
  return values;
}

bool ZodezMouseEditor::StageList(int stage, std::vector<DpiStage>& stages) const {
  if (stage < 0 || stage >= kDpiStageCount) return false;
  stages = Stages();
  // A profile with fewer stages gets zero stages up to this one.
  if (stages.size() <= static_cast<std::size_t>(stage)) stages.resize(static_cast<std::size_t>(stage) + 1);
  return true;
}

MouseEditResult ZodezMouseEditor::SendOnly(Write what, std::vector<std::filesystem::path> saves) {
  if (writer_ == nullptr) return {MouseEditStatus::kNoDevice, MouseRule::kNone, 0};
  MouseDeviceWrite write;
  write.saves = std::move(saves);
  switch (what) {
    case Write::kSettings: write.steps = {ZodezWriteStep::Settings}; break;
    case Write::kKeys: write.steps = {ZodezWriteStep::Macros, ZodezWriteStep::Keys}; break;
    case Write::kMacros: write.steps = {ZodezWriteStep::Macros}; break;
    case Write::kReapply: write.steps.assign(ZodezReapplySteps().begin(), ZodezReapplySteps().end()); break;
    case Write::kSwitch: write.steps.assign(ZodezSwitchSteps().begin(), ZodezSwitchSteps().end()); break;
    case Write::kDefaults:
      write.steps.assign(ZodezRestoreDefaultsSteps().begin(), ZodezRestoreDefaultsSteps().end());
      break;
  }
  // A settings change leaves the macro library unread: the write sends no
  // macros (and a merge keeps an earlier write's image).
  const bool macros = std::find(write.steps.begin(), write.steps.end(), ZodezWriteStep::Macros) != write.steps.end();
  write.values = DeviceValues(macros);
  write.screen = screen_;
  const int result = writer_->Write(std::move(write));
  // kMouseWriteQueued means the writer took the write for later, so its outcome is not known here.
  if (result == kMouseWriteQueued) return {MouseEditStatus::kQueued, MouseRule::kNone, result};
  if (result == kResultOk) return {MouseEditStatus::kDone, MouseRule::kNone, result};
  return {MouseEditStatus::kDeviceFailed, MouseRule::kNone, result};
}

MouseEditResult ZodezMouseEditor::SaveAndWrite(Write what) {
  if (writer_ != nullptr && writer_->WritesElsewhere()) {
    // The worker writes the file right after the send, so neither the
    // window nor the mouse waits for the disk; a failed save is reported
    // then, and the text waits to be written by the next save or reader.
    if (!profile_.SaveLater()) return {MouseEditStatus::kSaveFailed, MouseRule::kNone, 0};
    return SendOnly(what, {profile_.GetProfilePath()});
  }
  // Otherwise the save happens here, before anything is sent.
  if (!profile_.Save()) return {MouseEditStatus::kSaveFailed, MouseRule::kNone, 0};
  return SendOnly(what);
}

MouseEditResult ZodezMouseEditor::SetStageEnabled(int stage, bool enabled) {
  std::vector<DpiStage> stages;
  if (!StageList(stage, stages)) return Refused(MouseRule::kNoSuchStage);
  // Disabling the last enabled stage is refused, so at least one stage stays enabled; enabling
  // needs no check.
  if (!enabled && IsLastEnabledStage(stages, stage)) return Refused(MouseRule::kLastEnabledStage);
  stages[static_cast<std::size_t>(stage)].enabled = enabled ? 1 : 0;
  profile_.SaveDpiStages(stages);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SetActiveStage(int stage) {
  if (stage < 0 || stage >= kDpiStageCount) return Refused(MouseRule::kNoSuchStage);
  profile_.SetActiveStage(stage);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SetStageDpiIndex(int stage, long long index) {
  std::vector<DpiStage> stages;
  if (!StageList(stage, stages)) return Refused(MouseRule::kNoSuchStage);
  // Only dpiX is set, from the index after ClampDpiIndex.
  stages[static_cast<std::size_t>(stage)].dpiX = ClampDpiIndex(index);
  profile_.SaveDpiStages(stages);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SetStageDpi(int stage, long long typedDpi) {
  // A typed DPI is turned into an index first and then follows the same path.
  return SetStageDpiIndex(stage, DpiIndexOfTyped(typedDpi));
}

MouseEditResult ZodezMouseEditor::SetPollingIndex(long long index) {
  SystemSettings s = System();
  s.pollingIndex = OptionOrFirst(index, kPollingOptions);
  profile_.SaveSystemSettings(s);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SetLiftOffIndex(long long index) {
  SystemSettings s = System();
  s.liftOffIndex = OptionOrFirst(index, kLiftOffOptions);
  profile_.SaveSystemSettings(s);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SetLight(const LightSettings& light) {
  profile_.SaveLightSettings(light);
  return SaveAndWrite(Write::kSettings);
}

MouseEditResult ZodezMouseEditor::SaveSystem(const SystemSettings& settings, const PointerValues& apply) {
  profile_.SaveSystemSettings(Normalised(settings));
  // Pointer settings are saved but never sent to the mouse; the pointer service, when set, gets
  // apply after a successful save.
  if (!profile_.Save()) return {MouseEditStatus::kSaveFailed, MouseRule::kNone, 0};
  if (pointer_ != nullptr) pointer_->ApplyPointer(apply);
  return {};
}

MouseEditResult ZodezMouseEditor::SetPointerSpeed(int speed) {
  SystemSettings s = System();
  // Out-of-range speeds are clamped, so anything above kPointerSpeedMax is stored as
  // kPointerSpeedMax.
  s.pointerSpeed = static_cast<uint16_t>(std::clamp(speed, kPointerSpeedMin, kPointerSpeedMax));
  PointerValues apply;
  apply.speed = s.pointerSpeed;
  return SaveSystem(s, apply);
}

MouseEditResult ZodezMouseEditor::SetPointerPrecision(bool on) {
  SystemSettings s = System();
  s.precision = on ? 1 : 0;
  PointerValues apply;
  apply.precision = on;
  return SaveSystem(s, apply);
}

MouseEditResult ZodezMouseEditor::SetWheelLines(int lines) {
  SystemSettings s = System();
  s.wheelLines = static_cast<uint16_t>(std::clamp(lines, 0, 0xFFFF));
  // Setting a line count turns page scrolling off.
  s.pageScroll = 0;
  PointerValues apply;
  apply.wheelLines = s.wheelLines;
  return SaveSystem(s, apply);
}

MouseEditResult ZodezMouseEditor::SetPageScroll(bool on) {
  SystemSettings s = System();
  s.pageScroll = on ? 1 : 0;
  PointerValues apply;
  // The desktop is given -1 lines for page scrolling; turning it off gives back the stored line
  // count.
  apply.wheelLines = on ? -1 : int{s.wheelLines};
  return SaveSystem(s, apply);
}

MouseEditResult ZodezMouseEditor::SetDoubleClickLevel(int level) {
  SystemSettings s = System();
  s.doubleClickLevel = static_cast<uint16_t>(std::clamp<int>(level, 0, kDoubleClickLevelMax));
  PointerValues apply;
  apply.doubleClickMs = DoubleClickMsOf(s.doubleClickLevel);
  return SaveSystem(s, apply);
}

void ZodezMouseEditor::ApplyPointerSettings() {
  if (pointer_ == nullptr) return;
  const SystemSettings s = System();
  PointerValues apply;
  apply.speed = s.pointerSpeed;
  apply.precision = s.precision != 0;
  // Sends every pointer value the profile holds, as Reapply does after a reload.
  apply.wheelLines = s.pageScroll != 0 ? -1 : int{s.wheelLines};
  apply.doubleClickMs = DoubleClickMsOf(s.doubleClickLevel);
  pointer_->ApplyPointer(apply);
}

MouseEditResult ZodezMouseEditor::AdoptDesktopPointer(const PointerValues& running) {
  // The running desktop values become the profile's, normalised, and only the file is saved.
  profile_.SaveSystemSettings(Normalised(profile_.ReadWindowsSystemSettings(running)));
  if (!profile_.Save()) return {MouseEditStatus::kSaveFailed, MouseRule::kNone, 0};
  return {};
}

MouseRule ZodezMouseEditor::CheckSelectKey(int button) const {
  const std::vector<KeyListEntry>& keys = Keys();
  if (button < 0 || static_cast<std::size_t>(button) >= keys.size()) return MouseRule::kNoSuchButton;
  // The only left-click button may not be selected for change, whatever code would be given to it
  // later.
  if (IsOnlyLeftClick(keys, button)) return MouseRule::kLastLeftClick;
  return MouseRule::kNone;
}

MouseEditResult ZodezMouseEditor::StageKey(int button, KeyAssignment code) {
  std::vector<KeyListEntry> keys = Keys();
  if (button < 0 || static_cast<std::size_t>(button) >= keys.size()) return Refused(MouseRule::kNoSuchButton);
  // The mouse always keeps one left-click button.
  if (code != kLeftClick && IsOnlyLeftClick(keys, button)) return Refused(MouseRule::kLastLeftClick);
  // Only the copy is edited, so a refused change leaves staged_ as it was.
  keys[static_cast<std::size_t>(button)].current = code;
  staged_ = std::move(keys);
  return {};
}

MouseEditResult ZodezMouseEditor::CommitKeys() {
  if (staged_) {
    const std::vector<KeyListEntry> before = profile_.KeyList();
    profile_.SaveKeyList(*staged_);
    if (!profile_.Save()) {
      // The held section goes back to what the file has, so a later save
      // does not carry keys the mouse never got; the edits stay staged.
      profile_.SaveKeyList(before);
      return {MouseEditStatus::kSaveFailed, MouseRule::kNone, 0};
    }
    staged_.reset();
    // The file already holds the keys, so only the send remains.
    return SendOnly(Write::kKeys);
  }
  // With nothing staged, the held keys are saved and sent again.
  return SaveAndWrite(Write::kKeys);
}

MouseEditResult ZodezMouseEditor::AssignKey(int button, KeyAssignment code) {
  const MouseEditResult staged = StageKey(button, code);
  // Only a refusal stops here; a successful StageKey returns a default result.
  if (staged.status == MouseEditStatus::kRefused) return staged;
  return CommitKeys();
}

MouseEditResult ZodezMouseEditor::Reapply() {
  // Reload's result is not checked; the send goes ahead with whatever section is held.
  Reload();
  const MouseEditResult result = SendOnly(Write::kReapply);
  ApplyPointerSettings();
  return result;
}

MouseEditResult ZodezMouseEditor::SwitchTo(const std::filesystem::path& profile) {
  // Load takes the new path and drops staged edits; a profile that cannot be read still sends what
  // the editor holds.
  Load(profile);
  return SendOnly(Write::kSwitch);
}

MouseEditResult ZodezMouseEditor::RestoreDefaults() {
  // The default section replaces the held one, and staged edits are dropped so that they are not
  // committed over it.
  profile_.LoadDeviceSection(files_.defaultDocument);
  ReadAll();
  staged_.reset();
  return SaveAndWrite(Write::kDefaults);
}

void ZodezMouseEditor::SettleButtonSlots(ZodezDeviceProtocol& protocol, const ButtonSlotMemory& memory,
                                         const std::string& model) const {
  // Uses the protocol passed in, not the writer, and the profile's key list, so staged edits are
  // not considered.
  protocol.SetSlots(memory.Choose(model, protocol.Slots(), protocol.KeyTable(), protocol.DeviceInfo().keyCount(),
                                  profile_.KeyList()));
}

}  // namespace zodez
