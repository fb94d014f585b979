// The headset page's audio side: the microphone/equaliser panel and the
// voice changer panel, driven through the headset audio editor (profile
// first, then the sound card). What the panels show after a change is what
// the card reports, so a change the card refused never looks done.
#include <algorithm>

#include "dui/label.h"
#include "dui/resource_manager.h"
#include "editors/headset_audio_editor.h"
#include "pages/page_message_box.h"
#include "pages/re6533_device.h"
#include "panels/magic_control_ui.h"
#include "panels/panel_support.h"
#include "panels/voice_control_ui.h"
#include "platform/audio_control.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "headset-audio";
constexpr int kHeadsetPanelKind = 7;

CHalvorenRE6533Device::AudioControlFactory& AudioFactory() {
  static CHalvorenRE6533Device::AudioControlFactory make;
  return make;
}

CDuiString Text(const char* key) { return CResourceManager::GetInstance().GetText(key); }

CDuiString UnavailableReason(AudioControl* audio, uint32_t feature) {
  const std::string reason = audio ? audio->FeatureUnavailableReason(feature) : std::string();
  return reason.empty() ? Text("audio_unavailable_text") : QString::fromStdString(reason);
}

}  // namespace

void CHalvorenRE6533Device::SetAudioControlFactory(AudioControlFactory make) { AudioFactory() = std::move(make); }

void CHalvorenRE6533Device::InitAudioPanels() {
  m_voicePanel = dynamic_cast<CVoice6533ControlUI*>(FindInPage("Voice6533ControlItem"));
  m_magicPanel = dynamic_cast<CMagicControlUI*>(FindInPage("MagicControlItem"));
  if (m_voicePanel) m_voicePanel->SetDeviceKind(kHeadsetPanelKind);
  if (m_magicPanel) m_magicPanel->SetDeviceKind(kHeadsetPanelKind);
  if (!m_audioStarted && AudioFactory()) {
    m_audioStarted = true;
    m_audio = AudioFactory()();
    if (m_audio && m_audio->Start() != AudioResult::Ok) LogTrace(kTrace, "the audio service did not start");
  }
  // Until a headset connects nothing is served.
  ShowAudioServed();
}

HeadsetAudioEditor CHalvorenRE6533Device::AudioEditor() { return HeadsetAudioEditor(m_profile, *m_audio); }

void CHalvorenRE6533Device::ConnectAudio() {
  m_profile.ReadHeadsetSystemSettings();
  m_audioConnected = false;
  if (m_audio) {
    // The headset's card is found again on every connect: a re-plugged
    // headset may have another one.
    const DeviceSlot& slot = GetSlot();
    const AudioResult result = m_audio->Connect({slot.vendorId, slot.productId});
    m_audioConnected = result == AudioResult::Ok;
    if (!m_audioConnected)
      LogTrace(kTrace, "no sound card for the headset: " + std::string(AudioResultName(result)));
  }
  SendAudioSettings();
  ShowAudio();
}

void CHalvorenRE6533Device::ApplyAudioSettings() {
  m_profile.ReadHeadsetSystemSettings();
  SendAudioSettings();
  ShowAudio();
}

void CHalvorenRE6533Device::SendAudioSettings() {
  if (!m_audio || !m_audioConnected) return;
  HeadsetAudioEditor editor = AudioEditor();
  const AudioResult levels = editor.ApplyCurrent();
  const AudioResult effects = editor.ApplyEffects();
  if (levels != AudioResult::Ok || effects != AudioResult::Ok) {
    LogTrace(kTrace, "the card did not take every audio setting: " + std::string(AudioResultName(levels)) + ", " +
                         std::string(AudioResultName(effects)));
  }
}

// ------------------------------------------------------------------ display

