#pragma once
// The emulated headset's audio library: a property table in the headset's
// AudioProperties memory area (so the state file keeps it between runs),
// a log of every call, and faults that make chosen calls fail.
//
// The table (kAudioTableSize bytes):
//   0      features served (audio_feature bits)
//   1, 2   microphone level 0-100, muted 0/1
//   3, 4   monitoring level 0-100, muted 0/1
//   5      equaliser on 0/1;  6-15  ten bands, signed bytes
//   16, 17 voice changer on 0/1, voice type 0-3
//   18-31  one fault byte per EmulatedAudioCall: 0 none, 1-254 that many
//          calls still to fail, 255 every call until cleared
//
// A held control is a card that stopped answering: every call waits until
// it is released (then goes on as usual) or aborted (then fails).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/emulated_device.h"
#include "platform/audio_control.h"

namespace zodez {

enum class EmulatedAudioCall : uint8_t {
  Start, Connect,
  GetMicLevel, SetMicLevel, GetMicMute, SetMicMute,
  GetMonitorLevel, SetMonitorLevel, GetMonitorMute, SetMonitorMute,
  GetEqualizer, SetEqualizer, GetVoiceChanger, SetVoiceChanger,
};

namespace emulated {
inline constexpr size_t kAudioTableSize = 32;
inline constexpr size_t kAudioFeaturesAt = 0;
inline constexpr size_t kAudioFaultsAt = 18;
inline constexpr uint8_t kAudioFaultForever = 255;
static_assert(kAudioFaultsAt + static_cast<size_t>(EmulatedAudioCall::SetVoiceChanger) < kAudioTableSize,
              "a fault byte for every call");
// The table as the headset leaves the factory: every feature, microphone at
// 50 and live, monitoring at 50 and muted, equaliser and voice changer off.
std::vector<uint8_t> FactoryAudioTable();
}  // namespace emulated

// Makes CALL fail TIMES times (0: until cleared; at most 254), kept in the
// device's table.
void InjectAudioFault(EmulatedDevice& headset, EmulatedAudioCall call, uint8_t times);
void ClearAudioFaults(EmulatedDevice& headset);
// The audio_feature bits the emulated card serves.
void SetAudioFeatures(EmulatedDevice& headset, uint32_t features);

class EmulatedAudioControl : public AudioControl {
 public:
  explicit EmulatedAudioControl(std::shared_ptr<EmulatedDevice> headset);

  AudioResult Start() override;
  AudioResult Connect(const AudioDeviceId& headset) override;
  void Stop() override;
  uint32_t GetSupportFeature() override;

  AudioResult GetMicLevel(int& level) override;
  AudioResult SetMicLevel(int level) override;
  AudioResult GetMicMute(bool& muted) override;
  AudioResult SetMicMute(bool muted) override;
  AudioResult GetMonitorLevel(int& level) override;
  AudioResult SetMonitorLevel(int level) override;
  AudioResult GetMonitorMute(bool& muted) override;
  AudioResult SetMonitorMute(bool muted) override;
  AudioResult GetEqualizer(bool& enabled, AudioEqCurve& bands) override;
  AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) override;
  AudioResult GetVoiceChanger(bool& enabled, int& voiceType) override;
  AudioResult SetVoiceChanger(bool enabled, int voiceType) override;

  // Holds or releases every call (a card that stops answering).
  void Hold(bool held);
  // Ends the calls waiting on a hold, and every later call, with Failed.
  void Abort() override;

  // "SetMicLevel 37 -> Ok", one line per call, oldest first.
  std::vector<std::string> CallLog() const;

 private:
  // The result the call gets before it touches the table: not started, no
  // device, an injected fault, or a feature the card lacks.
  AudioResult Gate(EmulatedAudioCall call, uint32_t feature);
  // Waits while the control is held; false once aborted.
  bool Answering();
  AudioResult Log(EmulatedAudioCall call, const std::string& arguments, AudioResult result);
  uint8_t Byte(size_t at) const;
  bool PutBytes(size_t at, const std::vector<uint8_t>& bytes);
  // A value outside 0-100 is the caller's fault: the library refuses it.
  AudioResult SetLevel(EmulatedAudioCall call, uint32_t feature, size_t at, int level);
  AudioResult SetFlag(EmulatedAudioCall call, uint32_t feature, size_t at, bool on);
  AudioResult GetByte(EmulatedAudioCall call, uint32_t feature, size_t at, int& value);

  std::shared_ptr<EmulatedDevice> headset_;
  bool started_ = false;
  bool connected_ = false;
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool held_ = false;
  bool aborted_ = false;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace zodez
