#pragma once
// The headset's microphone and monitoring settings: every change goes the
// same way, from the audio panel or from zodezctl: the level clamped to
// 0-100, stored in the profile's settings, the profile saved, then the
// setting applied to the headset's sound card. A profile that cannot be
// saved stops before the card is touched; a card that does not take the
// setting leaves the profile changed (the next apply sends it again).
//
// The profile keeps a microphone that is on as MicInSelect 1 (monitoring:
// MicMoniterSelect 1); muted is the opposite.
//
// The equaliser and the voice changer are stored the same way: EqType 1-12
// picks a preset curve, 13 the user curve CustomEqSeletIndex; the user
// curves are named (at most 20, names unique whatever their letter case)
// and every band is kept inside the band sliders' range. A card without
// the feature leaves the profile changed and reports Unsupported, so the
// settings reach the card once a backend serves them.

#include <optional>
#include <string>
#include <vector>

#include "platform/audio_control.h"
#include "profile/re6533_profiledata.h"

namespace zodez {

enum class HeadsetAudioStatus {
  Done,
  NotSaved,   // the profile could not be written; the card was not touched
  NotApplied  // the profile has it, the card did not take it (deviceResult says why)
};

struct HeadsetAudioOutcome {
  HeadsetAudioStatus status = HeadsetAudioStatus::Done;
  HeadsetSystemSettings settings;  // after the change
  AudioResult deviceResult = AudioResult::Ok;
};

// What the card reports; a member stays empty where the read failed.
struct HeadsetAudioReading {
  std::optional<int> micLevel;
  std::optional<bool> micMuted;
  std::optional<int> monitorLevel;
  std::optional<bool> monitorMuted;
};

// What the equaliser shows: the type, the user curve chosen (-1 none), the
// band values and the user curves' names.
struct HeadsetEqState {
  int eqType = 1;
  int userEq = -1;
  EqCurve curve;
  std::vector<std::wstring> names;
};

enum class UserEqSaveResult {
  Saved,
  NameTaken,     // another user curve has the name (letter case aside)
  Full,          // kMaxUserEqs user curves already
  NoneSelected,  // no name given and no user curve chosen to overwrite
  NotSaved       // the profile could not be written
};

struct UserEqSave {
  UserEqSaveResult result = UserEqSaveResult::Saved;
  HeadsetEqState state;                       // after the save
  AudioResult deviceResult = AudioResult::Ok;  // the curve sent to the card
};

class HeadsetAudioEditor {
 public:
  static constexpr int kMaxLevel = 100;
  static int ClampLevel(int level);
  // The band sliders' range, in the equaliser's steps.
  static constexpr int kMinBand = -20;
  static constexpr int kMaxBand = 20;
  static constexpr int kPresetCount = 12;
  static constexpr int kUserEqType = CRe6533Profiledata::kUserEqType;
  static constexpr int kMaxUserEqs = 20;
  static constexpr int kVoiceTypes = 4;
  static int ClampBand(int value);
  // Ten clamped values; missing bands are flat.
  static EqCurve ClampCurve(const EqCurve& curve);
  // The curve of preset TYPE (1-12); none for other types.
  static EqCurve PresetCurve(int type);

  // profile: the selected headset profile, its section loaded; audio: the
  // audio control, started and connected to the headset.
  HeadsetAudioEditor(CRe6533Profiledata& profile, AudioControl& audio) : profile_(profile), audio_(audio) {}

  HeadsetSystemSettings Current() const { return profile_.CurrentHeadsetSystemSettings(); }

  HeadsetAudioOutcome SetMicLevel(int level);
  HeadsetAudioOutcome SetMicMuted(bool muted);
  HeadsetAudioOutcome SetMonitorLevel(int level);
  HeadsetAudioOutcome SetMonitorMuted(bool muted);

  // Sends the profile's four settings to the card (on connect, a profile
  // switch, a re-apply or restored defaults); the first failure, Ok when all
  // were taken. Every setting is tried even after one fails.
  AudioResult ApplyCurrent();
  // The card's current values; nothing is stored.
  HeadsetAudioReading ReadDevice() { return ReadCard(audio_); }
  static HeadsetAudioReading ReadCard(AudioControl& audio);

  // ------------------------------------------------- equaliser, voice changer
  // What the profile says the equaliser shows.
  HeadsetEqState EqState();
  // Preset TYPE (1-12): its curve is stored as the preset's and sent.
  HeadsetAudioOutcome SelectPreset(int type);
  // The slot of the user curve named NAME (letter case aside), -1 when none is.
  int FindUserEq(const std::wstring& name);
  // User curve SLOT becomes the one in use and is sent.
  HeadsetAudioOutcome ApplyUserEq(int slot);
  // A band moved: the curve is sent; nothing is stored until it is saved.
  AudioResult PreviewCurve(const EqCurve& curve);
  // Stores CURVE as a new user curve named NAME, or, with an empty name, over
  // the chosen user curve SELECTED; the saved curve is then in use and sent.
  UserEqSave SaveUserEq(const std::wstring& name, const EqCurve& curve, int selected);
  // Removes user curve SLOT; the curves after it move down. What is then in
  // use (the first user curve, or preset 1 when none is left) is sent, so the
  // removed curve does not go on playing.
  UserEqSave DeleteUserEq(int slot);
  // Voice TYPE 1-4 (the profile's MagicType), ENABLED on or off.
  HeadsetAudioOutcome SetVoiceChanger(bool enabled, int type);
  // The curve in use played (ENABLED) or bypassed; the profile has no place
  // for the switch, so nothing is stored.
  AudioResult SetEqualizerEnabled(bool enabled);
  // Sends the profile's equaliser and voice changer where the card serves
  // them; the first failure, Ok when all were taken or none is served.
  AudioResult ApplyEffects();
  // Settings with what the card reports in place of the profile's values; a
  // failed read keeps the profile's value.
  static HeadsetSystemSettings WithReading(HeadsetSystemSettings settings, const HeadsetAudioReading& reading);

 private:
  HeadsetAudioOutcome Store(const HeadsetSystemSettings& settings, AudioResult (HeadsetAudioEditor::*apply)());
  AudioResult ApplyMicLevel();
  AudioResult ApplyMicMuted();
  AudioResult ApplyMonitorLevel();
  AudioResult ApplyMonitorMuted();
  AudioResult ApplyEqualizer();
  AudioResult ApplyVoiceChanger();
  AudioResult SendCurve(bool enabled, const EqCurve& curve);
  // The curve EqType and CustomEqSeletIndex pick, clamped.
  EqCurve CurveInUse();

  CRe6533Profiledata& profile_;
  AudioControl& audio_;
};

}  // namespace zodez
