// The headset audio control on ALSA: the simple mixer of the sound card
// whose USB parent is the headset. Microphone level and mute are the "Mic"
// control's capture volume and switch; monitoring is its playback volume and
// switch. The card is looked up again on every connect, since a re-plugged
// headset may come back as another card. The equaliser and the voice
// changer are not mixer controls: this backend reports them unsupported.

#include <alsa/asoundlib.h>
#include <libudev.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/alsa_mixer_seam.h"

namespace zodez {

namespace alsa {

// Maps a 0-100 level linearly onto the card's raw range and rounds to the nearest step: with min
// -20 and max 80, level 50 gives -20 + round(100 * 50 / 100) = 30. The caller keeps level within
// 0-100.
long LevelToRaw(int level, long min, long max) {
  const double span = static_cast<double>(max - min);
  return min + std::lround(span * level / 100.0);
}

// Inverse of LevelToRaw: raw 30 in -20..80 gives share 0.5 and level 50. An empty or reversed
// range answers 0 instead of dividing by zero or a negative span.
int RawToLevel(long raw, long min, long max) {
  if (max <= min) return 0;
  const double share = static_cast<double>(raw - min) / static_cast<double>(max - min);
  return static_cast<int>(std::lround(share * 100.0));
}

namespace {

namespace feature = audio_feature;

// Serves the microphone and monitoring controls through one MixerSeam element, kMicControl:
// capture side for the microphone, playback side for monitoring. started_ and connected_ gate
// every call, and the seam holds the open card.
class AlsaAudioControl : public AudioControl {
 public:
  explicit AlsaAudioControl(std::unique_ptr<MixerSeam> mixer) : mixer_(std::move(mixer)) {}
  // Stop closes an open card so the mixer handle is released with the object.
  ~AlsaAudioControl() override { Stop(); }

  // Nothing to prepare here; the card is found and opened only in Connect.
  AudioResult Start() override {
    started_ = true;
    return AudioResult::Ok;
  }

  // The old card is closed and connected_ cleared before any check, so a failed or unstarted
  // reconnect never leaves calls reaching a card that may now belong to another device.
  AudioResult Connect(const AudioDeviceId& headset) override {
    if (connected_) mixer_->Close();
    connected_ = false;
    // Checked after closing, so Connect before Start still drops a previous card, then answers
    // NotStarted.
    if (!started_) return AudioResult::NotStarted;
    const std::optional<int> card = mixer_->FindCard(headset);
    if (!card) return AudioResult::NoDevice;
    if (!mixer_->Open(*card)) return AudioResult::Failed;
    connected_ = true;
    return AudioResult::Ok;
  }

  // Leaves the object as freshly built; Start must be called again before Connect succeeds.
  void Stop() override {
    if (connected_) mixer_->Close();
    started_ = connected_ = false;
  }

  // Asked of the card on every call, never cached. Only the four level and mute bits can be set;
  // the equaliser and voice changer bits stay 0 here.
  uint32_t GetSupportFeature() override {
    if (!started_ || !connected_) return 0;
    uint32_t features = 0;
    if (mixer_->HasVolume(kMicControl, MixerSide::Capture)) features |= feature::kMicLevel;
    if (mixer_->HasSwitch(kMicControl, MixerSide::Capture)) features |= feature::kMicMute;
    if (mixer_->HasVolume(kMicControl, MixerSide::Playback)) features |= feature::kMonitorLevel;
    if (mixer_->HasSwitch(kMicControl, MixerSide::Playback)) features |= feature::kMonitorMute;
    return features;
  }