void CHalvorenRE6533Device::ShowAudioServed() {
  const uint32_t features = m_audio && m_audioConnected ? m_audio->GetSupportFeature() : 0;
  const auto served = [features](uint32_t bit) { return (features & bit) != 0; };
  AudioControl* audio = m_audioConnected ? m_audio.get() : nullptr;
  if (m_voicePanel) {
    namespace f = audio_feature;
    m_voicePanel->ShowMicServed(served(f::kMicLevel), served(f::kMicMute),
                                UnavailableReason(audio, served(f::kMicLevel) ? f::kMicMute : f::kMicLevel));
    m_voicePanel->ShowMonitorServed(served(f::kMonitorLevel), served(f::kMonitorMute),
                                    UnavailableReason(audio, served(f::kMonitorLevel) ? f::kMonitorMute : f::kMonitorLevel));
    m_voicePanel->ShowEqualizerServed(served(f::kEqualizer), UnavailableReason(audio, f::kEqualizer));
  }
  if (m_magicPanel)
    m_magicPanel->ShowVoiceChangerServed(served(audio_feature::kVoiceChanger),
                                         UnavailableReason(audio, audio_feature::kVoiceChanger));
}

void CHalvorenRE6533Device::ShowEqState() {
  if (!m_voicePanel || !m_audio) return;
  const HeadsetEqState state = AudioEditor().EqState();
  m_voicePanel->SelectEqTypeOption(state.eqType);
  m_voicePanel->RemoveAllUserEq();
  for (const std::wstring& name : state.names) m_voicePanel->AddUserEqName(QString::fromStdWString(name));
  m_voicePanel->SelectUserEq(state.userEq);
  m_voicePanel->EnableUserEqLayout(state.eqType == HeadsetAudioEditor::kUserEqType);
  for (int band = 0; band < static_cast<int>(state.curve.size()); ++band)
    m_voicePanel->SetBandSlider(band, state.curve[static_cast<std::size_t>(band)]);
}

void CHalvorenRE6533Device::ShowAudio() {
  ShowAudioServed();
  if (!m_audio) return;
  HeadsetAudioEditor editor = AudioEditor();
  HeadsetSystemSettings shown = editor.Current();
  // A read that fails keeps the profile's value on screen; nothing is written.
  if (m_audioConnected) shown = HeadsetAudioEditor::WithReading(shown, editor.ReadDevice());
  if (m_voicePanel) {
    m_voicePanel->SetMicOption(shown.micInSelect != 0);
    m_voicePanel->SetMicSlider(HeadsetAudioEditor::ClampLevel(shown.micInValue));
    m_voicePanel->SetMonitorOption(shown.micMonitorSelect != 0);
    m_voicePanel->SetMonitorSlider(HeadsetAudioEditor::ClampLevel(shown.micMonitorValue));
  }
  ShowEqState();
  if (m_magicPanel) {
    m_magicPanel->SelectVoiceTypeOption(std::clamp(shown.magicType, 1, HeadsetAudioEditor::kVoiceTypes));
    m_magicPanel->SetVoiceChangerOption(shown.magicEnable != 0);
  }
}

void CHalvorenRE6533Device::ReportAudioOutcome(const HeadsetAudioOutcome& outcome) {
  switch (outcome.status) {
    case HeadsetAudioStatus::Done:
      return;
    case HeadsetAudioStatus::NotSaved:
      ShowPageMessage("audio_not_saved_text", true, PageMessageButtons::kOk);
      return;
    case HeadsetAudioStatus::NotApplied:
      LogTrace(kTrace, "the card did not take the change: " + std::string(AudioResultName(outcome.deviceResult)));
      ShowPageMessage(Text("audio_not_applied_text").arg(QString::fromUtf8(AudioResultName(outcome.deviceResult).data())),
                      false, PageMessageButtons::kOk);
      return;
  }
}

// ------------------------------------------------------------ notifications

