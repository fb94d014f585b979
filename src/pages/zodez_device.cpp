#include "pages/zodez_device.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <thread>

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/resource_manager.h"
#include "editors/mouse_rules.h"
#include "pages/page_message_box.h"
#include "pages/power_view.h"
#include "panels/device_profile_ui.h"
#include "panels/shoot_control_ui.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "profile/button_slots.h"
#include "profile/pending_saves.h"
#include "profile/profile_list.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "mouse";
// How long the page waits for a write in progress when it goes.
constexpr std::chrono::milliseconds kStopBound{1500};
constexpr int kStages = kDpiStageCount;

CHalvorenZodezDevice::PointerServiceFactory& PointerFactory() {
  static CHalvorenZodezDevice::PointerServiceFactory make;
  return make;
}

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }

// The primary screen in device pixels, as the settings record wants it.
ScreenSize PrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const qreal ratio = screen->devicePixelRatio();
  return mouse_rules::RecordScreenSize(std::llround(screen->size().width() * ratio),
                                       std::llround(screen->size().height() * ratio));
}

}  // namespace

void CHalvorenZodezDevice::SetPointerServiceFactory(PointerServiceFactory make) { PointerFactory() = std::move(make); }

CHalvorenZodezDevice::CHalvorenZodezDevice() : m_uiContext(std::make_unique<QObject>()) {
  m_protocol = std::make_unique<ZodezDeviceProtocol>(CommandChannel(), m_screen);
  m_writer = std::make_unique<QueuedMouseWriter>(
      [protocol = m_protocol.get()](const MouseDeviceWrite& write) {
        return DirectMouseWriter(*protocol).Write(write);
      },
      // On the worker's thread: the outcome goes to the UI thread as a copy.
      [this, context = m_uiContext.get()](const WriteOutcome& outcome) {
        m_lastWritten.store(outcome.request);
        QMetaObject::invokeMethod(context, [this, outcome] { OnWriteOutcome(outcome); }, Qt::QueuedConnection);
      });
  m_pointerService = PointerFactory() ? PointerFactory()() : CreateSystemPointerSettings();
  if (m_pointerService) m_pointerWorker = std::make_unique<PointerApplyWorker>(*m_pointerService);
  m_editor.SetPointerApplier(m_pointerWorker.get());
}

