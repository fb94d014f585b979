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
#include "editors/headset_editor.h"
#include "editors/hub_record_worker.h"
#include "editors/write_worker.h"
#include "lighting/channel_report_sink.h"
#include "lighting/hub_light_stream.h"
#include "pages/device_page.h"
#include "panels/panel_owner.h"
#include "platform/audio_control.h"
#include "profile/profile_list.h"
#include "profile/re6533_profiledata.h"
#include "protocol/hub_light_record.h"

namespace zodez {

class CDeviceProfileUI;
class CMagicControlUI;
class CVoice6533ControlUI;

class CHalvorenRE6533Device : public CHalvorenUSBDevice, public IProfilePanelOwner {
 public:
  CHalvorenRE6533Device();
  // The light stream ends before the command channel it writes on.
  ~CHalvorenRE6533Device() override;

  // ----------------------------------------------------- re6533_device.cpp
  void InitPage() override;
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
  // Offers each notification to the feature files in turn.
  void OnPageNotify(TNotifyUI& msg) override;

  void BuildProfilePaths() override;
  CDuiString GetProfilePath() const override;
  int ReloadProfile() override;
  void RefreshControls() override;
  // The default document's section becomes the profile's: lighting, light
  // record, stream and audio settings all follow.
  void RestoreDefaults() override;
  void SaveProfile() override;
  // Hands the light record to the page's write worker, which writes it at
  // slot x 64 off the UI thread (the latest record wins). 1 when it was
  // handed over, 0 on a closed channel.
  int WriteSettings(int slot, int byte0, int flag, int width, int height) override;
  // Record writes done by the worker, for tests.
  uint64_t RecordWrites() const { return m_records.Writes(); }
  bool RecordCallPending() const { return m_records.Pending(); }
  // Sends the profile again: light record, lights and audio settings.
  void Reapply();

  // IProfilePanelOwner: the profile the panel picked is loaded, shown and
  // sent to the headset.
  void ActivateProfile(const std::string& id) override;
  bool IsMacroRecording() const override { return false; }
  void ShowMessage(const CDuiString& text, bool textIsKey) override;

  CRe6533Profiledata& Profile() { return m_profile; }
  const HubLightRecord& Record() const { return m_hub.Record(); }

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

  // --------------------------------------------- re6533_device_lighting.cpp
  // The profile's lighting, light list and library effect become the
  // page's, the record's, the preview's and the hub's.
  void ApplyLightSettings() override;
  bool CommitLightSettings(const LightSettings& settings) override;
  // The hub's lights are streamed only while the program drives lighting.
  void SetLightingControl(bool controlling) override;
  const lighting::HubLightStream& LightStream() const { return m_lights; }

  // Makes the audio service each headset page starts with: the ALSA mixer
  // of the headset's card, or the emulated headset's. Unset, a page has no
  // audio service and greys its audio controls out. The service's calls run
  // on the page's audio worker, never on the UI thread.
  using AudioControlFactory = std::function<std::unique_ptr<AudioControl>()>;
  static void SetAudioControlFactory(AudioControlFactory make);
  AudioControl* Audio() const { return m_audio.get(); }

 private:
  // ------------------------------------------------------- lighting side
  // Starts the stream when the headset is connected and the program drives
  // the lighting; stops it otherwise.
  void UpdateLightStream();
  // The page's re-apply and defaults buttons; true when MSG was theirs.
  bool HandleProfileButtons(TNotifyUI& msg);
  // On the UI thread: a record read paces the preview and the lights.
  void OnRecordDone(const HubRecordDone& done);

  CRe6533Profiledata m_profile;
  std::optional<ProfileList> m_profiles;
  HubLightProtocol m_hub;
  lighting::ChannelReportSink m_lightSink;
  lighting::HubLightStream m_lights;
  bool m_lightingControl = true;
  // The record's writes and reads, off the UI thread; what they came to
  // reaches the UI thread through the context, which goes after them.
  std::unique_ptr<QObject> m_recordContext;
  HubRecordWorker m_records;
  // Set up when a headset first shows up, so a start without one touches
  // no profile folder.
  CDeviceProfileUI* m_profilePanel = nullptr;
  bool m_profilePanelReady = false;

  // ---------------------------------------------------------- audio side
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
  void OnKeepEffects();
  void ShowEqState();

  std::unique_ptr<AudioControl> m_audio;
  bool m_audioStarted = false;
  // What the card last reported on connect or when the sound server
  // changed: bound, what it serves, why not.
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
