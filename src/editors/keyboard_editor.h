#pragma once
// The keyboard editor: the rules every change to a keyboard goes through,
// shared by the keyboard page and zodezctl so the two cannot disagree.
//
// A change is checked, stored in the profile, the profile is saved, and
// then the keyboard is written: the key table (after the macro area when a
// key gets a macro), the settings record (lighting and the keyboard's
// options), or one byte of the per-key LED bitmap. A profile that cannot be
// saved sends nothing. The key repeat is the desktop's: it is stored in the
// profile and handed to the key repeat service, never to the keyboard.
//
// The profile always offers 126 key positions: a shorter or damaged key
// list is completed from the factory codes. One thread uses an editor.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_repeat.h"
#include "profile/keyboard_profiledata.h"
#include "profile/key_slot_memory.h"
#include "protocol/keyboard_protocol.h"

namespace zodez {

struct KeyboardProfileFiles {
  std::filesystem::path profile;
  std::filesystem::path defaultDocument;
  std::filesystem::path kindFolder;  // holds the macro library
};

enum class KeyboardEditStatus {
  kDone,          // saved and written (or applied)
  kNoDevice,      // saved; no keyboard to write to
  kRefused,       // a value outside its range: nothing changed
  kSaveFailed,    // the profile could not be saved: nothing was sent
  kDeviceFailed,  // saved, but the keyboard did not take the write
  kNotApplied,    // saved, but the desktop has no key repeat setting to take it
};

struct KeyboardEditResult {
  KeyboardEditStatus status = KeyboardEditStatus::kDone;
  int deviceResult = 1;
  bool Kept() const { return status != KeyboardEditStatus::kRefused && status != KeyboardEditStatus::kSaveFailed; }
  friend bool operator==(const KeyboardEditResult&, const KeyboardEditResult&) = default;
};

// The profile's "SystemStages": the desktop's repeat values as the page
// keeps them ("Repeat" on the 0-31 speed scale, "RepeatDelay" a step) and
// the keyboard's options.
struct KeyboardSystem {
  uint16_t repeat = 0;
  uint16_t repeatDelay = 0;
  KeyboardOptions options;
  friend bool operator==(const KeyboardSystem&, const KeyboardSystem&) = default;
};
KeyboardSystem KeyboardSystemOf(const KeyboardSystemWords& words);
KeyboardSystemWords WordsOf(const KeyboardSystem& system);

enum class KeyboardOption { kPollingRate, kWinLock, kWFlag, kKey6Flag };

class KeyboardEditor {
 public:
  // protocol and repeat may be null: changes are then kept in the profile
  // only (kNoDevice / kNotApplied).
  explicit KeyboardEditor(KeyboardDeviceProtocol* protocol = nullptr, IKeyRepeatService* repeat = nullptr)
      : protocol_(protocol), repeat_(repeat) {}
  void SetProtocol(KeyboardDeviceProtocol* protocol) { protocol_ = protocol; }
  void SetRepeatService(IKeyRepeatService* repeat) { repeat_ = repeat; }

  // Loads the profile. False when it cannot be read; the editor then holds
  // the default document's section.
  bool Open(const KeyboardProfileFiles& files);
  bool Reload() { return Open(files_); }
  const KeyboardProfileFiles& Files() const { return files_; }

  // 126 entries, entry k for key position k.
  const std::vector<KeyListEntry>& Keys() const { return keys_; }
  const LightSettings& Light() const { return profile_.CurrentLightSettings(); }
  KeyboardSystem System() const { return KeyboardSystemOf(profile_.CurrentKeyboardSystemSettings()); }
  // The selected per-key group, 126 entries.
  const std::vector<KeyLight>& KeyLights() const { return keyLights_; }
  const KeyLedBitmap& Bitmap() const { return bitmap_; }
  std::vector<std::string> MacroNames() const;

  // A position outside 0-125 is refused.
  KeyboardEditResult SetKey(std::size_t position, KeyAssignment code);
  // Mode 25 or more becomes 0; brightness and speed are clamped to 0-4.
  KeyboardEditResult SetLight(const LightSettings& light);
  // Polling-rate option 0-3, the flags 0 or 1; other values are refused.
  KeyboardEditResult SetOption(KeyboardOption option, int value);
  // Steps 0-3 (others refused); a step not given keeps the profile's.
  KeyboardEditResult SetRepeat(std::optional<int> delayStep, std::optional<int> rateStep);
  // One key's colour in the selected group (position outside 0-125
  // refused): saved, then its LED bitmap byte written.
  KeyboardEditResult SetKeyLight(std::size_t position, const KeyLight& light);
  // Every key of the selected group in LIGHT (lit or dark): saved, then the
  // whole LED bitmap written.
  KeyboardEditResult SetAllKeyLights(const KeyLight& light);
  // Another per-key group (0 .. CKeyboardProfiledata::kMaxKeyLightGroups -
  // 1, others refused) becomes the selected one: saved, bitmap written.
  KeyboardEditResult SelectKeyLightGroup(int group);
  int KeyLightGroup() const { return keyLightGroup_; }
  // The default document's keyboard section replaces the profile's: saved,
  // then everything written.
  KeyboardEditResult RestoreDefaults();

  // On connection: the slot of each position from the slot memory, then
  // the record the keyboard holds and the desktop's repeat taken into the
  // profile (values that cannot be read keep the profile's), saved.
  void SettleSlots(const KeySlotMemory& memory, const std::string& model);
  KeyboardEditResult AdoptDeviceState(const KeyboardDeviceState& state);
  KeyboardEditResult AdoptDesktopRepeat();
  // Everything the profile holds to the keyboard: macros, keys, settings,
  // LED bitmap.
  KeyboardEditResult WriteAll();

 private:
  void ReadAll();
  bool Save() { return profile_.Save(); }
  // Saves, then runs `write` when a keyboard is attached.
  template <typename Write>
  KeyboardEditResult SaveAndWrite(Write write);
  KeyboardEditResult SaveSystem(const KeyboardSystem& system);
  int WriteMacrosIfAny();
  KeyboardEditResult SaveKeyLights();

  KeyboardDeviceProtocol* protocol_;
  IKeyRepeatService* repeat_;
  KeyboardProfileFiles files_;
  CKeyboardProfiledata profile_;
  std::vector<KeyListEntry> keys_;
  std::vector<KeyLight> keyLights_;
  KeyLedBitmap bitmap_;
  int keyLightGroup_ = 0;
};

}  // namespace zodez