CHalvorenZodezDevice::~CHalvorenZodezDevice() {
  // The user's last change still reaches a mouse that answers.
  const auto until = std::chrono::steady_clock::now() + kStopBound;
  while (m_writer && CommandChannelOpen() && m_lastWritten.load() < m_writer->LastRequest() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A write waiting for a mouse that stopped answering is woken by closing
  // the channel; the workers end before the protocol and the service go.
  if (m_writer && !m_writer->Stop(kStopBound, [this] { CommandChannel().Close(); }))
    LogTrace(kTrace, "the write worker did not end in time");
  if (m_pointerWorker) m_pointerWorker->Stop(kStopBound);
  m_writer.reset();
  m_pointerWorker.reset();
  // A save whose write was dropped at the stop still reaches the disk.
  if (!PendingSaves::Instance().FlushAll()) LogTrace(kTrace, "a profile save failed at close");
}

CControlUI* CHalvorenZodezDevice::Cached(const QString& name) {
  const std::string key = name.toStdString();
  auto it = m_controls.find(key);
  if (it == m_controls.end()) it = m_controls.emplace(key, FindInPage(name)).first;
  return it->second;
}

// ------------------------------------------------------------------ set-up

void CHalvorenZodezDevice::InitPage() {
  CHalvorenUSBDevice::InitPage();
  m_profilePanel = dynamic_cast<CDeviceProfileUI*>(FindInPage("DeviceProfileItem"));
  if (m_profilePanel) {
    m_profilePanel->SetOwner(this);
    m_profilePanel->SetDeviceKind(kDeviceMouse);
    m_profilePanel->SetVisible(true);
  }
  m_shootPanel = dynamic_cast<CShootControlUI*>(FindInPage("ShootControlItem"));
  if (m_shootPanel) m_shootPanel->SetOwner(this);
  InitKeyPanel();
  InitLightPanel();
  InitMacroPanel();
  for (int n = 0; n < kStages; ++n) {
    if (auto* edit = Ctl<CEditUI>("DPI_edit_" + QString::number(n))) {
      edit->SetNumberOnly(true);
      edit->SetMaxChar(5);
    }
  }
  SetFunctionState(0);
}

MouseProfileFiles CHalvorenZodezDevice::Files() const {
  const AppPaths paths = AppPaths::Current();
  const std::filesystem::path folder = paths.KindFolder(DeviceKindFolder::Zodez);
  return {folder / (m_profileId + ".Json"), paths.DefaultDocument(DeviceKindFolder::Zodez), folder};
}

// The profile folder is made and read when a mouse first shows up (or the
// user first acts on the page), not for every start without one.
void CHalvorenZodezDevice::EnsureProfile() {
  if (m_profileReady) return;
  m_profileReady = true;
  // An editor already opened on a profile (a test host's) keeps it.
  if (!m_editor.Files().profile.empty()) return;
  const AppPaths paths = AppPaths::Current();
  const std::filesystem::path folder = paths.KindFolder(DeviceKindFolder::Zodez);
  const std::filesystem::path defaults = paths.DefaultDocument(DeviceKindFolder::Zodez);
  if (m_profilePanel) {
    m_profilePanel->SetFolders(folder, defaults);
    m_profilePanel->InitProfileList();
    m_profileId = m_profilePanel->GetCurrentProfileId();
  } else {
    ProfileList list(folder, defaults, profile_kind::kMouse);
    list.Init();
    m_profileId = list.Selected().id;
  }
  if (m_shootPanel) {
    m_shootPanel->SetProfileFolder(folder);
    m_shootPanel->SetDefaultFolder(paths.DefaultDataFolder());
    if (m_shootPanel->FindShootControls()) {
      m_shootPanel->SelectGun(0);
      m_shootPanel->SelectBullet(0);
    }
  }
  ReloadProfile();
  RefreshControls();
}

// ------------------------------------------------------------- device link

void CHalvorenZodezDevice::PrepareEditor() {
  m_editor.SetWriter(CommandChannelOpen() ? m_writer.get() : nullptr);
  const ScreenSize screen = PrimaryScreen();
  m_screen.SetSize(screen);
  m_editor.SetScreenSize(screen);
}

bool CHalvorenZodezDevice::WritePending() const { return m_writer && m_writer->LastRequest() != m_outcomeSeen; }

void CHalvorenZodezDevice::OnWriteOutcome(const WriteOutcome& outcome) {
  m_outcomeSeen = std::max(m_outcomeSeen, outcome.request);
  if (outcome.result == kMouseSaveFailed) {
    // The mouse took it; the window keeps the change and the next save
    // (or the page's close) writes it again.
    m_lastWriteResult = kResultOk;
    ShowWriteState();
    ShowMessage("profile_save_failed", true);
  } else {
    m_lastWriteResult = outcome.result;
    if (outcome.result != kResultOk) LogTrace(kTrace, "a write failed: " + std::to_string(outcome.result));
    ShowWriteState();
  }
  if (WritePending()) return;
  // The protocol object is the UI thread's again.
  if (m_connectWaiting) ConnectNow();
  if (m_syncWaiting) SyncNow();
}

void CHalvorenZodezDevice::ShowWriteState() {
  auto* label = Ctl<CLabelUI>("device_write_state");
  if (!label) return;
  const bool failed = m_lastWriteResult != kResultOk && CommandChannelOpen();
  label->SetVisible(failed);
  if (failed) label->SetText(Text("device_write_failed"));
}

void CHalvorenZodezDevice::OnDeviceConnected() {
  ReadDeviceInformation();
  ConnectNow();
}

void CHalvorenZodezDevice::ConnectNow() {
  m_connectWaiting = false;
  EnsureProfile();
  if (!CommandChannelOpen()) return;
  if (WritePending()) {
    m_connectWaiting = true;
    return;
  }
  const int read = m_protocol->ReadZodezConfiguration();
  if (read == kResultOk) m_writer->SetMacroCapacity(m_protocol->DeviceInfo().macroAreaSize());
  InitProfileFromWindows();
  if (read == kResultOk) {
    const ButtonSlotMemory memory(AppPaths::Current().ConfigFolder() / kButtonSlotMemoryFile);
    m_editor.SettleButtonSlots(*m_protocol, memory, ButtonSlotModel(GetSlot().vendorId, GetSlot().productId));
  } else {
    LogTrace(kTrace, "the configuration read failed: " + std::to_string(read));
  }
  RefreshControls();
  m_lastWriteResult = kResultOk;
  WriteSettings(0, 0, 1, 0, 0);
}

void CHalvorenZodezDevice::OnDeviceSyncRequest() {
  // The mouse changed on its own: it no longer lights in step.
  CommandChannel().SetLightingSynchronised(false);
  SyncNow();
}

void CHalvorenZodezDevice::SyncNow() {
  m_syncWaiting = false;
  if (!CommandChannelOpen()) return;
  if (WritePending()) {
    m_syncWaiting = true;
    return;
  }
  const std::optional<ZodezDeviceState> state = m_protocol->ReadZodezState(m_editor.Light());
  if (!state) return;
  // The mouse already has the stage it reports: kept in the profile only.
  if (state->activeStage != m_editor.ActiveStage() && state->activeStage < kStages) {
    m_editor.SetWriter(nullptr);
    Report(m_editor.SetActiveStage(state->activeStage));
  }
  RefreshControls();
}

void CHalvorenZodezDevice::OnPowerPoll() {
  // Only a battery has something to show, and only to a user who looks.
  if (!PageShown() || !CommandChannelOpen() || !CommandChannel().IsWireless() || WritePending()) return;
  if (const std::optional<ZodezStatusBlock> status = m_protocol->ReadZodezStatus()) {
    if (IPowerView* panel = GetPowerPanel()) panel->ShowPowerStatus(*status);
  }
}

// ------------------------------------------------------------ page interface

void CHalvorenZodezDevice::BuildProfilePaths() {
  if (m_profilePanel && !m_profilePanel->GetCurrentProfileId().empty())
    m_profileId = m_profilePanel->GetCurrentProfileId();
}

CDuiString CHalvorenZodezDevice::GetProfilePath() const {
  return CDuiString(QString::fromStdString(Files().profile.string()));
}

int CHalvorenZodezDevice::ReloadProfile() {
  EnsureProfile();
  BuildProfilePaths();
  return m_editor.Open(Files()) ? 1 : 0;
}

void CHalvorenZodezDevice::InitProfileFromWindows() {
  ReloadProfile();
  const PointerValues running = m_pointerService ? m_pointerService->Read() : PointerValues{};
  Report(m_editor.AdoptDesktopPointer(running));
}

// Every change saves the profile as the editor makes it; there is nothing
// left to save on its own.
void CHalvorenZodezDevice::SaveProfile() {}

void CHalvorenZodezDevice::RestoreDefaults() {
  PrepareEditor();
  Report(m_editor.RestoreDefaults());
  RefreshControls();
}

int CHalvorenZodezDevice::WriteSettings(int /*slot*/, int /*byte0*/, int flag, int /*width*/, int /*height*/) {
  PrepareEditor();
  if (!CommandChannelOpen()) return 0;
  MouseDeviceWrite write;
  write.steps = {flag != 0 ? ZodezWriteStep::Settings : ZodezWriteStep::SettingsWithoutScreen};
  write.values = m_editor.DeviceValues();
  write.screen = m_screen.PrimaryScreenSize();
  return m_writer->Write(std::move(write));
}

int CHalvorenZodezDevice::WriteKeys(int /*bank*/) {
  PrepareEditor();
  if (!CommandChannelOpen()) return 0;
  MouseDeviceWrite write;
  write.steps = {ZodezWriteStep::Keys};
  write.values = m_editor.DeviceValues();
  return m_writer->Write(std::move(write));
}

void CHalvorenZodezDevice::SetFunctionState(int state) {
  CHalvorenUSBDevice::SetFunctionState(state);
  if (CControlUI* hint = Ctl<CControlUI>("device_tishi_info"))
    hint->SetVisible(state == kFunctionLighting || state == kFunctionKeys || state == kFunctionSystem);
}

void CHalvorenZodezDevice::Report(const MouseEditResult& result) {
  if (result.status == MouseEditStatus::kSaveFailed) ShowMessage("profile_save_failed", true);
  if (result.status == MouseEditStatus::kDeviceFailed) {
    m_lastWriteResult = result.deviceResult;
    ShowWriteState();
  }
}

// -------------------------------------------------------------- the panels

void CHalvorenZodezDevice::ActivateProfile(const std::string& id) {
  m_profileId = id;
  PrepareEditor();
  Report(m_editor.SwitchTo(Files().profile));
  RefreshControls();
}

bool CHalvorenZodezDevice::IsMacroRecording() const { return MacroRecording(); }

void CHalvorenZodezDevice::ShowMessage(const CDuiString& text, bool textIsKey) {
  ShowPageMessage(text, textIsKey, PageMessageButtons::kOk);
}

}  // namespace zodez
