#pragma once
// The headset and hub ("HalvorenRE6533Device"). The page is spread over a
// few files, one per feature, so each stays small:
//   re6533_device.cpp           connection, profile panel, light record
//   re6533_device_lighting.cpp  the lighting panel, the 13 light entries
//                               and their stream to the hub
//   re6533_device_audio.cpp     the equaliser/microphone panel
//                               ("Voice6533ControlItem") and the voice
//                               changer panel ("MagicControlItem")

#include <functional>
#include <memory>
#include <optional>

#include "pages/device_page.h"
#include "platform/audio_control.h"
#include "profile/profile_list.h"
#include "profile/re6533_profiledata.h"

namespace zodez {

class CMagicControlUI;
class CVoice6533ControlUI;
class HeadsetAudioEditor;
struct HeadsetAudioOutcome;

class CHalvorenRE6533Device : public CHalvorenUSBDevice {
 public:
  // ----------------------------------------------------- re6533_device.cpp
  void InitPage() override;
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
  // Offers each notification to the feature files in turn.
  void OnPageNotify(TNotifyUI& msg) override;

  void BuildProfilePaths() override;
  CDuiString GetProfilePath() const override;
  int ReloadProfile() override;
  void SaveProfile() override;

  CRe6533Profiledata& Profile() { return m_profile; }

  // ------------------------------------------------ re6533_device_audio.cpp
  // Finds the two audio panels and starts the audio service (once).
  void InitAudioPanels();
  // On every connect: binds the audio service to the headset's card, sends
  // the profile's audio settings and shows what the card reports.
  void ConnectAudio();
  // After a profile switch, re-apply or restored defaults: the profile's
  // audio settings reach the card and the panels.
  void ApplyAudioSettings();
  // True when the notification belonged to an audio panel.
  bool HandleAudioNotify(TNotifyUI& msg);
  // Makes the audio service each headset page starts with: the ALSA mixer
  // of the headset's card, or the emulated headset's. Unset, a page has no
  // audio service and greys its audio controls out.
  using AudioControlFactory = std::function<std::unique_ptr<AudioControl>()>;
  static void SetAudioControlFactory(AudioControlFactory make);
  AudioControl* Audio() const { return m_audio.get(); }

 private:
  // The panels show the profile's audio settings, with what the card
  // reports in place of the profile's microphone and monitoring values, and
  // grey out what the card does not serve.
  void ShowAudio();
  void ShowAudioServed();
  HeadsetAudioEditor AudioEditor();
  // Sends the profile's audio settings when the card is connected.
  void SendAudioSettings();
  // Tells the user when a change was not saved or not taken.
  void ReportAudioOutcome(const HeadsetAudioOutcome& outcome);
  int LevelShown(const HeadsetAudioOutcome& outcome, int wanted, AudioResult (AudioControl::*read)(int&));
  void OnMicLevel();
  void OnMonitorLevel();
  void OnMuteOption(bool mic);
  void OnEqOption(int type);
  void OnEqBand();
  void OnUserEqPicked();
  void OnSaveUserEq();
  void OnDeleteUserEq();
  void OnVoiceChanger(int type);
  void ShowEqState();

  CRe6533Profiledata m_profile;
  std::optional<ProfileList> m_profiles;

  std::unique_ptr<AudioControl> m_audio;
  bool m_audioStarted = false;
  bool m_audioConnected = false;
  CVoice6533ControlUI* m_voicePanel = nullptr;
  CMagicControlUI* m_magicPanel = nullptr;
};

}  // namespace zodez
