/*
 * Runs the lit pad's page: its profile, lighting panel, preview and light record. Lighting goes
 * from the profile document through ApplyLightSettings into the page, into the hub record in m_hub
 * and into the preview. WriteSettings then hands that record to the record worker. The worker's
 * results come back as a queued call on a QObject context, so OnRecordDone runs on the context's
 * thread, not the worker's. The profile panel's folders are set on the first connection only. Each
 * connection reloads the profile before the controls and the preview are refreshed.
 */
#include "pages/pad_device.h"

#include <QMetaObject>

#include "pages/kind_profile.h"
#include "pages/page_message_box.h"
#include "panels/device_profile_ui.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "profile/light_library.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "pad";
constexpr int kPadPanelKind = 3;
constexpr std::size_t kPadLightNamesKind = 2;  // the pad's entry in "default_light.json"

}  // namespace

CHalvorenZodezPadDevice::CHalvorenZodezPadDevice()
    : m_hub(CommandChannel()),
      m_recordContext(std::make_unique<QObject>()),
      m_records(CommandChannel(), [this, context = m_recordContext.get()](const HubRecordDone& done) {
        // `done` is captured by value, so the queued call holds its own copy.
        QMetaObject::invokeMethod(context, [this, done] { OnRecordDone(done); }, Qt::QueuedConnection);
      }) {}

void CHalvorenZodezPadDevice::InitPage() {
  CHalvorenUSBDevice::InitPage();
  // A layout without the profile panel leaves m_profilePanel null, and OnDeviceConnected then
  // skips the panel's set-up.
  m_profilePanel = dynamic_cast<CDeviceProfileUI*>(FindInPage("DeviceProfileItem"));
  if (m_profilePanel) {
    m_profilePanel->SetOwner(this);
    m_profilePanel->SetDeviceKind(kPadPanelKind);
  }
  // kPadLightNamesKind selects the pad's mode names from the default data folder.
  SetUpLightPanel(kPadPanelKind, kPadLightNamesKind);
}

void CHalvorenZodezPadDevice::OnDeviceConnected() {
  ReadDeviceInformation();
  // The flag makes later reconnections skip the folder set-up and the list initialisation.
  if (m_profilePanel && !m_profilePanelReady) {
    m_profilePanelReady = true;
    const AppPaths& paths = AppPaths::Current();
    m_profilePanel->SetFolders(paths.KindFolder(DeviceKindFolder::ZodezPad),
                               paths.DefaultDocument(DeviceKindFolder::ZodezPad));
    m_profilePanel->InitProfileList();
  }
  // The profile is reloaded before RefreshControls and UpdatePreview, so both show the lighting
  // just loaded.
  ReloadProfile();
  RefreshControls();
  UpdatePreview();
}

// The pad reported a change: its record now paces the preview; the page's
// settings stay as the profile has them.
void CHalvorenZodezPadDevice::OnDeviceSyncRequest() {
  SetLightingSynchronised(false);
  m_records.Read();
}

void CHalvorenZodezPadDevice::OnRecordDone(const HubRecordDone& done) {
  // A call that brought no read, such as a write or a failed read, leaves the preview pace
  // unchanged.
  if (done.read) SetPreviewPace(done.read->mode(), done.read->speed());
}

void CHalvorenZodezPadDevice::OnPageNotify(TNotifyUI& msg) {
  if (HandleLightNotify(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

void CHalvorenZodezPadDevice::BuildProfilePaths() {
  SelectKindProfile(DeviceKindFolder::ZodezPad, profile_kind::kMousePad, m_profiles, m_profile);
}

CDuiString CHalvorenZodezPadDevice::GetProfilePath() const {
  return QString::fromStdString(m_profile.GetProfilePath().string());
}

int CHalvorenZodezPadDevice::ReloadProfile() {
  BuildProfilePaths();
  m_profile.LoadDeviceSection(m_profile.GetProfilePath());
  ApplyLightSettings();
  return 1;
}

void CHalvorenZodezPadDevice::ApplyLightSettings() {
  const LightSettings light = m_profile.ReadLightSettings();
  SetLightSettings(light);
  // The record takes the same settings, so the next WriteSettings sends what the profile holds.
  m_hub.Record().TakeLightSettings(light);
  PreviewLightSettings(light, m_profile.ReadLightEffects());
  SetPreviewLightList(m_profile.ReadLightList());
}

void CHalvorenZodezPadDevice::RefreshControls() {
  if (ILightPanelView* panel = LightPanel()) panel->ShowLightSettings(GetLightSettings());
}

void CHalvorenZodezPadDevice::RestoreDefaults() {
  m_profile.LoadDeviceSection(m_profile.GetDefaultDocumentPath());
  ApplyLightSettings();
  SaveProfile();
  RefreshControls();
}

void CHalvorenZodezPadDevice::SaveProfile() {
  if (!m_profile.Save()) LogTrace(kTrace, "the profile could not be saved");
}

// Only `slot` is used, truncated to uint8_t. The result is 0 when the channel is closed, otherwise
// 1 when the worker's Write returns non-zero.
int CHalvorenZodezPadDevice::WriteSettings(int slot, int /*byte0*/, int /*flag*/, int /*width*/, int /*height*/) {
  if (!CommandChannelOpen()) return 0;
  return m_records.Write(m_hub.Record(), static_cast<uint8_t>(slot)) != 0 ? 1 : 0;
}

bool CHalvorenZodezPadDevice::CommitLightSettings(const LightSettings& settings) {
  // Settings equal to the profile's skip the editor, the save and the record write. Only the page
  // and the preview take them.
  if (settings == m_profile.CurrentLightSettings()) {
    SetLightSettings(settings);
    PreviewLightSettings(settings, m_profile.ReadLightEffects());
    return true;
  }
  // Stored and saved first; the record follows through the worker.
  PadEditor editor(m_profile, m_hub);
  const PadEditOutcome outcome = editor.StoreLightSettings(settings);
  if (outcome.status == PadEditStatus::Refused) LogTrace(kTrace, outcome.problem);
  if (outcome.status == PadEditStatus::NotSaved) LogTrace(kTrace, "the profile could not be saved");
  // Re-read from the profile whatever the outcome, so after a refusal or a failed save the page
  // shows what the profile holds.
  ApplyLightSettings();
  if (outcome.status != PadEditStatus::Done) return false;
  // True only when the editor finished and the record write was taken by the worker.
  return WriteSettings(PadEditor::kRecordSlot, 0, 0, 0, 0) == 1;
}

void CHalvorenZodezPadDevice::ActivateProfile(const std::string& /*id*/) {
  // The panel has stored its selection in the list the page reads.
  ReloadProfile();
  RefreshControls();
  UpdatePreview();
  // The result is not checked here.
  WriteSettings(PadEditor::kRecordSlot, 0, 0, 0, 0);  // the worker logs a record the pad does not take
}

void CHalvorenZodezPadDevice::ShowMessage(const CDuiString& text, bool textIsKey) {
  ShowPageMessage(text, textIsKey, PageMessageButtons::kOk);
}

}  // namespace zodez