  AudioResult GetMicLevel(int& level) override { return GetLevel(MixerSide::Capture, level); }
  AudioResult SetMicLevel(int level) override { return SetLevel(MixerSide::Capture, level); }
  AudioResult GetMicMute(bool& muted) override { return GetMuted(MixerSide::Capture, muted); }
  AudioResult SetMicMute(bool muted) override { return SetMuted(MixerSide::Capture, muted); }
  AudioResult GetMonitorLevel(int& level) override { return GetLevel(MixerSide::Playback, level); }
  AudioResult SetMonitorLevel(int level) override { return SetLevel(MixerSide::Playback, level); }
  AudioResult GetMonitorMute(bool& muted) override { return GetMuted(MixerSide::Playback, muted); }
  AudioResult SetMonitorMute(bool muted) override { return SetMuted(MixerSide::Playback, muted); }

  // These answer Unsupported even before Start or without a card, unlike the mixer-backed calls.
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult SetEqualizer(bool, const AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult GetVoiceChanger(bool&, int&) override { return AudioResult::Unsupported; }
  AudioResult SetVoiceChanger(bool, int) override { return AudioResult::Unsupported; }

 private:
  // NotStarted takes precedence over NoDevice when neither Start nor Connect has succeeded.
  AudioResult Ready() const {
    if (!started_) return AudioResult::NotStarted;
    return connected_ ? AudioResult::Ok : AudioResult::NoDevice;
  }

  // The volume's range, or why there is none to use.
  AudioResult Range(MixerSide side, long& min, long& max) {
    // Order of answers: not ready, then no such volume (Unsupported), then an unreadable or empty
    // range (Failed). The max <= min test also keeps GetLevel and SetLevel from using a range of
    // zero width.
    if (const AudioResult ready = Ready(); ready != AudioResult::Ok) return ready;
    if (!mixer_->HasVolume(kMicControl, side)) return AudioResult::Unsupported;
    if (!mixer_->VolumeRange(kMicControl, side, min, max) || max <= min) return AudioResult::Failed;
    return AudioResult::Ok;
  }

  // level is assigned only after the range and the raw value are both read, so a failed read
  // leaves the caller's value as it was.
  AudioResult GetLevel(MixerSide side, int& level) {
    long min = 0, max = 0, raw = 0;
    if (const AudioResult range = Range(side, min, max); range != AudioResult::Ok) return range;
    if (!mixer_->GetVolume(kMicControl, side, raw)) return AudioResult::Failed;
    level = RawToLevel(raw, min, max);
    return AudioResult::Ok;
  }

  AudioResult SetLevel(MixerSide side, int level) {
    long min = 0, max = 0;
    if (const AudioResult range = Range(side, min, max); range != AudioResult::Ok) return range;
    // Tested after Range, so a level of 150 with no card answers NoDevice, not Failed.
    if (level < 0 || level > 100) return AudioResult::Failed;
    return mixer_->SetVolume(kMicControl, side, LevelToRaw(level, min, max)) ? AudioResult::Ok : AudioResult::Failed;
  }

  // Same readiness rule as Range, but for the on/off switch of the given side.
  AudioResult SwitchReady(MixerSide side) const {
    if (const AudioResult ready = Ready(); ready != AudioResult::Ok) return ready;
    return mixer_->HasSwitch(kMicControl, side) ? AudioResult::Ok : AudioResult::Unsupported;
  }

  AudioResult GetMuted(MixerSide side, bool& muted) {
    if (const AudioResult ready = SwitchReady(side); ready != AudioResult::Ok) return ready;
    bool on = false;
    if (!mixer_->GetSwitch(kMicControl, side, on)) return AudioResult::Failed;
    // An ALSA switch that is on lets the sound through, so muted is its inverse.
    muted = !on;
    return AudioResult::Ok;
  }

  AudioResult SetMuted(MixerSide side, bool muted) {
    if (const AudioResult ready = SwitchReady(side); ready != AudioResult::Ok) return ready;
    // Inverted for the same reason: muted true sets the switch off.
    return mixer_->SetSwitch(kMicControl, side, !muted) ? AudioResult::Ok : AudioResult::Failed;
  }

  std::unique_ptr<MixerSeam> mixer_;
  // connected_ is true only between a successful Open in Connect and the next Connect or Stop.
  bool started_ = false;
  bool connected_ = false;
};

// ---- the machine's cards and mixers ----------------------------------------

unsigned long HexAttribute(udev_device* device, const char* name) {
  // sysfs gives the USB ids as hex text, so "00ab" reads as 0xab. A missing attribute reads as 0.
  const char* text = udev_device_get_sysattr_value(device, name);
  return text ? std::strtoul(text, nullptr, 16) : 0;
}

// A "cardN" node of the sound subsystem whose USB device is the headset.
std::optional<int> FindCardWithUdev(const AudioDeviceId& headset) {
  // Walks every device of the sound subsystem and keeps the first whose name parses as cardN and
  // whose usb_device ancestor has the headset's vendor and product ids. Each failure to create the
  // udev context, enumerator or scan yields no card.
  udev* context = udev_new();
  if (!context) return std::nullopt;
  std::optional<int> found;
  udev_enumerate* enumerate = udev_enumerate_new(context);
  if (enumerate && udev_enumerate_add_match_subsystem(enumerate, "sound") >= 0 &&
      udev_enumerate_scan_devices(enumerate) >= 0) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      // Stops looking after the first match; with two identical headsets the first card listed
      // wins.
      if (found) break;
      udev_device* card = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      if (!card) continue;
      int number = -1;
      const char* name = udev_device_get_sysname(card);
      // Only cardN nodes count: PCM and control nodes of the same card share the sound subsystem
      // but do not match "card%d".
      if (name && std::sscanf(name, "card%d", &number) == 1 && number >= 0) {
        // The parent is owned by the card's device and not unreferenced here.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(card, "usb", "usb_device");
        if (usb && HexAttribute(usb, "idVendor") == headset.vendorId &&
            HexAttribute(usb, "idProduct") == headset.productId)
          found = number;
      }
      // Each device made from a syspath holds a reference, released here whether or not it
      // matched.
      udev_device_unref(card);
    }
  }
  if (enumerate) udev_enumerate_unref(enumerate);
  udev_unref(context);
  return found;
}

// Without udev: the USB audio driver names each card's ids in
// /proc/asound/cardN/usbid as "vvvv:pppp".
std::optional<int> FindCardInProc(const AudioDeviceId& headset) {
  // Probes card0 through card31; a missing usbid file simply fails the read and the loop moves on.
  constexpr int kMaxCards = 32;
  char wanted[16];
  // Four lowercase hex digits each, so vendor 0x1234 with product 0xab becomes "1234:00ab",
  // matching the file's form.
  std::snprintf(wanted, sizeof wanted, "%04x:%04x", headset.vendorId, headset.productId);
  for (int card = 0; card < kMaxCards; ++card) {
    std::ifstream in("/proc/asound/card" + std::to_string(card) + "/usbid");
    std::string ids;
    // Reads the first whitespace-separated word; a card that is not a USB device has no such file.
    if (in >> ids && ids == wanted) return card;
  }
  return std::nullopt;
}

// The MixerSeam on the machine's real cards. It owns one snd_mixer_t handle at a time, null while
// closed.
class SystemMixer : public MixerSeam {
 public:
  ~SystemMixer() override { Close(); }