bool CHalvorenRE6533Device::HandleAudioNotify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (!sender || !m_audio) return false;
  const bool inVoice = m_voicePanel && IsInside(sender, m_voicePanel);
  const bool inMagic = m_magicPanel && IsInside(sender, m_magicPanel);
  if (!inVoice && !inMagic) return false;
  const CDuiString name = sender->GetName();
  const auto* option = dynamic_cast<COptionUI*>(sender);
  const bool picked = msg.sType == "selectchanged" && option && option->IsSelected();

  if (msg.sType == "movevaluechanged" && (name == "6533_MicIn_slider" || name == "6533_MicMoniter_slider")) {
    // The number follows the thumb; the card gets the value on release.
    if (name == "6533_MicIn_slider") m_voicePanel->SetMicSlider(m_voicePanel->GetMicSlider());
    else m_voicePanel->SetMonitorSlider(m_voicePanel->GetMonitorSlider());
  } else if (msg.sType == "valuechanged" && name == "6533_MicIn_slider") {
    OnMicLevel();
  } else if (msg.sType == "valuechanged" && name == "6533_MicMoniter_slider") {
    OnMonitorLevel();
  } else if (msg.sType == "selectchanged" && (name == "6533_MicIn_option" || name == "6533_MicMoniter_option")) {
    OnMuteOption(name == "6533_MicIn_option");
  } else if (picked && CVoice6533ControlUI::EqOptionOf(name) > 0) {
    OnEqOption(CVoice6533ControlUI::EqOptionOf(name));
  } else if (msg.sType == "valuechanged" && CVoice6533ControlUI::BandOf(name) >= 0) {
    OnEqBand();
  } else if (msg.sType == "itemselect" && name == "custom_eq_name_combo") {
    OnUserEqPicked();
  } else if (msg.sType == "click" && name == "hs_EQ_btn_save") {
    OnSaveUserEq();
  } else if (msg.sType == "click" && name == "hs_EQ_btn_delete") {
    OnDeleteUserEq();
  } else if (msg.sType == "selectchanged" && name == "magic_enable_option") {
    OnVoiceChanger(m_magicPanel->GetVoiceTypeOption());
  } else if (picked && CMagicControlUI::VoiceTypeOf(name) > 0) {
    OnVoiceChanger(CMagicControlUI::VoiceTypeOf(name));
  } else {
    return inVoice || inMagic;  // the panels' other controls need nothing
  }
  return true;
}

// --------------------------------------------------- microphone, monitoring

// A level the card did not take: the slider goes back to what the card
// reports (or stays where the user left it when the card cannot say).
int CHalvorenRE6533Device::LevelShown(const HeadsetAudioOutcome& outcome, int wanted,
                                      AudioResult (AudioControl::*read)(int&)) {
  int level = wanted;
  if (outcome.status != HeadsetAudioStatus::Done && ((*m_audio).*read)(level) != AudioResult::Ok) level = wanted;
  return level;
}

void CHalvorenRE6533Device::OnMicLevel() {
  const HeadsetAudioOutcome outcome = AudioEditor().SetMicLevel(m_voicePanel->GetMicSlider());
  m_voicePanel->SetMicSlider(LevelShown(outcome, outcome.settings.micInValue, &AudioControl::GetMicLevel));
  ReportAudioOutcome(outcome);
}

void CHalvorenRE6533Device::OnMonitorLevel() {
  const HeadsetAudioOutcome outcome = AudioEditor().SetMonitorLevel(m_voicePanel->GetMonitorSlider());
  m_voicePanel->SetMonitorSlider(LevelShown(outcome, outcome.settings.micMonitorValue, &AudioControl::GetMonitorLevel));
  ReportAudioOutcome(outcome);
}

// The option has flipped under the user's click; after the call it shows
// what the card reports (the old state when the card refused and cannot
// be read either).
void CHalvorenRE6533Device::OnMuteOption(bool mic) {
  HeadsetAudioEditor editor = AudioEditor();
  const HeadsetSystemSettings before = editor.Current();
  const bool wantOn = mic ? m_voicePanel->IsMicOptionOn() : m_voicePanel->IsMonitorOptionOn();
  const HeadsetAudioOutcome outcome = mic ? editor.SetMicMuted(!wantOn) : editor.SetMonitorMuted(!wantOn);
  bool on = outcome.status == HeadsetAudioStatus::Done ? wantOn : (mic ? before.micInSelect : before.micMonitorSelect) != 0;
  bool muted = false;
  if (outcome.status != HeadsetAudioStatus::NotSaved &&
      (mic ? m_audio->GetMicMute(muted) : m_audio->GetMonitorMute(muted)) == AudioResult::Ok)
    on = !muted;
  if (mic) m_voicePanel->SetMicOption(on);
  else m_voicePanel->SetMonitorOption(on);
  ReportAudioOutcome(outcome);
}

// ----------------------------------------------------------------- equaliser

