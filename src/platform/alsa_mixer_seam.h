#pragma once
// The few ALSA mixer and card look-up calls the ALSA audio control makes,
// behind a small interface so its rules are tested against a fake mixer.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/audio_control.h"

namespace zodez::alsa {

enum class MixerSide { Capture, Playback };

// The simple mixer element holding the microphone: its capture side is the
// recording level and switch, its playback side what the headset plays of it.
inline constexpr std::string_view kMicControl = "Mic";

class MixerSeam {
 public:
  virtual ~MixerSeam() = default;
  // The sound card whose USB parent is the device; none when no card is.
  virtual std::optional<int> FindCard(const AudioDeviceId& device) = 0;
  // Opens the card's mixer, closing one opened before.
  virtual bool Open(int card) = 0;
  virtual void Close() = 0;

  virtual bool HasVolume(std::string_view control, MixerSide side) = 0;
  virtual bool HasSwitch(std::string_view control, MixerSide side) = 0;
  virtual bool VolumeRange(std::string_view control, MixerSide side, long& min, long& max) = 0;
  virtual bool GetVolume(std::string_view control, MixerSide side, long& value) = 0;
  virtual bool SetVolume(std::string_view control, MixerSide side, long value) = 0;
  // A switch that is on lets the sound through.
  virtual bool GetSwitch(std::string_view control, MixerSide side, bool& on) = 0;
  virtual bool SetSwitch(std::string_view control, MixerSide side, bool on) = 0;
};

// Levels 0-100 to the control's own steps and back, rounded to the nearest,
// so a level set is read back unchanged whenever the control has 100 steps
// or more.
long LevelToRaw(int level, long min, long max);
int RawToLevel(long raw, long min, long max);

std::unique_ptr<AudioControl> CreateAlsaAudioControl(std::unique_ptr<MixerSeam> mixer);
// The machine's mixers (libasound) and cards (libudev, /proc/asound).
std::unique_ptr<MixerSeam> CreateSystemMixer();

}  // namespace zodez::alsa
