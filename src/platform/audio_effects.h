#pragma once
// The headset's host-side sound effects: the ten-band equaliser in front of
// the headset's playback and the voice changer on its microphone. A plain
// USB sound card has neither, so they are built in the sound server (a
// PipeWire filter in front of the headset's own nodes) and live while the
// program runs, unless the user chose to keep them.
//
// CombineAudio puts a mixer backend (the ALSA card, or the emulated
// headset's library) and an effects backend behind one AudioControl: levels
// and mutes go to the mixer; the equaliser and voice changer go to the
// effects backend where it serves them, else to the mixer where it does,
// else they answer Unsupported with the effects backend's reason.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_control.h"

namespace zodez {

class AudioEffects {
 public:
  virtual ~AudioEffects() = default;

  // Start reaches the sound server (or notes that none runs and watches for
  // one); Connect names the headset whose nodes the effects stand in front
  // of, found again whenever they reappear (re-plug, server restart). Stop
  // removes the effects from the server unless they are kept.
  virtual AudioResult Start() = 0;
  virtual AudioResult Connect(const AudioDeviceId& headset) = 0;
  virtual void Stop() = 0;

  // audio_feature::kEqualizer and kVoiceChanger as served right now.
  virtual uint32_t GetSupportFeature() = 0;
  virtual std::string FeatureUnavailableReason(uint32_t feature) = 0;

  // Bands in dB, clamped to the sliders' range; disabled = flat, bypassed.
  virtual AudioResult GetEqualizer(bool& enabled, AudioEqCurve& bands) = 0;
  virtual AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) = 0;
  // Voice types 0-3.
  virtual AudioResult GetVoiceChanger(bool& enabled, int& voiceType) = 0;
  virtual AudioResult SetVoiceChanger(bool enabled, int voiceType) = 0;

  virtual AudioResult SetKeepEffectsAfterExit(bool keep) = 0;
  virtual bool KeepsEffectsAfterExit() = 0;
  virtual void Abort() {}

  // Called on the backend's own thread whenever what GetSupportFeature or
  // FeatureUnavailableReason answer may have changed (server gone or back,
  // headset node gone or back). Set it before Start.
  virtual void SetFeaturesChangedListener(std::function<void()> listener) = 0;
};

struct PipeWireEffectsOptions {
  // Serve the effects only while a node of the headset is in the graph (the
  // emulated headset, whose stand-in node a test provides); otherwise they
  // are served whenever a server runs, waiting for the headset's node.
  bool requireHeadsetNode = false;
  // Where the "keep after exit" drop-in goes; empty: the user's PipeWire
  // configuration folder ($XDG_CONFIG_HOME/pipewire/pipewire.conf.d).
  std::filesystem::path dropInFolder;
};

std::unique_ptr<AudioEffects> CreatePipeWireAudioEffects(PipeWireEffectsOptions options = {});

std::unique_ptr<AudioControl> CombineAudio(std::unique_ptr<AudioControl> mixer, std::unique_ptr<AudioEffects> effects);

}  // namespace zodez
