#include "editors/headset_audio_editor.h"

#include <algorithm>

namespace zodez {

int HeadsetAudioEditor::ClampLevel(int level) { return std::clamp(level, 0, kMaxLevel); }

HeadsetAudioOutcome HeadsetAudioEditor::Store(const HeadsetSystemSettings& settings,
                                              AudioResult (HeadsetAudioEditor::*apply)()) {
  HeadsetAudioOutcome outcome;
  profile_.SaveHeadsetSystemSettings(settings);
  outcome.settings = settings;
  if (!profile_.Save()) {
    outcome.status = HeadsetAudioStatus::NotSaved;
    return outcome;
  }
  outcome.deviceResult = (this->*apply)();
  if (outcome.deviceResult != AudioResult::Ok) outcome.status = HeadsetAudioStatus::NotApplied;
  return outcome;
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMicLevel(int level) {
  HeadsetSystemSettings settings = Current();
  settings.micInValue = ClampLevel(level);
  return Store(settings, &HeadsetAudioEditor::ApplyMicLevel);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMicMuted(bool muted) {
  HeadsetSystemSettings settings = Current();
  settings.micInSelect = muted ? 0 : 1;
  return Store(settings, &HeadsetAudioEditor::ApplyMicMuted);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMonitorLevel(int level) {
  HeadsetSystemSettings settings = Current();
  settings.micMonitorValue = ClampLevel(level);
  return Store(settings, &HeadsetAudioEditor::ApplyMonitorLevel);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMonitorMuted(bool muted) {
  HeadsetSystemSettings settings = Current();
  settings.micMonitorSelect = muted ? 0 : 1;
  return Store(settings, &HeadsetAudioEditor::ApplyMonitorMuted);
}

AudioResult HeadsetAudioEditor::ApplyMicLevel() { return audio_.SetMicLevel(ClampLevel(Current().micInValue)); }
AudioResult HeadsetAudioEditor::ApplyMicMuted() { return audio_.SetMicMute(Current().micInSelect == 0); }
AudioResult HeadsetAudioEditor::ApplyMonitorLevel() {
  return audio_.SetMonitorLevel(ClampLevel(Current().micMonitorValue));
}
AudioResult HeadsetAudioEditor::ApplyMonitorMuted() { return audio_.SetMonitorMute(Current().micMonitorSelect == 0); }

AudioResult HeadsetAudioEditor::ApplyCurrent() {
  AudioResult first = AudioResult::Ok;
  for (auto apply : {&HeadsetAudioEditor::ApplyMicLevel, &HeadsetAudioEditor::ApplyMicMuted,
                     &HeadsetAudioEditor::ApplyMonitorLevel, &HeadsetAudioEditor::ApplyMonitorMuted}) {
    const AudioResult result = (this->*apply)();
    if (first == AudioResult::Ok) first = result;
  }
  return first;
}

HeadsetAudioReading HeadsetAudioEditor::ReadDevice() {
  HeadsetAudioReading reading;
  int level = 0;
  bool muted = false;
  if (audio_.GetMicLevel(level) == AudioResult::Ok) reading.micLevel = level;
  if (audio_.GetMicMute(muted) == AudioResult::Ok) reading.micMuted = muted;
  if (audio_.GetMonitorLevel(level) == AudioResult::Ok) reading.monitorLevel = level;
  if (audio_.GetMonitorMute(muted) == AudioResult::Ok) reading.monitorMuted = muted;
  return reading;
}

HeadsetSystemSettings HeadsetAudioEditor::WithReading(HeadsetSystemSettings settings,
                                                      const HeadsetAudioReading& reading) {
  if (reading.micLevel) settings.micInValue = *reading.micLevel;
  if (reading.micMuted) settings.micInSelect = *reading.micMuted ? 0 : 1;
  if (reading.monitorLevel) settings.micMonitorValue = *reading.monitorLevel;
  if (reading.monitorMuted) settings.micMonitorSelect = *reading.monitorMuted ? 0 : 1;
  return settings;
}

}  // namespace zodez
