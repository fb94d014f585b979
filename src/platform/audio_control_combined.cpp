// One AudioControl over a mixer backend (levels and mutes, and whatever
// effects the mixer has itself) and an effects backend built in the sound
// server. An effect goes to the effects backend while it serves it, else to
// the mixer where the mixer does; both are asked again on every call, since
// the sound server can come and go under a running program.
#include <string>

#include "platform/audio_effects.h"
#include "platform/log.h"

namespace zodez {
namespace {

// Trace category used for the sound server's start and connect results.
constexpr std::string_view kTrace = "audio";
// The only bits taken from the effects backend; any other bit it sets is ignored.
constexpr uint32_t kEffectBits = audio_feature::kEqualizer | audio_feature::kVoiceChanger;

// Owns both backends and forwards every call; neither result is cached, so routing follows the
// effects backend's current answer.
class CombinedAudio : public AudioControl {
 public:
  CombinedAudio(std::unique_ptr<AudioControl> mixer, std::unique_ptr<AudioEffects> effects)
      : mixer_(std::move(mixer)), effects_(std::move(effects)) {}

  // The mixer decides; the sound server's answer only goes to the log, the
  // effects then answer Unsupported with their reason.
  AudioResult Start() override {
    // Both are started; a failing sound server is only logged, and the mixer's result decides what
    // the caller sees.
    Note("start", effects_->Start());
    return mixer_->Start();
  }
  AudioResult Connect(const AudioDeviceId& headset) override {
    Note("connect", effects_->Connect(headset));
    return mixer_->Connect(headset);
  }
  void Stop() override {
    effects_->Stop();
    mixer_->Stop();
  }
  // Forwarded to both, since a call under way may be in either backend.
  void Abort() override {
    effects_->Abort();
    mixer_->Abort();
  }

  uint32_t GetSupportFeature() override {
    // Mixer bits pass through whole, effects bits are masked: mixer 0x0F with effects 0x30 gives
    // 0x3F.
    return mixer_->GetSupportFeature() | (effects_->GetSupportFeature() & kEffectBits);
  }
  std::string FeatureUnavailableReason(uint32_t feature) override {
    // Level and mute bits belong to the mixer alone, so its reason is the answer.
    if ((feature & kEffectBits) == 0) return mixer_->FeatureUnavailableReason(feature);
    if (GetSupportFeature() & feature) return {};
    // The effects backend's reason comes first; its empty answer falls back to the mixer's.
    std::string reason = effects_->FeatureUnavailableReason(feature);
    return reason.empty() ? mixer_->FeatureUnavailableReason(feature) : reason;
  }

  AudioResult GetMicLevel(int& level) override { return mixer_->GetMicLevel(level); }
  AudioResult SetMicLevel(int level) override { return mixer_->SetMicLevel(level); }
  AudioResult GetMicMute(bool& muted) override { return mixer_->GetMicMute(muted); }
  AudioResult SetMicMute(bool muted) override { return mixer_->SetMicMute(muted); }
  AudioResult GetMonitorLevel(int& level) override { return mixer_->GetMonitorLevel(level); }
  AudioResult SetMonitorLevel(int level) override { return mixer_->SetMonitorLevel(level); }
  AudioResult GetMonitorMute(bool& muted) override { return mixer_->GetMonitorMute(muted); }
  AudioResult SetMonitorMute(bool muted) override { return mixer_->SetMonitorMute(muted); }

  AudioResult GetEqualizer(bool& enabled, AudioEqCurve& bands) override {
    switch (Server(audio_feature::kEqualizer)) {
      case Side::Effects: return effects_->GetEqualizer(enabled, bands);
      case Side::Mixer: return mixer_->GetEqualizer(enabled, bands);
      case Side::None: break;
    }
    return AudioResult::Unsupported;
  }
  AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) override {
    switch (Server(audio_feature::kEqualizer)) {
      case Side::Effects: return effects_->SetEqualizer(enabled, bands);
      case Side::Mixer: return mixer_->SetEqualizer(enabled, bands);
      case Side::None: break;
    }
    return AudioResult::Unsupported;
  }
  AudioResult GetVoiceChanger(bool& enabled, int& voiceType) override {
    switch (Server(audio_feature::kVoiceChanger)) {
      case Side::Effects: return effects_->GetVoiceChanger(enabled, voiceType);
      case Side::Mixer: return mixer_->GetVoiceChanger(enabled, voiceType);
      case Side::None: break;
    }
    return AudioResult::Unsupported;
  }
  AudioResult SetVoiceChanger(bool enabled, int voiceType) override {
    switch (Server(audio_feature::kVoiceChanger)) {
      case Side::Effects: return effects_->SetVoiceChanger(enabled, voiceType);
      case Side::Mixer: return mixer_->SetVoiceChanger(enabled, voiceType);
      case Side::None: break;
    }
    return AudioResult::Unsupported;
  }

  // Keeping effects after exit concerns only the sound server, so the mixer is never asked.
  AudioResult SetKeepEffectsAfterExit(bool keep) override { return effects_->SetKeepEffectsAfterExit(keep); }
  bool KeepsEffectsAfterExit() override { return effects_->KeepsEffectsAfterExit(); }
  // Only the effects backend gets the listener; changes in the mixer's features do not call it.
  void SetFeaturesChangedListener(std::function<void()> listener) override {
    effects_->SetFeaturesChangedListener(std::move(listener));
  }

 private:
  enum class Side { Effects, Mixer, None };

  // The effects backend wins when it serves the feature. With no server (effects 0) and a mixer
  // that has kEqualizer, the equaliser goes to the mixer until the server returns.
  Side Server(uint32_t feature) {
    if (effects_->GetSupportFeature() & feature) return Side::Effects;
    if (mixer_->GetSupportFeature() & feature) return Side::Mixer;
    return Side::None;
  }
  // Only results other than Ok are logged, as in "sound server effects: start: failed".
  static void Note(std::string_view step, AudioResult result) {
    if (result != AudioResult::Ok)
      LogTrace(kTrace, "sound server effects: " + std::string(step) + ": " + std::string(AudioResultName(result)));
  }

  std::unique_ptr<AudioControl> mixer_;
  std::unique_ptr<AudioEffects> effects_;
};

}  // namespace

std::unique_ptr<AudioControl> CombineAudio(std::unique_ptr<AudioControl> mixer, std::unique_ptr<AudioEffects> effects) {
  // Without an effects backend the mixer is returned on its own, and a null mixer comes back null;
  // the effects object is then dropped.
  if (!mixer || !effects) return mixer;
  return std::make_unique<CombinedAudio>(std::move(mixer), std::move(effects));
}

}  // namespace zodez
