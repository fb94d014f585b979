/*
 * Drives the keyboard page: it opens the keyboard profile in an editor, shows it in the page's
 * panels, and sends committed edits to the keyboard through a background write worker. An edit
 * goes Commit → SubmitWrite, which packs keys, lighting, options, bitmap and an optional macro
 * image into one request; the worker performs it with the protocol and posts the outcome back to
 * the UI thread through m_uiContext. Request ids tell whether a write is pending; while one is,
 * connect and sync are deferred by flags and rerun once its outcome arrives. Key repeat results
 * reach the UI thread the same way.
 */
#include "pages/keyboard_device.h"

#include <QMetaObject>
#include <thread>

#include "dui/label.h"
#include "dui/resource_manager.h"
#include "pages/page_message_box.h"
#include "panels/device_profile_ui.h"
#include "panels/panel_support.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "profile/button_slots.h"
#include "profile/macro_image.h"
#include "profile/profile_list.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "keyboard";
// How long the page waits for a write in progress when it goes.
constexpr std::chrono::milliseconds kStopBound{1500};

// The factory set through SetRepeatServiceFactory, shared by all keyboard pages; it starts empty,
// and an empty factory makes the constructor use CreateKeyRepeatService.
CHalvorenKeyboardDevice::RepeatServiceFactory& RepeatFactory() {
  static CHalvorenKeyboardDevice::RepeatServiceFactory make;
  return make;
}

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }

}  // namespace

void CHalvorenKeyboardDevice::SetRepeatServiceFactory(RepeatServiceFactory make) { RepeatFactory() = std::move(make); }

// The protocol wraps the base's command channel, and the writer's perform step holds a raw pointer
// to it, so the writer has to end before the protocol member is destroyed.
CHalvorenKeyboardDevice::CHalvorenKeyboardDevice() : m_uiContext(std::make_unique<QObject>()) {
  m_protocol = std::make_unique<KeyboardDeviceProtocol>(CommandChannel());
  m_writer = std::make_unique<WriteWorker<KeyboardDeviceWrite>>(
      [protocol = m_protocol.get()](const KeyboardDeviceWrite& write) {
        return PerformKeyboardWrite(*protocol, write);
      },
      // On the worker's thread: the outcome goes to the UI thread as a copy.
      [this, context = m_uiContext.get()](const WriteOutcome& outcome) {
        // Stored on the worker's thread; the destructor polls it on the UI thread to see whether
        // the last submitted request has been performed.
        m_lastWritten.store(outcome.request);
        QMetaObject::invokeMethod(context, [this, outcome] { OnWriteOutcome(outcome); }, Qt::QueuedConnection);
      },
      MergeKeyboardWrites);
  // A set factory wins over the platform service; if either yields null, a FakeKeyRepeatService
  // made with false is used, so m_repeat always wraps a service.
  std::unique_ptr<IKeyRepeatService> service = RepeatFactory() ? RepeatFactory()() : CreateKeyRepeatService();
  if (!service) service = std::make_unique<FakeKeyRepeatService>(false);
  m_repeat = std::make_unique<QueuedKeyRepeat>(std::move(service), [this, context = m_uiContext.get()](bool applied) {
    QMetaObject::invokeMethod(context, [this, applied] { OnRepeatApplied(applied); }, Qt::QueuedConnection);
  });
  m_editor.SetRepeatService(m_repeat.get());
  m_sink = std::make_unique<lighting::KeyboardLightSink>(*m_protocol);
}

