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

#include <QObject>

#include "editors/headset_audio_worker.h"
#include "pages/device_page.h"
#include "platform/audio_control.h"
#include "profile/profile_list.h"
#include "profile/re6533_profiledata.h"

namespace zodez {

class CMagicControlUI;
class CVoice6533ControlUI;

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
  // Finds the two audio panels and makes the page's audio service and its
  // worker (the backend starts with the first connect, on the worker).
  void InitAudioPanels();
  // On every connect: the worker binds the audio service to the headset's
  // card and sends the profile's audio settings; the panels show what the
  // card then reports once it has answered.
  void ConnectAudio();
  // After a profile switch, re-apply or restored defaults: the profile's
  // audio settings reach the card and the panels.
  void ApplyAudioSettings();
  // True when the notification belonged to an audio panel.
  bool HandleAudioNotify(TNotifyUI& msg);
  // Makes the audio service each headset page starts with: the ALSA mixer
  // of the headset's card, or the emulated headset's. Unset, a page has no
  // audio service and greys its audio controls out. The service's calls run
  // on the page's audio worker, never on the UI thread.
  using AudioControlFactory = std::function<std::unique_ptr<AudioControl>()>;
  static void SetAudioControlFactory(AudioControlFactory make);
  AudioControl* Audio() const { return m_audio.get(); }

 private:
  // The panels show the profile's audio settings and grey out what the
  // card does not serve; the levels then follow what the card reports.
  void ShowAudio();
  void ShowAudioServed();
  void ShowLevels(const HeadsetSystemSettings& shown);
  // Runs EDIT on the headset audio editor (the profile is stored and saved
  // there and then) and hands the card calls it made to the worker.
  template <typename Edit>
  auto EditAudio(Edit edit, bool tellUser);
  void SendAudio(HeadsetAudioRequest request);
  // A microphone or monitoring change; when it cannot be saved the card is
  // left alone and the panel goes back to what the card reports.
  void EditLevels(const std::function<HeadsetAudioOutcome(HeadsetAudioEditor&)>& edit);
  // On the UI thread: what the card did with a request.
  void OnAudioDone(const HeadsetAudioDone& done);
  // Tells the user when a change was not saved or not taken.
  void ReportAudioOutcome(const HeadsetAudioOutcome& outcome);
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
  // What the card last reported on connect: bound, what it serves, why not.
  bool m_audioConnected = false;
  uint32_t m_audioFeatures = 0;
  decltype(HeadsetAudioDone::reasons) m_audioReasons;
  // The worker's outcomes reach the UI thread through this object; it goes
  // after the worker, so nothing is posted to it once it is gone.
  std::unique_ptr<QObject> m_audioContext;
  // After the service: stopped and joined before the service goes.
  std::unique_ptr<HeadsetAudioWorker> m_audioWorker;
  CVoice6533ControlUI* m_voicePanel = nullptr;
  CMagicControlUI* m_magicPanel = nullptr;
};

}  // namespace zodez
