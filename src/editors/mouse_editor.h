#pragma once
// The mouse editor: every rule a change to the mouse goes through, shared by
// the mouse page and zodezctl so the two can never disagree.
//
// A change is checked (at least one enabled stage, one left-click button,
// values inside their ranges), stored in the profile, the profile is saved,
// and then the device is written (the whole settings record, or the macro
// image and key table). A profile that cannot be saved sends nothing. With
// a writer that sends from its own thread (the page's), the file write goes
// to that thread too, right after the send, so the mouse never waits for the
// disk: the change is then sent whatever the save makes of it, and a failed
// save is reported with the write's outcome (see profile/pending_saves.h).
//
// Key edits are staged: StageKey keeps them in the editor, CommitKeys puts
// them into the profile, saves it and writes them; DiscardStagedKeys drops
// them. Until then no other save (a DPI change) carries them into the file.
//
// The pointer values of the profile (speed, precision, wheel lines, double
// click) are stored like the rest and handed to the pointer applier; the
// mouse itself is not written for them.
//
// One thread uses an editor (the UI thread, or zodezctl's only thread).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editors/mouse_writer.h"
#include "platform/screen_info.h"
#include "platform/system_pointer_settings.h"
#include "profile/button_slots.h"
#include "profile/zodez_profiledata.h"
#include "protocol/zodez_protocol.h"

namespace zodez {

// The files of the mouse's profile: the selected profile, the default
// document, and the kind folder holding the macro library.
struct MouseProfileFiles {
  std::filesystem::path profile;
  std::filesystem::path defaultDocument;
  std::filesystem::path kindFolder;
};

enum class MouseEditStatus {
  kDone,          // saved and written (or nothing to write)
  kQueued,        // saved; the write went to the page's write worker
  kNoDevice,      // saved; no mouse to write to
  kRefused,       // a rule refused the change: nothing changed
  kSaveFailed,    // the profile could not be saved: nothing was sent
  kDeviceFailed,  // saved, but the mouse did not take the write
};

enum class MouseRule {
  kNone,
  kNoSuchStage,       // a stage outside 1-6
  kLastEnabledStage,  // the only enabled stage cannot be disabled
  kNoSuchButton,      // a button the profile's key list does not have
  kLastLeftClick,     // the only left-click button keeps left click
};

struct MouseEditResult {
  MouseEditStatus status = MouseEditStatus::kDone;
  MouseRule rule = MouseRule::kNone;
  int deviceResult = 1;  // the write's result when status is kDone or kDeviceFailed

  // The change is in the profile (whatever the mouse made of it).
  bool Kept() const { return status != MouseEditStatus::kRefused && status != MouseEditStatus::kSaveFailed; }
  friend bool operator==(const MouseEditResult&, const MouseEditResult&) = default;
};

// Where pointer values go to be applied to the desktop (the page's pointer
// apply worker); not owned.
class IPointerApplier {
 public:
  virtual ~IPointerApplier() = default;
  virtual void ApplyPointer(const PointerValues& values) = 0;
};

class ZodezMouseEditor {
 public:
  // writer and pointer may be null: changes are then kept in the profile
  // only (kNoDevice), and pointer values are not applied.
  explicit ZodezMouseEditor(IMouseDeviceWriter* writer = nullptr, IPointerApplier* pointer = nullptr)
      : writer_(writer), pointer_(pointer) {}

  void SetWriter(IMouseDeviceWriter* writer) { writer_ = writer; }
  void SetPointerApplier(IPointerApplier* pointer) { pointer_ = pointer; }
  // The primary screen in device pixels, as the UI measures it; each
  // settings write carries the size set last.
  void SetScreenSize(ScreenSize size) { screen_ = size; }

  // Loads the profile (the page's ReloadProfile); staged key edits are
  // dropped. False when the profile cannot be read; the editor then holds
  // the default document's section (the profile layer repairs the file).
  bool Open(const MouseProfileFiles& files);
  // Loads the current profile file again, dropping staged key edits.
  bool Reload();
  const MouseProfileFiles& Files() const { return files_; }

