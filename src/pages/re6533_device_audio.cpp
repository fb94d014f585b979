// The headset page's audio side: the microphone/equaliser panel and the
// voice changer panel, driven through the headset audio editor (profile
// first, then the sound card). The card calls run on the page's audio
// worker, so a card that stops answering never holds the window; what the
// panels show after a change is what the card reports once it has
// answered, so a change the card refused never looks done.
#include <algorithm>
#include <bit>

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

CDuiString UnavailableReason(const decltype(HeadsetAudioDone::reasons)& reasons, uint32_t feature) {
  const auto bit = static_cast<std::size_t>(std::countr_zero(feature));
  const std::string reason = bit < reasons.size() ? reasons[bit] : std::string();
  return reason.empty() ? Text("audio_unavailable_text") : QString::fromStdString(reason);
}

constexpr uint32_t kEffectFeatures = audio_feature::kEqualizer | audio_feature::kVoiceChanger;

// What EDIT sends of the profile, as card calls.
template <typename Edit>
HeadsetAudioRequest Recorded(CRe6533Profiledata& profile, Edit edit) {
  AudioCallRecorder card;
  HeadsetAudioEditor editor(profile, card);
  edit(editor);
  return card.Take();
}

// The profile's four levels and both effects.
HeadsetAudioRequest AllSettings(CRe6533Profiledata& profile) {
  return Recorded(profile, [](HeadsetAudioEditor& editor) {
    editor.ApplyCurrent();
    editor.ApplyEffects();
  });
}

// The profile's equaliser curve and voice setting.
HeadsetAudioRequest EffectSettings(CRe6533Profiledata& profile) {
  return Recorded(profile, [](HeadsetAudioEditor& editor) { editor.ApplyEffects(); });
}

// The profile's settings with what the card reported in place of its
// levels; a mute the card refused and cannot report is shown as not taken.
HeadsetSystemSettings ShownAfter(HeadsetSystemSettings settings, const HeadsetAudioDone& done) {
  settings = HeadsetAudioEditor::WithReading(settings, done.reading);
  const auto refused = [](const std::optional<AudioResult>& result, const std::optional<bool>& read) {
    return result && *result != AudioResult::Ok && !read;
  };
  if (refused(done.micMuted, done.reading.micMuted)) settings.micInSelect = *done.sent.micMuted ? 1 : 0;
  if (refused(done.monitorMuted, done.reading.monitorMuted))
    settings.micMonitorSelect = *done.sent.monitorMuted ? 1 : 0;
  return settings;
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
    if (m_audio) {
      m_audioContext = std::make_unique<QObject>();
      // On the worker's thread: the outcome goes to the UI thread as a copy.
      m_audioWorker = std::make_unique<HeadsetAudioWorker>(
          *m_audio, [this, context = m_audioContext.get()](const HeadsetAudioDone& done) {
            QMetaObject::invokeMethod(context, [this, done] { OnAudioDone(done); }, Qt::QueuedConnection);
          });
      // The sound server coming and going changes what is served: the
      // worker reads it again and reports like any request.
      m_audio->SetFeaturesChangedListener(m_audioWorker->FeaturesChangedListener());
    }
  }
  // Until a headset connects nothing is served.
  ShowAudioServed();
}

template <typename Edit>
auto CHalvorenRE6533Device::EditAudio(Edit edit, bool tellUser) {
  AudioCallRecorder card;
  HeadsetAudioEditor editor(m_profile, card);
  auto outcome = edit(editor);
  HeadsetAudioRequest request = card.Take();
  request.tellUser = tellUser;
  SendAudio(std::move(request));
  return outcome;
}

void CHalvorenRE6533Device::SendAudio(HeadsetAudioRequest request) {
  if (m_audioWorker && !request.Empty()) m_audioWorker->Submit(std::move(request));
}

void CHalvorenRE6533Device::ConnectAudio() {
  m_profile.ReadHeadsetSystemSettings();
  // Nothing is served until the card has answered.
  m_audioConnected = false;
  m_audioFeatures = 0;
  ShowAudio();
  // The headset's card is found again on every connect: a re-plugged
  // headset may have another one.
  HeadsetAudioRequest request = AllSettings(m_profile);
  const DeviceSlot& slot = GetSlot();
  request.connect = AudioDeviceId{slot.vendorId, slot.productId};
  SendAudio(std::move(request));
}

void CHalvorenRE6533Device::ApplyAudioSettings() {
  m_profile.ReadHeadsetSystemSettings();
  ShowAudio();
  SendAudio(AllSettings(m_profile));
}