// After StopLights, while the channel is open, the page polls every 5 ms for at most 1500 ms until
// the last submitted request is written, e.g. submitted id 7 with written id 6 keeps it waiting.
CHalvorenKeyboardDevice::~CHalvorenKeyboardDevice() {
  StopLights();
  // The user's last change still reaches a keyboard that answers.
  const auto until = std::chrono::steady_clock::now() + kStopBound;
  while (CommandChannelOpen() && m_lastWritten.load() < m_lastSubmitted && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A write waiting for a keyboard that stopped answering is woken by
  // closing the channel; the workers end before the protocol goes.
  if (!m_writer->Stop(kStopBound, [this] { CommandChannel().Close(); }))
    LogTrace(kTrace, "the write worker did not end in time");
  m_writer.reset();
  m_repeat.reset();
}

// Caches each lookup by name, a null result included, so a control missing from the layout is
// searched for only once.
CControlUI* CHalvorenKeyboardDevice::Cached(const QString& name) {
  const std::string key = name.toStdString();
  auto it = m_controls.find(key);
  if (it == m_controls.end()) it = m_controls.emplace(key, FindInPage(name)).first;
  return it->second;
}

// ------------------------------------------------------------------ set-up

void CHalvorenKeyboardDevice::InitPage() {
  CHalvorenUSBDevice::InitPage();
  m_profilePanel = dynamic_cast<CDeviceProfileUI*>(FindInPage("DeviceProfileItem"));
  if (m_profilePanel) {
    m_profilePanel->SetOwner(this);
    m_profilePanel->SetDeviceKind(kDeviceKeyboard);
    m_profilePanel->SetVisible(true);
  }
  InitKeyPanel();
  InitLightPanel();
  InitMacroPanel();
  ShowKeyLabels();
  SetFunctionState(kFunctionLighting);
}

// The profile file is the kind folder plus the profile id and ".Json", e.g. id "p1" gives
// <folder>/p1.Json; the default document and the folder come with it.
KeyboardProfileFiles CHalvorenKeyboardDevice::Files() const {
  const AppPaths paths = AppPaths::Current();
  const std::filesystem::path folder = paths.KindFolder(DeviceKindFolder::Keyboard);
  return {folder / (m_profileId + ".Json"), paths.DefaultDocument(DeviceKindFolder::Keyboard), folder};
}

// The profile folder is made and read when a keyboard first shows up (or
// the user first acts on the page), not for every start without one.
void CHalvorenKeyboardDevice::EnsureProfile() {
  // The flag is set before any work because ReloadProfile, called below, calls EnsureProfile
  // again; setting it afterwards would recurse without end.
  if (m_profileReady) return;
  m_profileReady = true;
  const AppPaths paths = AppPaths::Current();
  const std::filesystem::path folder = paths.KindFolder(DeviceKindFolder::Keyboard);
  const std::filesystem::path defaults = paths.DefaultDocument(DeviceKindFolder::Keyboard);
  if (m_profilePanel) {
    m_profilePanel->SetFolders(folder, defaults);
    m_profilePanel->InitProfileList();
    m_profileId = m_profilePanel->GetCurrentProfileId();
  } else {
    ProfileList list(folder, defaults, profile_kind::kKeyboard);
    list.Init();
    m_profileId = list.Selected().id;
  }
  ReloadProfile();
  RefreshControls();
}

// ------------------------------------------------------------- device link

bool CHalvorenKeyboardDevice::WritePending() const { return m_lastSubmitted != m_outcomeSeen; }

// Returns 0 when the channel is closed, no step is asked for, or Submit gives id 0; otherwise 1.
// Macros leave the steps when no image was built, so kWriteMacros alone then returns 1 with no
// request.
int CHalvorenKeyboardDevice::SubmitWrite(unsigned steps, std::vector<std::size_t> bitmapPositions) {
  if (!CommandChannelOpen() || steps == 0) return 0;
  KeyboardDeviceWrite write;
  write.steps = steps;
  if (steps & kWriteMacros) {
    MacroImageResult macros = BuildMacroImageFromLibrary(Files().kindFolder, m_macroCapacity);
    // No macros (or none that fit) leaves the keyboard's macro area alone.
    if (macros.status == MacroImageStatus::kBuilt) {
      write.macros = std::move(macros.image);
    } else {
      write.steps &= ~static_cast<unsigned>(kWriteMacros);
    }
  }
  write.keys = m_editor.Keys();
  write.light = m_editor.Light();
  write.options = m_editor.System().options;
  write.bitmap = m_editor.Bitmap();
  write.bitmapPositions = std::move(bitmapPositions);
  if (write.steps == 0) return 1;
  const uint64_t id = m_writer->Submit(std::move(write));
  if (id != 0) m_lastSubmitted = id;
  return id != 0 ? 1 : 0;
}

// Runs on the UI thread. m_outcomeSeen only grows, and a write stays pending until the outcome of
// the last submitted id arrives, e.g. submitted 5 with outcome 4 is still pending.
void CHalvorenKeyboardDevice::OnWriteOutcome(const WriteOutcome& outcome) {
  m_outcomeSeen = std::max(m_outcomeSeen, outcome.request);
  m_lastWriteResult = outcome.result;
  if (outcome.result != kResultOk) LogTrace(kTrace, "a write failed: " + std::to_string(outcome.result));
  ShowWriteState();
  if (WritePending()) return;
  // The protocol object is the UI thread's again.
  if (m_connectWaiting) ConnectNow();
  if (m_syncWaiting) SyncNow();
}

void CHalvorenKeyboardDevice::ShowWriteState() {
  auto* label = Ctl<CLabelUI>("device_write_state");
  if (!label) return;
  // A failure shows only while the channel is open, so a disconnected keyboard hides the last
  // failed result.
  const bool failed = m_lastWriteResult != kResultOk && CommandChannelOpen();
  label->SetVisible(failed);
  if (failed) label->SetText(Text("keyboard_write_failed"));
}

// A refused edit writes nothing; a failed profile save is reported and writes nothing; any other
// status submits STEPS, and with steps 0 SubmitWrite returns at once, so nothing reaches the
// keyboard.
bool CHalvorenKeyboardDevice::Commit(const KeyboardEditResult& result, unsigned steps,
                                     std::vector<std::size_t> bitmapPositions) {
  switch (result.status) {
    case KeyboardEditStatus::kRefused: return false;
    case KeyboardEditStatus::kSaveFailed: ShowMessage("profile_save_failed", true); return false;
    default: break;
  }
  SubmitWrite(steps, std::move(bitmapPositions));
  return true;
}

void CHalvorenKeyboardDevice::OnDeviceConnected() {
  ReadDeviceInformation();
  ConnectNow();
}

// The profile is prepared even without an open channel. While a write is pending the protocol is
// the worker's, so the connection waits for OnWriteOutcome.
void CHalvorenKeyboardDevice::ConnectNow() {
  m_connectWaiting = false;
  EnsureProfile();
  if (!CommandChannelOpen()) return;
  if (WritePending()) {
    m_connectWaiting = true;
    return;
  }
  // The profile is reloaded whatever the read returned; only a successful read sets the macro
  // capacity and settles the key slots, the editor holding the protocol just for SettleSlots.
  const int read = m_protocol->ReadKeyboardConfiguration();
  m_streamLost = false;
  ReloadProfile();
  if (read == kResultOk) {
    m_macroCapacity = m_protocol->DeviceInfo().macroAreaSize();
    const KeySlotMemory memory(AppPaths::Current().ConfigFolder() / kButtonSlotMemoryFile);
    m_editor.SetProtocol(m_protocol.get());
    m_editor.SettleSlots(memory, ButtonSlotModel(GetSlot().vendorId, GetSlot().productId));
    m_editor.SetProtocol(nullptr);
  } else {
    LogTrace(kTrace, "the configuration read failed: " + std::to_string(read));
  }
  // The desktop's running key repeat is the profile's from now on.
  Commit(m_editor.AdoptDesktopRepeat(), 0);
  RefreshControls();
  m_lastWriteResult = kResultOk;
  SubmitWrite(kWriteMacros | kWriteKeys | kWriteSettings | kWriteBitmap);
  UpdateLights();
}

void CHalvorenKeyboardDevice::OnDeviceSyncRequest() { SyncNow(); }

// Deferred like ConnectNow while a write is pending. The state read is given the editor's
// lighting; when no state comes back, only the lights are updated.
void CHalvorenKeyboardDevice::SyncNow() {
  m_syncWaiting = false;
  if (!CommandChannelOpen()) return;
  if (WritePending()) {
    m_syncWaiting = true;
    return;
  }
  // The keyboard changed on its own (its FN keys): it no longer lights in step.
  SetLightingSynchronised(false);
  const std::optional<KeyboardDeviceState> state = m_protocol->ReadKeyboardState(m_editor.Light());
  if (!state) {
    UpdateLights();
    return;
  }
  // The device is the source here, so the adopted state is committed with no write steps.
  Commit(m_editor.AdoptDeviceState(*state), 0);
  ApplyLightSettings();
  RefreshControls();
}

// ------------------------------------------------------------ page interface

void CHalvorenKeyboardDevice::BuildProfilePaths() {
  if (m_profilePanel && !m_profilePanel->GetCurrentProfileId().empty())
    m_profileId = m_profilePanel->GetCurrentProfileId();
}

CDuiString CHalvorenKeyboardDevice::GetProfilePath() const {
  return CDuiString(QString::fromStdString(Files().profile.string()));
}

// Staged key edits are dropped since the editor reopens the profile from Files(); returns 1 when
// the editor read it, else 0.
int CHalvorenKeyboardDevice::ReloadProfile() {
  EnsureProfile();
  BuildProfilePaths();
  m_stagedKeys.clear();
  const bool read = m_editor.Open(Files());
  ApplyLightSettings();
  return read ? 1 : 0;
}

// Every change saves the profile as the editor makes it.
void CHalvorenKeyboardDevice::SaveProfile() {}

void CHalvorenKeyboardDevice::RestoreDefaults() {
  m_stagedKeys.clear();
  Commit(m_editor.RestoreDefaults(), kWriteMacros | kWriteKeys | kWriteSettings | kWriteBitmap);
  RefreshControls();
}

int CHalvorenKeyboardDevice::WriteSettings(int /*slot*/, int /*byte0*/, int /*flag*/, int /*width*/, int /*height*/) {
  return SubmitWrite(kWriteSettings);
}

int CHalvorenKeyboardDevice::WriteKeys(int /*bank*/) { return SubmitWrite(kWriteKeys); }

void CHalvorenKeyboardDevice::RefreshControls() {
  RefreshLightPanel();
  ShowKeyLightGroups();
  RefreshKeyPanel();
  ShowKeyLabels();
  ShowSystem();
  ShowWriteState();
}

void CHalvorenKeyboardDevice::SetFunctionState(int state) {
  CHalvorenUSBDevice::SetFunctionState(state);
  // FN and COLOR carry lighting functions of the keyboard's own: they take
  // no other function.
  for (int position : {110, 17}) {
    // Hot-spots 110 and 17 are disabled only in the keys function state.
    if (CControlUI* key = GetHotSpotButton(position)) key->SetEnabled(state != kFunctionKeys);
  }
  ShowKeySelection();
}

void CHalvorenKeyboardDevice::RefreshTexts() {
  FillKeyLightGroups();
  ShowKeyLabels();
  ShowSelectedKey();
  ShowSystem();
  ShowStreamState();
  ShowWriteState();
}

void CHalvorenKeyboardDevice::OnPageNotify(TNotifyUI& msg) {
  EnsureProfile();
  // The profile is made ready first; each handler in turn may take the notification, and only one
  // none took reaches the base's tab switching.
  if (OnKeyNotify(msg) || OnLightNotify(msg)) return;
  if (OnSystemNotify(msg) || OnProfileButtons(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

bool CHalvorenKeyboardDevice::OnProfileButtons(TNotifyUI& msg) {
  // The profile panel's buttons are its own.
  if (msg.sType != "click" || !msg.pSender || IsInside(msg.pSender, m_profilePanel)) return false;
  const CDuiString name = msg.pSender->GetName();
  if (name == "device_reapply_btn") {
    ReloadProfile();
    RefreshControls();
    SubmitWrite(kWriteMacros | kWriteKeys | kWriteSettings | kWriteBitmap);
    return true;
  }
  if (name == "default_btn") {
    // Defaults are restored only when the message returns 1; the click counts as handled either
    // way.
    if (ShowPageMessage("message_text_22", true, PageMessageButtons::kOkCancel) == 1) RestoreDefaults();
    return true;
  }
  return false;
}

// -------------------------------------------------------------- the panels

void CHalvorenKeyboardDevice::ActivateProfile(const std::string& id) {
  m_profileId = id;
  ReloadProfile();
  RefreshControls();
  SubmitWrite(kWriteMacros | kWriteKeys | kWriteSettings | kWriteBitmap);
}

void CHalvorenKeyboardDevice::ShowMessage(const CDuiString& text, bool textIsKey) {
  ShowPageMessage(text, textIsKey, PageMessageButtons::kOk);
}

}  // namespace zodez
