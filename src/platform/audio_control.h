#pragma once
// The headset's audio controls: microphone level and mute, microphone
// monitoring (the microphone heard in the headset) level and mute, the
// equaliser and the voice changer. One interface, chosen at start-up: the
// ALSA mixer of the headset's own sound card, or the emulated headset's
// property table.
//
// Every call answers with a result, Ok (0) meaning done; a read that fails
// leaves its out-value untouched, so a caller's value never turns into a
// default because the device could not be asked. Levels are 0-100.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zodez {

enum class AudioResult : int {
  Ok = 0,
  NotStarted,   // Start() was not called, or Stop() was
  NoDevice,     // no sound card belongs to the connected headset
  Unsupported,  // the card or this backend has no such control
  Failed,       // the control is there but did not take the call
};
std::string_view AudioResultName(AudioResult result);

// What GetSupportFeature answers: one bit per control the connected card
// serves through this backend.
namespace audio_feature {
inline constexpr uint32_t kMicLevel = 1u << 0;
inline constexpr uint32_t kMicMute = 1u << 1;
inline constexpr uint32_t kMonitorLevel = 1u << 2;
inline constexpr uint32_t kMonitorMute = 1u << 3;
inline constexpr uint32_t kEqualizer = 1u << 4;
inline constexpr uint32_t kVoiceChanger = 1u << 5;
}  // namespace audio_feature

// The USB device the audio belongs to.
struct AudioDeviceId {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};

inline constexpr int kAudioEqBands = 10;
using AudioEqCurve = std::array<int32_t, kAudioEqBands>;

class AudioControl {
 public:
  virtual ~AudioControl() = default;

  // Start prepares the backend; Connect finds the headset's card again (call
  // it on every connect: a headset plugged later or re-plugged gets another
  // card). Stop forgets the card.
  virtual AudioResult Start() = 0;
  virtual AudioResult Connect(const AudioDeviceId& headset) = 0;
  virtual void Stop() = 0;

  // The audio_feature bits the connected card serves; 0 without one.
  virtual uint32_t GetSupportFeature() = 0;

  virtual AudioResult GetMicLevel(int& level) = 0;
  virtual AudioResult SetMicLevel(int level) = 0;
  virtual AudioResult GetMicMute(bool& muted) = 0;
  virtual AudioResult SetMicMute(bool muted) = 0;

  virtual AudioResult GetMonitorLevel(int& level) = 0;
  virtual AudioResult SetMonitorLevel(int level) = 0;
  virtual AudioResult GetMonitorMute(bool& muted) = 0;
  virtual AudioResult SetMonitorMute(bool muted) = 0;

  // Bands in the equaliser's steps; disabled plays the sound unchanged.
  virtual AudioResult GetEqualizer(bool& enabled, AudioEqCurve& bands) = 0;
  virtual AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) = 0;
  // Voice types 0-3.
  virtual AudioResult GetVoiceChanger(bool& enabled, int& voiceType) = 0;
  virtual AudioResult SetVoiceChanger(bool enabled, int voiceType) = 0;

  // Why an audio_feature bit is not served, in words a tooltip can show
  // ("no PipeWire server is running"); empty when it is served or when the
  // backend has nothing to add.
  virtual std::string FeatureUnavailableReason(uint32_t /*feature*/) { return {}; }
  // Whether the equaliser and voice changer outlive the program (a setting
  // of the sound server the user chose to keep). Backends without host-side
  // effects answer Unsupported.
  virtual AudioResult SetKeepEffectsAfterExit(bool /*keep*/) { return AudioResult::Unsupported; }
  virtual bool KeepsEffectsAfterExit() { return false; }
  // Called from another thread while a call may be under way, when its
  // caller goes: ends the call where the backend can (it then answers
  // Failed). A blocking ALSA ioctl cannot be cut short, so the ALSA backend
  // keeps the default.
  virtual void Abort() {}
  // Called on the backend's own thread when what GetSupportFeature or
  // FeatureUnavailableReason answer may have changed (a sound server gone
  // or back); the caller asks again. Set it before Start.
  virtual void SetFeaturesChangedListener(std::function<void()> /*listener*/) {}
};

// The ALSA backend on the machine's sound cards.
std::unique_ptr<AudioControl> CreateAlsaAudioControl();

}  // namespace zodez