  std::optional<int> FindCard(const AudioDeviceId& device) override {
    // udev first; the /proc listing is tried when udev finds nothing or cannot be used.
    if (std::optional<int> card = FindCardWithUdev(device)) return card;
    return FindCardInProc(device);
  }

  // Closes any open handle first, so reopening never keeps two. Any failing step leaves mixer_
  // null and answers false.
  bool Open(int card) override {
    Close();
    const std::string name = "hw:" + std::to_string(card);
    if (snd_mixer_open(&mixer_, 0) < 0) {
      // Reset so Close and Element treat the mixer as not open after a failed open.
      mixer_ = nullptr;
      return false;
    }
    if (snd_mixer_attach(mixer_, name.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      Close();
      return false;
    }
    return true;
  }

  // Can be called repeatedly: a null handle is skipped.
  void Close() override {
    if (mixer_) snd_mixer_close(mixer_);
    mixer_ = nullptr;
  }

  // Every query looks the element up again through Element, so a control that disappears answers
  // false instead of using a stale pointer.
  bool HasVolume(std::string_view control, MixerSide side) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    return side == MixerSide::Capture ? snd_mixer_selem_has_capture_volume(elem) != 0
                                      : snd_mixer_selem_has_playback_volume(elem) != 0;
  }
  bool HasSwitch(std::string_view control, MixerSide side) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    return side == MixerSide::Capture ? snd_mixer_selem_has_capture_switch(elem) != 0
                                      : snd_mixer_selem_has_playback_switch(elem) != 0;
  }
  bool VolumeRange(std::string_view control, MixerSide side, long& min, long& max) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    return (side == MixerSide::Capture ? snd_mixer_selem_get_capture_volume_range(elem, &min, &max)
                                       : snd_mixer_selem_get_playback_volume_range(elem, &min, &max)) >= 0;
  }
  bool GetVolume(std::string_view control, MixerSide side, long& value) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    // Only the front-left channel is read, while SetVolume writes every channel, so a stereo
    // control reports its left side.
    return (side == MixerSide::Capture
                ? snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value)
                : snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value)) >= 0;
  }
  bool SetVolume(std::string_view control, MixerSide side, long value) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    return (side == MixerSide::Capture ? snd_mixer_selem_set_capture_volume_all(elem, value)
                                       : snd_mixer_selem_set_playback_volume_all(elem, value)) >= 0;
  }
  bool GetSwitch(std::string_view control, MixerSide side, bool& on) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    int value = 0;
    const int result = side == MixerSide::Capture
                           ? snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value)
                           : snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    if (result < 0) return false;
    on = value != 0;
    return true;
  }
  bool SetSwitch(std::string_view control, MixerSide side, bool on) override {
    snd_mixer_elem_t* elem = Element(control);
    if (!elem) return false;
    return (side == MixerSide::Capture ? snd_mixer_selem_set_capture_switch_all(elem, on ? 1 : 0)
                                       : snd_mixer_selem_set_playback_switch_all(elem, on ? 1 : 0)) >= 0;
  }

 private:
  // The control's element with the card's current values; null when the
  // card has no such control.
  snd_mixer_elem_t* Element(std::string_view control) {
    if (!mixer_) return nullptr;
    // Processes pending mixer events before the lookup so changes made by other programs are taken
    // in.
    snd_mixer_handle_events(mixer_);
    snd_mixer_selem_id_t* id = nullptr;
    if (snd_mixer_selem_id_malloc(&id) < 0) return nullptr;
    // Index 0: the first control with this name.
    snd_mixer_selem_id_set_index(id, 0);
    // A string is built because a string_view need not end in a null character, which the ALSA
    // call expects.
    snd_mixer_selem_id_set_name(id, std::string(control).c_str());
    snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_, id);
    // The id is only the search key; the element found belongs to the mixer and stays valid after
    // the id is freed.
    snd_mixer_selem_id_free(id);
    return elem;
  }

  snd_mixer_t* mixer_ = nullptr;
};

}  // namespace

// Builds the control on whatever MixerSeam is passed; ownership moves into the control.
std::unique_ptr<AudioControl> CreateAlsaAudioControl(std::unique_ptr<MixerSeam> mixer) {
  return std::make_unique<AlsaAudioControl>(std::move(mixer));
}

std::unique_ptr<MixerSeam> CreateSystemMixer() { return std::make_unique<SystemMixer>(); }

}  // namespace alsa

// The public factory pairs the control with the machine's own mixer.
std::unique_ptr<AudioControl> CreateAlsaAudioControl() {
  return alsa::CreateAlsaAudioControl(alsa::CreateSystemMixer());
}

}  // namespace zodez