void CHalvorenRE6533Device::OnAudioDone(const HeadsetAudioDone& done) {
  if (done.featuresRead) {
    const uint32_t servedBefore = m_audioConnected ? m_audioFeatures : 0;
    m_audioConnected = done.connected;
    m_audioFeatures = done.features;
    m_audioReasons = done.reasons;
    if (done.connect && !m_audioConnected)
      LogTrace(kTrace, "no sound card for the headset: " + std::string(AudioResultName(*done.connect)));
    ShowAudioServed();
    // Effects served again (a sound server back, a restarted one) may have
    // lost what they played: the profile's are sent again and shown, so an
    // unsaved slider curve does not look as if it played. A connect sent
    // them already.
    const uint32_t gained = (m_audioConnected ? m_audioFeatures : 0) & ~servedBefore & kEffectFeatures;
    if (!done.connect && gained != 0) {
      SendAudio(EffectSettings(m_profile));
      ShowEqState();
    }
  }
  // The sound server's own answer, so a keep it refused is shown undone.
  if (done.keepsEffects && m_voicePanel) m_voicePanel->SetKeepEffectsOption(*done.keepsEffects);
  // An older request's reading would move the panel back under the user's
  // newer change; the newest one's shows the card's state after it.
  const bool newest = m_audioWorker && done.request == m_audioWorker->LastRequest();
  if (newest && (done.connect || done.sent.readBack || done.sent.TouchesLevels()))
    ShowLevels(ShownAfter(m_profile.CurrentHeadsetSystemSettings(), done));
  const AudioResult failure = done.FirstFailure();
  if (failure == AudioResult::Ok) return;
  LogTrace(kTrace, "the card did not take every audio setting: " + std::string(AudioResultName(failure)));
  if (!done.sent.tellUser) return;
  if (done.keepEffects && *done.keepEffects != AudioResult::Ok) {
    ShowPageMessage(Text("eq_keep_failed_text").arg(QString::fromUtf8(AudioResultName(*done.keepEffects).data())), false,
                    PageMessageButtons::kOk);
  } else {
    ReportAudioOutcome({HeadsetAudioStatus::NotApplied, {}, failure});
  }
}

// ------------------------------------------------------------------ display

void CHalvorenRE6533Device::ShowAudioServed() {
  const uint32_t features = m_audioConnected ? m_audioFeatures : 0;
  const auto served = [features](uint32_t bit) { return (features & bit) != 0; };
  const auto& reasons = m_audioReasons;
  if (m_voicePanel) {
    namespace f = audio_feature;
    m_voicePanel->ShowMicServed(served(f::kMicLevel), served(f::kMicMute),
                                UnavailableReason(reasons, served(f::kMicLevel) ? f::kMicMute : f::kMicLevel));
    m_voicePanel->ShowMonitorServed(
        served(f::kMonitorLevel), served(f::kMonitorMute),
        UnavailableReason(reasons, served(f::kMonitorLevel) ? f::kMonitorMute : f::kMonitorLevel));
    m_voicePanel->ShowEqualizerServed(served(f::kEqualizer), UnavailableReason(reasons, f::kEqualizer));
  }
  if (m_magicPanel)
    m_magicPanel->ShowVoiceChangerServed(served(audio_feature::kVoiceChanger),
                                         UnavailableReason(reasons, audio_feature::kVoiceChanger));
}

void CHalvorenRE6533Device::ShowEqState() {
  if (!m_voicePanel || !m_audio) return;
  AudioCallRecorder noCard;
  const HeadsetEqState state = HeadsetAudioEditor(m_profile, noCard).EqState();
  m_voicePanel->SelectEqTypeOption(state.eqType);
  m_voicePanel->RemoveAllUserEq();
  for (const std::wstring& name : state.names) m_voicePanel->AddUserEqName(QString::fromStdWString(name));
  m_voicePanel->SelectUserEq(state.userEq);
  m_voicePanel->EnableUserEqLayout(state.eqType == HeadsetAudioEditor::kUserEqType);
  for (int band = 0; band < static_cast<int>(state.curve.size()); ++band)
    m_voicePanel->SetBandSlider(band, state.curve[static_cast<std::size_t>(band)]);
}

void CHalvorenRE6533Device::ShowLevels(const HeadsetSystemSettings& shown) {
  if (!m_voicePanel) return;
  m_voicePanel->SetMicOption(shown.micInSelect != 0);
  m_voicePanel->SetMicSlider(HeadsetAudioEditor::ClampLevel(shown.micInValue));
  m_voicePanel->SetMonitorOption(shown.micMonitorSelect != 0);
  m_voicePanel->SetMonitorSlider(HeadsetAudioEditor::ClampLevel(shown.micMonitorValue));
}