  // What the page shows. The stages as the profile holds them (DeviceValues
  // clamps their resolution for the mouse); the active stage, pointer,
  // polling and lift-off values as the mouse gets them.
  const std::vector<DpiStage>& Stages() const { return profile_.DpiStages(); }
  int ActiveStage() const;
  SystemSettings System() const;
  const LightSettings& Light() const { return profile_.CurrentLightSettings(); }
  // The staged key list while key edits are staged, else the profile's.
  const std::vector<KeyListEntry>& Keys() const;
  bool HasStagedKeys() const { return staged_.has_value(); }
  // True when the enable check of `stage` must be locked (it is the only
  // enabled stage).
  bool StageLocked(int stage) const;
  // The macro library's names, in list order.
  std::vector<std::string> MacroNames() const;
  // False when the mouse's macro area is known and the library's image
  // does not fit it: a macro write then sends nothing.
  bool MacrosFit() const;
  // The macro library written to the mouse (after the library changed).
  MouseEditResult WriteMacros();

  // DPI stages (stage 0-5). A stage past the profile's list grows the list
  // with zero stages first.
  MouseEditResult SetStageEnabled(int stage, bool enabled);
  MouseEditResult SetActiveStage(int stage);
  // The slider's index, clamped to 0-159.
  MouseEditResult SetStageDpiIndex(int stage, long long index);
  // A typed resolution (the DPI edit): 1650 -> 1600, 50 -> 100.
  MouseEditResult SetStageDpi(int stage, long long typedDpi);
  // Options outside their range select option 0.
  MouseEditResult SetPollingIndex(long long index);
  MouseEditResult SetLiftOffIndex(long long index);
  MouseEditResult SetLight(const LightSettings& light);

  // Pointer values: stored and saved, then applied to the desktop.
  MouseEditResult SetPointerSpeed(int speed);
  MouseEditResult SetPointerPrecision(bool on);
  // Sets the line count and clears page scrolling.
  MouseEditResult SetWheelLines(int lines);
  MouseEditResult SetPageScroll(bool on);
  MouseEditResult SetDoubleClickLevel(int level);
  // Applies every pointer value of the profile (re-apply).
  void ApplyPointerSettings();
  // Takes the values the desktop reports into the profile and saves it
  // (on connection); an unknown value keeps the profile's.
  MouseEditResult AdoptDesktopPointer(const PointerValues& running);

  // Keys. May the page select `button` for editing? kLastLeftClick when it
  // is the only left-click button, kNoSuchButton past the key list.
  MouseRule CheckSelectKey(int button) const;
  // "keysave": keeps the code staged.
  MouseEditResult StageKey(int button, KeyAssignment code);
  // "prosave": staged codes into the profile, saved, then macros and key
  // table written. Also writes when nothing is staged.
  MouseEditResult CommitKeys();
  void DiscardStagedKeys() { staged_.reset(); }
  // Stage and commit in one (zodezctl).
  MouseEditResult AssignKey(int button, KeyAssignment code);

  // Whole profile. Each drops staged key edits.
  // Re-apply: the profile reloaded, then settings, macros and keys written
  // and the pointer values applied.
  MouseEditResult Reapply();
  // The profile at `profile` becomes the current one (the profile combo):
  // keys, macros, then settings without the screen size.
  MouseEditResult SwitchTo(const std::filesystem::path& profile);
  // The default document's section replaces the profile's, saved, then
  // keys and settings written.
  MouseEditResult RestoreDefaults();

  // The key table slot of each button, from the slot memory (on
  // connection, after the configuration read, before any key write).
  void SettleButtonSlots(ZodezDeviceProtocol& protocol, const ButtonSlotMemory& memory,
                         const std::string& model) const;

  // What a write of the current profile sends (values clamped to what the
  // mouse takes; the macro image for the writer's macro area, built from
  // the macro library only when asked for).
  ZodezProfileValues DeviceValues(bool withMacros = true) const;

 private:
  enum class Write { kSettings, kKeys, kReapply, kSwitch, kDefaults, kMacros };
  bool Load(const std::filesystem::path& path);
  void ReadAll();
  // Grows the stage list to hold `stage`; false outside 0-5.
  bool StageList(int stage, std::vector<DpiStage>& stages) const;
  // Saves, then writes.
  MouseEditResult SaveAndWrite(Write what);
  MouseEditResult SendOnly(Write what, std::vector<std::filesystem::path> saves = {});
  MouseEditResult SaveSystem(const SystemSettings& settings, const PointerValues& apply);
  static MouseEditResult Refused(MouseRule rule) { return {MouseEditStatus::kRefused, rule, 0}; }

  IMouseDeviceWriter* writer_;
  IPointerApplier* pointer_;
  ScreenSize screen_;
  MouseProfileFiles files_;
  CZodezProfiledata profile_;
  std::optional<std::vector<KeyListEntry>> staged_;
};

}  // namespace zodez