void CHalvorenRE6533Device::OnEqOption(int type) {
  HeadsetAudioEditor editor = AudioEditor();
  HeadsetAudioOutcome outcome;
  if (type == HeadsetAudioEditor::kUserEqType) {
    int slot = m_voicePanel->GetUserEqSelection();
    if (slot < 0 && m_voicePanel->GetUserEqCount() > 0) slot = 0;
    outcome = editor.ApplyUserEq(slot);
  } else {
    outcome = editor.SelectPreset(type);
  }
  ShowEqState();
  ReportAudioOutcome(outcome);
}

// A moved band turns the panel to the user type with no user curve chosen;
// the card plays the sliders at once, the profile keeps them only once saved.
void CHalvorenRE6533Device::OnEqBand() {
  if (m_voicePanel->GetEqTypeOption() != HeadsetAudioEditor::kUserEqType) {
    m_voicePanel->SelectEqTypeOption(HeadsetAudioEditor::kUserEqType);
    m_voicePanel->SelectUserEq(-1);
    m_voicePanel->EnableUserEqLayout(true);
  }
  EqCurve curve;
  for (int band = 0; band < CVoice6533ControlUI::kBands; ++band) curve.push_back(m_voicePanel->GetBandSlider(band));
  const AudioResult result = AudioEditor().PreviewCurve(curve);
  if (result != AudioResult::Ok) LogTrace(kTrace, "the band was not taken: " + std::string(AudioResultName(result)));
}

void CHalvorenRE6533Device::OnUserEqPicked() {
  const int slot = m_voicePanel->GetUserEqSelection();
  if (slot < 0) return;
  const HeadsetAudioOutcome outcome = AudioEditor().ApplyUserEq(slot);
  ShowEqState();
  ReportAudioOutcome(outcome);
}

void CHalvorenRE6533Device::OnSaveUserEq() {
  EqCurve curve;
  for (int band = 0; band < CVoice6533ControlUI::kBands; ++band) curve.push_back(m_voicePanel->GetBandSlider(band));
  const std::wstring name = m_voicePanel->GetUserEqNameEdit().toStdWString();
  const UserEqSave save = AudioEditor().SaveUserEq(name, curve, m_voicePanel->GetUserEqSelection());
  switch (save.result) {
    case UserEqSaveResult::Saved:
      ShowEqState();
      if (save.deviceResult != AudioResult::Ok && m_voicePanel->EqualizerServed())
        ReportAudioOutcome({HeadsetAudioStatus::NotApplied, {}, save.deviceResult});
      return;
    case UserEqSaveResult::NameTaken:
      ShowPageMessage("message_text_5", true, PageMessageButtons::kOk);
      return;
    case UserEqSaveResult::Full:
      ShowPageMessage("eq_user_full_text", true, PageMessageButtons::kOk);
      return;
    case UserEqSaveResult::NoneSelected:
      ShowPageMessage("message_text_5_1", true, PageMessageButtons::kOk);
      return;
    case UserEqSaveResult::NotSaved:
      ShowEqState();
      ShowPageMessage("audio_not_saved_text", true, PageMessageButtons::kOk);
      return;
  }
}

// What is in use after the removal (the first user curve, or preset 1) is
// shown and sent, so the removed curve does not go on playing.
void CHalvorenRE6533Device::OnDeleteUserEq() {
  const int slot = m_voicePanel->GetUserEqSelection();
  if (slot < 0) return;
  const UserEqSave removal = AudioEditor().DeleteUserEq(slot);
  ShowEqState();
  if (removal.result == UserEqSaveResult::NotSaved) {
    ShowPageMessage("audio_not_saved_text", true, PageMessageButtons::kOk);
  } else if (removal.deviceResult != AudioResult::Ok && m_voicePanel->EqualizerServed()) {
    ReportAudioOutcome({HeadsetAudioStatus::NotApplied, {}, removal.deviceResult});
  }
}

// ------------------------------------------------------------ voice changer

void CHalvorenRE6533Device::OnVoiceChanger(int type) {
  const bool on = m_magicPanel->IsVoiceChangerOn();
  const HeadsetAudioOutcome outcome = AudioEditor().SetVoiceChanger(on, type > 0 ? type : 1);
  m_magicPanel->SelectVoiceTypeOption(outcome.settings.magicType);
  m_magicPanel->EnableVoiceTypeLayout(on);
  if (m_magicPanel->VoiceChangerServed()) ReportAudioOutcome(outcome);
}

}  // namespace zodez
