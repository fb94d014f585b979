// Placeholder until the PipeWire effects backend lands: it serves nothing
// and says so.
#include "platform/audio_effects.h"

namespace zodez {
namespace {

class NoAudioEffects : public AudioEffects {
 public:
  AudioResult Start() override { return AudioResult::Ok; }
  AudioResult Connect(const AudioDeviceId&) override { return AudioResult::Ok; }
  void Stop() override {}
  uint32_t GetSupportFeature() override { return 0; }
  std::string FeatureUnavailableReason(uint32_t) override { return "the PipeWire backend is not built in"; }
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult SetEqualizer(bool, const AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult GetVoiceChanger(bool&, int&) override { return AudioResult::Unsupported; }
  AudioResult SetVoiceChanger(bool, int) override { return AudioResult::Unsupported; }
  AudioResult SetKeepEffectsAfterExit(bool) override { return AudioResult::Unsupported; }
  bool KeepsEffectsAfterExit() override { return false; }
  void SetFeaturesChangedListener(std::function<void()>) override {}
};

}  // namespace

std::unique_ptr<AudioEffects> CreatePipeWireAudioEffects(PipeWireEffectsOptions) {
  return std::make_unique<NoAudioEffects>();
}

}  // namespace zodez