void CHalvorenRE6533Device::ShowAudio() {
  ShowAudioServed();
  if (!m_audio) return;
  const HeadsetSystemSettings shown = m_profile.CurrentHeadsetSystemSettings();
  ShowLevels(shown);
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
  } else if (msg.sType == "selectchanged" && name == CVoice6533ControlUI::kKeepEffectsCheck) {
    OnKeepEffects();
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

void CHalvorenRE6533Device::EditLevels(const std::function<HeadsetAudioOutcome(HeadsetAudioEditor&)>& edit) {
  const HeadsetAudioOutcome outcome = EditAudio(edit, true);
  if (outcome.status == HeadsetAudioStatus::NotSaved) {
    HeadsetAudioRequest read;
    read.readBack = true;
    SendAudio(std::move(read));
  }
  ReportAudioOutcome(outcome);
}

// The slider or option stays where the user left it until the card has
// answered; then it shows what the card reports.
void CHalvorenRE6533Device::OnMicLevel() {
  const int level = m_voicePanel->GetMicSlider();
  m_voicePanel->SetMicSlider(level);  // the number follows the slider meanwhile
  EditLevels([level](HeadsetAudioEditor& editor) { return editor.SetMicLevel(level); });
}

void CHalvorenRE6533Device::OnMonitorLevel() {
  const int level = m_voicePanel->GetMonitorSlider();
  m_voicePanel->SetMonitorSlider(level);
  EditLevels([level](HeadsetAudioEditor& editor) { return editor.SetMonitorLevel(level); });
}

void CHalvorenRE6533Device::OnMuteOption(bool mic) {
  const bool wantOn = mic ? m_voicePanel->IsMicOptionOn() : m_voicePanel->IsMonitorOptionOn();
  EditLevels([mic, wantOn](HeadsetAudioEditor& editor) {
    return mic ? editor.SetMicMuted(!wantOn) : editor.SetMonitorMuted(!wantOn);
  });
}

// ----------------------------------------------------------------- equaliser

void CHalvorenRE6533Device::OnEqOption(int type) {
  int slot = m_voicePanel->GetUserEqSelection();
  if (slot < 0 && m_voicePanel->GetUserEqCount() > 0) slot = 0;
  const HeadsetAudioOutcome outcome = EditAudio(
      [type, slot](HeadsetAudioEditor& editor) {
        return type == HeadsetAudioEditor::kUserEqType ? editor.ApplyUserEq(slot) : editor.SelectPreset(type);
      },
      true);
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
  EditAudio([&curve](HeadsetAudioEditor& editor) { return editor.PreviewCurve(curve); }, false);
}

void CHalvorenRE6533Device::OnUserEqPicked() {
  const int slot = m_voicePanel->GetUserEqSelection();
  if (slot < 0) return;
  const HeadsetAudioOutcome outcome =
      EditAudio([slot](HeadsetAudioEditor& editor) { return editor.ApplyUserEq(slot); }, true);
  ShowEqState();
  ReportAudioOutcome(outcome);
}

void CHalvorenRE6533Device::OnSaveUserEq() {
  EqCurve curve;
  for (int band = 0; band < CVoice6533ControlUI::kBands; ++band) curve.push_back(m_voicePanel->GetBandSlider(band));
  const std::wstring name = m_voicePanel->GetUserEqNameEdit().toStdWString();
  const int selected = m_voicePanel->GetUserEqSelection();
  const UserEqSave save = EditAudio(
      [&](HeadsetAudioEditor& editor) { return editor.SaveUserEq(name, curve, selected); }, true);
  switch (save.result) {
    case UserEqSaveResult::Saved:
      ShowEqState();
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
  const UserEqSave removal = EditAudio([slot](HeadsetAudioEditor& editor) { return editor.DeleteUserEq(slot); }, true);
  ShowEqState();
  if (removal.result == UserEqSaveResult::NotSaved) ShowPageMessage("audio_not_saved_text", true, PageMessageButtons::kOk);
}

// A sound server setting, not the profile's: the worker passes it on and
// the tick then shows what the server reports.
void CHalvorenRE6533Device::OnKeepEffects() {
  HeadsetAudioRequest request;
  request.keepEffects = m_voicePanel->IsKeepEffectsOn();
  request.tellUser = true;
  SendAudio(std::move(request));
}

// ------------------------------------------------------------ voice changer

void CHalvorenRE6533Device::OnVoiceChanger(int type) {
  const bool on = m_magicPanel->IsVoiceChangerOn();
  const HeadsetAudioOutcome outcome = EditAudio(
      [on, type](HeadsetAudioEditor& editor) { return editor.SetVoiceChanger(on, type > 0 ? type : 1); }, true);
  m_magicPanel->SelectVoiceTypeOption(outcome.settings.magicType);
  m_magicPanel->EnableVoiceTypeLayout(on);
  if (m_magicPanel->VoiceChangerServed()) ReportAudioOutcome(outcome);
}

}  // namespace zodez
