/*
 * Runs the headset page, following the pad page's record pattern and adding a light stream and
 * audio panels. m_lights sends through m_lightSink on the command channel and is stopped in the
 * destructor. Record reads come back as a queued call on the context and pace both the preview and
 * the stream. The page handles its own reapply and default buttons. Restoring defaults goes
 * through the headset editor and stops before the record or the audio are touched when the profile
 * cannot be saved.
 */
#include "pages/re6533_device.h"

#include <QMetaObject>

#include "pages/kind_profile.h"
#include "pages/page_message_box.h"
#include "panels/device_profile_ui.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "headset";
constexpr int kHeadsetPanelKind = 7;
constexpr std::size_t kHeadsetLightNamesKind = 3;  // the headset's entry in "default_light.json"

}  // namespace

CHalvorenRE6533Device::CHalvorenRE6533Device()
    : m_hub(CommandChannel()),
      m_lightSink(CommandChannel()),
      m_lights(m_lightSink),
      m_recordContext(std::make_unique<QObject>()),
      m_records(CommandChannel(), [this, context = m_recordContext.get()](const HubRecordDone& done) {
        // `done` is captured by value, so the queued call holds its own copy.
        QMetaObject::invokeMethod(context, [this, done] { OnRecordDone(done); }, Qt::QueuedConnection);
      }) {}

// Stopped in the destructor body, before any member is destroyed.
CHalvorenRE6533Device::~CHalvorenRE6533Device() { m_lights.Stop(); }

void CHalvorenRE6533Device::InitPage() {
  CHalvorenUSBDevice::InitPage();
  m_profilePanel = dynamic_cast<CDeviceProfileUI*>(FindInPage("DeviceProfileItem"));
  if (m_profilePanel) {
    m_profilePanel->SetOwner(this);
    m_profilePanel->SetDeviceKind(kHeadsetPanelKind);
  }
  SetUpLightPanel(kHeadsetPanelKind, kHeadsetLightNamesKind);
  // The audio panels are set up after the light panel, within the same page initialisation.
  InitAudioPanels();
}

void CHalvorenRE6533Device::OnDeviceConnected() {
  ReadDeviceInformation();
  // Folder set-up and list initialisation happen only on the first connection.
  if (m_profilePanel && !m_profilePanelReady) {
    m_profilePanelReady = true;
    const AppPaths& paths = AppPaths::Current();
    m_profilePanel->SetFolders(paths.KindFolder(DeviceKindFolder::HD), paths.DefaultDocument(DeviceKindFolder::HD));
    m_profilePanel->InitProfileList();
  }
  // The profile is reloaded first, so the audio, the controls, the preview and the light stream
  // start from the selected profile.
  ReloadProfile();
  ConnectAudio();
  RefreshControls();
  UpdatePreview();
  UpdateLightStream();
}

// The headset reported a change: its record now paces the preview and the
// lights; the page's settings stay as the profile has them.
void CHalvorenRE6533Device::OnDeviceSyncRequest() {
  SetLightingSynchronised(false);
  m_records.Read();
}

void CHalvorenRE6533Device::OnRecordDone(const HubRecordDone& done) {
  // A write or a failed read brings no `read` and changes no pace.
  if (!done.read) return;
  SetPreviewPace(done.read->mode(), done.read->speed());
  m_lights.SetPace(done.read->mode(), done.read->speed());
}

void CHalvorenRE6533Device::OnPageNotify(TNotifyUI& msg) {
  // The first handler that claims the notification ends the dispatch: audio, then lighting, then
  // the profile buttons, then the base page.
  if (HandleAudioNotify(msg)) return;
  if (HandleLightNotify(msg)) return;
  if (HandleProfileButtons(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

bool CHalvorenRE6533Device::HandleProfileButtons(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return false;
  const CDuiString name = msg.pSender->GetName();
  if (name == "device_reapply_btn") {
    Reapply();
    return true;
  }
  if (name == "default_btn") {
    // Only an answer of 1 restores the defaults. With no message box installed ShowPageMessage
    // returns 0, so nothing is restored.
    if (ShowPageMessage("message_text_22", true, PageMessageButtons::kOkCancel) == 1) RestoreDefaults();
    return true;
  }
  return false;
}

void CHalvorenRE6533Device::BuildProfilePaths() {
  SelectKindProfile(DeviceKindFolder::HD, profile_kind::kHeadset, m_profiles, m_profile);
}

CDuiString CHalvorenRE6533Device::GetProfilePath() const {
  return QString::fromStdString(m_profile.GetProfilePath().string());
}

int CHalvorenRE6533Device::ReloadProfile() {
  BuildProfilePaths();
  m_profile.LoadDeviceSection(m_profile.GetProfilePath());
  ApplyLightSettings();
  return 1;
}

void CHalvorenRE6533Device::RefreshControls() {
  if (ILightPanelView* panel = LightPanel()) panel->ShowLightSettings(GetLightSettings());
}

void CHalvorenRE6533Device::RestoreDefaults() {
  HeadsetEditor editor(m_profile, m_hub);
  // Only a NotSaved outcome stops here; any other status goes on to apply, write and refresh.
  if (editor.RestoreDefaults().status == PadEditStatus::NotSaved) {
    LogTrace(kTrace, "the profile could not be saved; the defaults were not taken");
    ShowPageMessage("profile_write_failed_text", true, PageMessageButtons::kOk);
    return;
  }
  ApplyLightSettings();
  // The record write's result is not checked here.
  WriteSettings(HeadsetEditor::kRecordSlot, 0, 0, 0, 0);
  ApplyAudioSettings();
  RefreshControls();
}

void CHalvorenRE6533Device::SaveProfile() {
  if (!m_profile.Save()) LogTrace(kTrace, "the profile could not be saved");
}

int CHalvorenRE6533Device::WriteSettings(int slot, int /*byte0*/, int /*flag*/, int /*width*/, int /*height*/) {
  if (!CommandChannelOpen()) return 0;
  return m_records.Write(m_hub.Record(), static_cast<uint8_t>(slot)) != 0 ? 1 : 0;
}

// Reloads the selected profile, refreshes the controls and writes the record and the audio
// settings again. Unlike RestoreDefaults, it saves nothing.
void CHalvorenRE6533Device::Reapply() {
  ReloadProfile();
  RefreshControls();
  WriteSettings(HeadsetEditor::kRecordSlot, 0, 0, 0, 0);
  ApplyAudioSettings();
}

void CHalvorenRE6533Device::ActivateProfile(const std::string& /*id*/) {
  // The panel has stored its selection in the list the page reads.
  Reapply();
}

// Shown with an OK button only, so the answer is ignored.
void CHalvorenRE6533Device::ShowMessage(const CDuiString& text, bool textIsKey) {
  ShowPageMessage(text, textIsKey, PageMessageButtons::kOk);
}

}  // namespace zodez
