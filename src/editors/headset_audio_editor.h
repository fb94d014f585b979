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

#include <optional>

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

class HeadsetAudioEditor {
 public:
  static constexpr int kMaxLevel = 100;
  static int ClampLevel(int level);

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
  HeadsetAudioReading ReadDevice();
  // Settings with what the card reports in place of the profile's values; a
  // failed read keeps the profile's value.
  static HeadsetSystemSettings WithReading(HeadsetSystemSettings settings, const HeadsetAudioReading& reading);

 private:
  HeadsetAudioOutcome Store(const HeadsetSystemSettings& settings, AudioResult (HeadsetAudioEditor::*apply)());
  AudioResult ApplyMicLevel();
  AudioResult ApplyMicMuted();
  AudioResult ApplyMonitorLevel();
  AudioResult ApplyMonitorMuted();

  CRe6533Profiledata& profile_;
  AudioControl& audio_;
};

}  // namespace zodez
