/*
 * Runs the modal settings window: when the window initialises, it installs the language fonts,
 * fills the language list, shows the autostart state and starts the update check. A worker writes
 * update events into a shared mailbox, and a socket notifier on the mailbox's wake descriptor
 * calls TakeUpdateResults on the UI thread. That call dispatches each event to add, refresh or
 * offer a list item, or to set the status line. m_results follows the list items by index. Each
 * close path stops the worker before the window goes, and ShowSettingsWindow allows only one
 * window at a time through g_openWindow.
 */
#include "app/set_wnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <array>

#include "app/language.h"
#include "app/update_mailbox.h"
#include "dui/combo.h"
#include "dui/dui_log.h"
#include "dui/resource_manager.h"
#include "net/update_list.h"
#include "net/update_worker.h"
#include "platform/autostart.h"
#include "widgets/update_info_list_item.h"

namespace zodez {
namespace {

// Steps of 24 from 48 to 192; SetWindowDpi replaces any other value with 96.
constexpr std::array<int, 7> kSupportedDpi = {48, 72, 96, 120, 144, 168, 192};
// Fixed height in layout units that every added or refreshed update item gets.
constexpr int kItemHeight = 30;
// Upper bound that StopUpdateWorkers passes to the worker's Stop.
constexpr auto kWorkerStopWait = std::chrono::milliseconds(1000);

// Names of the window's controls.
constexpr const char* kUpdateList = "device_update_list_info";
constexpr const char* kLanguageList = "Language_combox_info";
constexpr const char* kAutostartBox = "device_launch_app";
constexpr const char* kAutostartError = "autostart_error_text";
constexpr const char* kItemCheck = "check_name_select";
constexpr const char* kUpdateButton = "update_fw_and_ap";
// Page 0 holds the update list and page 1 the confirmation; the update button selects 1 and the OK
// button returns to 0.
constexpr const char* kUpdatePages = "get_update_tab_layout";
// Hidden once the user enlarges the window from the update button.
constexpr const char* kHintLayout = "update_tishi_layout";
// Visible only while the state is checking; the status image is shown in every other state.
constexpr const char* kStatusRing = "update_status_ring";
constexpr const char* kStatusImage = "update_status_image";
constexpr const char* kStatusText = "Update_Status_text";

// Names match case-insensitively; a null control never matches.
bool Named(const CControlUI* control, const char* name) {
  return control && control->GetName().compare(name, Qt::CaseInsensitive) == 0;
}

// QString::fromStdString reads the bytes as UTF-8.
CDuiString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The text the resource manager holds for KEY.
CDuiString LanguageText(const char* key) { return CResourceManager::GetInstance().GetText(key); }

// Set by ShowSettingsWindow's OpenMark for the lifetime of the modal window, and null otherwise.
CSetWnd* g_openWindow = nullptr;

// What the list rules need to know of an item.
UpdateListItem ListEntry(const CUpdateInfoListItemUI& item) {
  // Only the status, the tick and the enabled state are copied; the other info fields keep their
  // defaults.
  UpdateListItem entry;
  entry.info.status = item.GetStatus();
  entry.checked = item.IsChecked();
  entry.enabled = item.IsEnabled();
  return entry;
}  // the settings window while ShowSettingsWindow runs

// Escape closes the window whichever control has the focus, as a dialog's
// Escape does; Enter is left to the focused control.
class EscapeCloses : public QObject {
 public:
  // The window must outlive the filter; InitWindow parents it to the host, so Qt deletes it with
  // the host.
  EscapeCloses(QObject* parent, CSetWnd& window) : QObject(parent), m_window(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The worker is stopped before the close so that no result is applied to a closing window;
    // returning true consumes the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      m_window.StopUpdateWorkers();
      m_window.Close(IDCANCEL);
      return true;
    }
    // Every other event goes on to normal handling.
    return QObject::eventFilter(watched, event);
  }

 private:
  CSetWnd& m_window;
};

}  // namespace

// The mailbox exists before any worker, so StartUpdateCheck can always hand one over.
CSetWnd::CSetWnd(SetWndServices services)
    : m_services(std::move(services)), m_mailbox(std::make_shared<UpdateMailbox>()) {}

// Stops the worker and deletes the notifier before the members are torn down.
CSetWnd::~CSetWnd() { StopUpdateWorkers(); }

void CSetWnd::SetWindowDpi(int dpi) {
  // Asking for the current DPI does nothing, not even a relayout.
  if (dpi == m_dpi) return;
  if (std::find(kSupportedDpi.begin(), kSupportedDpi.end(), dpi) == kSupportedDpi.end()) {
    DuiWarn("SET_WND DPI SET ERROR");
    // For example, 100 is traced and becomes 96.
    dpi = 96;
  }
  m_dpi = dpi;
  m_pm.SetDPI(dpi);
  // The window keeps its size in layout units, so every text stays whole.
  ResizeClient(m_pm.Scale(kWidth), m_pm.Scale(kHeight));
  // The layout is redone and the window repainted at the new scale.
  m_pm.NeedLayout();
  m_pm.Invalidate();
}

// Only stores the values; SendToOwner and OnItemSelect do nothing while the owner is null.
void CSetWnd::SetOwnerAndLanguage(HWND owner, int languageIndex) {
  m_owner = owner;
  m_languageIndex = languageIndex;
}

// Must be called before windowinit, when StartUpdateCheck hands m_targets to the worker.
void CSetWnd::SetUpdateTargets(std::vector<UpdateTarget> targets) { m_targets = std::move(targets); }

CControlUI* CSetWnd::CreateControl(const CDuiString& className) {
  // Both skin class names build an update list item; any other name gets null.
  if (className == "UpdateInfoListItem" || className == "UpdateInfoListItemUI") return new CUpdateInfoListItemUI();
  return nullptr;
}

void CSetWnd::InitWindow() {
  // Any control missing from the skin, or of another type under dynamic_cast, stays null, so every
  // user checks its pointer.
  m_closeButton = m_pm.FindControl("closebtn");
  m_maxButton = m_pm.FindControl("maxbtn");
  m_restoreButton = m_pm.FindControl("restorebtn");
  m_laterButton = m_pm.FindControl("laterbtn");
  m_updateList = dynamic_cast<CListUI*>(m_pm.FindControl(kUpdateList));
  m_languageList = dynamic_cast<CComboUI*>(m_pm.FindControl(kLanguageList));
  m_autostartBox = dynamic_cast<CCheckBoxUI*>(m_pm.FindControl(kAutostartBox));
  m_autostartError = m_pm.FindControl(kAutostartError);
  m_updateButton = m_pm.FindControl(kUpdateButton);
  m_updatePages = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl(kUpdatePages));
  // m_dpi takes the manager's DPI so that a later SetWindowDpi with the same value returns early.
  m_dpi = m_pm.GetDPI();
  ResizeClient(m_pm.Scale(kWidth), m_pm.Scale(kHeight));
  // Only done when a host window exists; without one, Escape is not filtered.
  if (HWND host = GetHWND()) host->installEventFilter(new EscapeCloses(host, *this));
}

// ------------------------------------------------------------ windowinit

void CSetWnd::OnWindowInit() {
  // windowinit may arrive more than once; the flag makes this setup run only once.
  if (m_initDone) return;
  m_initDone = true;
  ApplyLanguageFonts();
  FillLanguageList();
  ShowAutostart();
  // Started last, after every control it reports into has been prepared.
  StartUpdateCheck();
}

void CSetWnd::FillLanguageList() {
  if (!m_languageList) return;
  // Items are added in the config's order, so a combo index equals a config index, which
  // m_languageIndex and ApplyLanguageFonts rely on.
  for (const LanguageEntry& entry : ReadLanguageConfig(m_services.languageConfig)) {
    auto* element = new CListLabelElementUI();
    element->SetResourceText(true);  // "Language_text" is a key; a key without a text shows itself
    element->SetText(FromUtf8(entry.text));
    m_languageList->Add(element);
  }
  // A negative index leaves the combo without a selection.
  if (m_languageIndex >= 0) m_languageList->SelectItem(m_languageIndex, true, false);
}

void CSetWnd::ApplyLanguageFonts() {
  // The window uses the program's font set of the current language, so
  // Chinese texts get a face that has their glyphs.
  const auto entries = ReadLanguageConfig(m_services.languageConfig);
  // An index outside the config leaves the fonts as they are; for example, index 3 with three
  // entries returns here.
  if (m_languageIndex < 0 || m_languageIndex >= static_cast<int>(entries.size())) return;
  InstallLanguageFonts(m_pm, LanguageFontFace(entries[m_languageIndex], m_languageIndex));
}

void CSetWnd::ShowAutostart() {
  if (!m_autostartBox) return;
  // With no autostart service, the box stays disabled and nothing is registered.
  if (!m_services.autostart) {
    m_autostartBox->SetEnabled(false);
    return;
  }
  const bool registered = m_services.autostart->IsEnabled();
  m_autostartBox->SetCheck(registered, false);
  // A registration is renewed with this program, so an entry left by a
  // program that moved starts this one.
  if (registered) OnAutostartChanged(true);
}

void CSetWnd::OnAutostartChanged(bool wanted) {
  IAutostart* autostart = m_services.autostart;
  if (!autostart || !m_autostartBox) return;
  // An empty program path means the running program.
  std::filesystem::path program = m_services.program.empty() ? RunningProgram() : m_services.program;
  const AutostartResult result = wanted ? autostart->Enable(program) : autostart->Disable();
  // The box shows what is registered, whatever was asked.
  m_autostartBox->SetCheck(autostart->IsEnabled(), false);
  if (m_autostartError) {
    // The error line is shown only on failure, as the failure text followed by the reported error,
    // and is cleared on success.
    m_autostartError->SetVisible(!result.ok);
    m_autostartError->SetText(result.ok ? CDuiString()
                                        : LanguageText("autostart_failed_text") + FromUtf8(result.error));
  }
}

// ---------------------------------------------------------- update check

void CSetWnd::StartUpdateCheck() {
  // With a data folder, the last stored check date is used, or today when none can be read;
  // without one, it is always today.
  if (!m_services.dataFolder.empty()) {
    m_lastChecked = ReadLastCheckedDate(m_services.dataFolder).value_or(TodayText());
  } else {
    m_lastChecked = TodayText();
  }
  // The worker's copies wait in the mailbox; its signal wakes this
  // window's event loop, which takes them on the UI thread.
  if (HWND host = GetHWND(); host && m_mailbox->WakeFd() >= 0) {
    // Parented to the host, so Qt deletes it with the window; the QPointer then reads null.
    m_resultsReady = new QSocketNotifier(m_mailbox->WakeFd(), QSocketNotifier::Read, host);
    QObject::connect(m_resultsReady, &QSocketNotifier::activated, host, [this] { TakeUpdateResults(); });
  }
  // The worker gets the targets, the server and the data folder, and writes into the window's
  // mailbox.
  m_worker = std::make_unique<UpdateCheckWorker>(
      m_targets, UpdateCheckOptions{.server = m_services.server, .data_folder = m_services.dataFolder}, *m_mailbox);
  m_worker->Start();
}

void CSetWnd::StopUpdateWorkers() {
  // From here on nothing the worker reports is shown.
  m_mailbox->Close();
  // The mailbox is closed even when no worker exists, and the repeated calls from the close paths
  // find m_worker null and stop here.
  if (!m_worker) return;
  // The request in flight is abandoned within a poll slice; the wait is a
  // bound, not an expectation.
  m_worker->Stop(kWorkerStopWait);
  // The worker is destroyed only after Stop has returned or its wait has run out.
  m_worker.reset();
  // If the host already deleted the notifier, the QPointer is null and the delete does nothing.
  delete m_resultsReady.data();
}

// False when there is no worker or once the worker reports Finished.
bool CSetWnd::WorkerRunning() const { return m_worker && !m_worker->Finished(); }

void CSetWnd::TakeUpdateResults() {
  // Each event taken is applied in the order Take returns them.
  for (const UpdateEvent& event : m_mailbox->Take()) Apply(event);
}

void CSetWnd::Apply(const UpdateEvent& event) {
  switch (event.kind) {
    case UpdateEvent::Kind::State:
      SetUpdateStatus(event.number);
      break;
    case UpdateEvent::Kind::Add:
      AddUpdateItem(event.info);
      break;
    case UpdateEvent::Kind::Refresh:
      RefreshUpdateItem(event.info, event.number);
      break;
    case UpdateEvent::Kind::Offer:
      OfferUpdate(event.number);
      break;
  }
}

std::vector<CUpdateInfoListItemUI*> CSetWnd::UpdateItems() const {
  std::vector<CUpdateInfoListItemUI*> items;
  if (!m_updateList) return items;
  for (int i = 0; i < m_updateList->GetCount(); ++i) {
    // Rows that are not update items are skipped, so the indices the worker sends count update
    // items only.
    if (auto* item = dynamic_cast<CUpdateInfoListItemUI*>(m_updateList->GetItemAt(i))) items.push_back(item);
  }
  return items;
}

void CSetWnd::AddUpdateItem(const UpdateInfo& info) {
  if (!m_updateList) return;
  // A unique_ptr deletes the item if BuildFromLayout fails; release hands ownership to the list.
  auto item = std::make_unique<CUpdateInfoListItemUI>();
  if (!item->BuildFromLayout()) return;
  item->SetFixedHeight(kItemHeight);
  item->SetTitle(FromUtf8(info.title));
  item->SetServerVersionText(FromUtf8(info.server_version_text));
  item->SetLocalVersionText(FromUtf8(info.local_version_text));
  item->SetStatus(info.status);
  item->SetUserData(FromUtf8(info.download_path));
  item->SetEnabled(true);
  m_updateList->Add(item.release());
  // m_results grows only together with the list, which keeps the two aligned by index.
  m_results.push_back(info);
}

void CSetWnd::RefreshUpdateItem(const UpdateInfo& info, int index) {
  const auto items = UpdateItems();
  // An index outside the items is ignored; for example, index 2 with two items.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  CUpdateInfoListItemUI* item = items[index];
  item->SetFixedHeight(kItemHeight);
  item->SetTitle(FromUtf8(info.title));
  item->SetLocalVersionText(FromUtf8(info.local_version_text));
  // A product at the current version shows no server version.
  item->SetServerVersionText(info.status == kUpdateStatusCurrent ? CDuiString() : FromUtf8(info.server_version_text));
  item->SetStatus(info.status);
  item->SetUserData(FromUtf8(info.download_path));
  item->SetEnabled(true);
  // Stores the result only for an index that m_results already holds.
  if (index < static_cast<int>(m_results.size())) m_results[index] = info;
}

void CSetWnd::OfferUpdate(int index) {
  const auto items = UpdateItems();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  items[index]->SetEnabled(true);
  // SetChecked's own notification also reaches ShowUpdateButton; the direct call below covers the
  // button either way.
  items[index]->SetChecked(true);  // raises "selectchanged" like a user's tick
  ShowUpdateButton();
}

void CSetWnd::ShowUpdateButton() {
  bool ticked = false;
  // True when at least one item is ticked.
  for (const CUpdateInfoListItemUI* item : UpdateItems()) ticked = ticked || item->IsChecked();
  if (!m_updateButton) return;
  // The button is enabled and shown together; with no tick it is hidden.
  m_updateButton->SetEnabled(ticked);
  m_updateButton->SetVisible(ticked);
}

void CSetWnd::SetUpdateStatus(int state) {
  // Even an unknown state is stored, though it leaves the display unchanged.
  m_updateState = state;
  CControlUI* ring = m_pm.FindControl(kStatusRing);
  CControlUI* image = m_pm.FindControl(kStatusImage);
  CControlUI* text = m_pm.FindControl(kStatusText);
  const char* key = nullptr;
  switch (state) {
    case kUpdateStateChecking: key = "GetUpdateInfoText"; break;
    case kUpdateStateUpdateAvailable: key = "HaveUpdateInfoText"; break;
    case kUpdateStateNoServer: key = "NoUpdateInfoText"; break;
    // State 3, which the header lists as updating.
    case 3: key = "ISUpdateINGText"; break;
    case kUpdateStateUpToDate: break;
    default: return;
  }
  if (ring) ring->SetVisible(state == kUpdateStateChecking);
  if (image) image->SetVisible(state != kUpdateStateChecking);
  // Keyed states show the key as resource text and stop here; only the up-to-date state goes on.
  if (key) {
    if (text) {
      text->SetResourceText(true);
      text->SetText(key);
    }
    return;
  }
  // The day shown is the day a server last answered; this check just wrote it.
  if (!m_services.dataFolder.empty()) {
    // Keeps the previous date when none can be read.
    m_lastChecked = ReadLastCheckedDate(m_services.dataFolder).value_or(m_lastChecked);
  }
  ShowUpToDateLine();
  // The owner gets kUpdateCurrent with wParam 0.
  SendToOwner(kUpdateCurrent, 0);
}

void CSetWnd::ShowUpToDateLine() {
  // Plain text: the language's words followed by the day.
  if (CControlUI* text = m_pm.FindControl(kStatusText)) {
    // Resource lookup is turned off so the combined text is shown as written.
    text->SetResourceText(false);
    text->SetText(LanguageText("UpdateIsLastText") + FromUtf8(m_lastChecked));
  }
}

void CSetWnd::ConfirmUpdate() {
  auto items = UpdateItems();
  std::vector<UpdateListItem> entries;
  for (const CUpdateInfoListItemUI* item : items) entries.push_back(ListEntry(*item));
  // The free function rewrites ENTRIES in place; its status and enabled values are copied back to
  // the items by matching index.
  zodez::ConfirmUpdate(entries);
  for (size_t k = 0; k < items.size(); ++k) {
    items[k]->SetStatus(entries[k].info.status);
    items[k]->SetEnabled(entries[k].enabled);
    // m_results is updated only for the indices it holds.
    if (k < m_results.size()) m_results[k].status = entries[k].info.status;
  }
}

bool CSetWnd::MayClose() const {
  std::vector<UpdateListItem> entries;
  for (const CUpdateInfoListItemUI* item : UpdateItems()) entries.push_back(ListEntry(*item));
  // Decided from a snapshot of the items' status, tick and enabled state.
  return UpdateWindowMayClose(entries);
}

// --------------------------------------------------------- notifications

void CSetWnd::Notify(TNotifyUI& msg) {
  // Other notification types are ignored.
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "click") {
    OnClick(msg);
  } else if (msg.sType == "selectchanged") {
    OnSelectChanged(msg);
  } else if (msg.sType == "itemselect") {
    OnItemSelect(msg);
  }
}

void CSetWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (!sender) return;
  // The close and later buttons both stop the worker and close with IDCANCEL.
  if (sender == m_closeButton || sender == m_laterButton) {
    StopUpdateWorkers();
    Close(IDCANCEL);
  } else if (sender == m_maxButton) {
    // Sent to this window, so OnSysCommand swaps the maximise and restore buttons.
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (sender == m_restoreButton) {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  } else if (Named(sender, "minbtn")) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (Named(sender, "set_in_update_wnd_btn")) {
    if (CControlUI* hint = m_pm.FindControl(kHintLayout)) hint->SetVisible(false);
    ResizeClient(m_pm.Scale(kLargeWidth), m_pm.Scale(kLargeHeight));
  } else if (Named(sender, kUpdateButton)) {
    if (m_updatePages) m_updatePages->SelectItem(1);
  } else if (Named(sender, "update_OK_btn")) {
    ConfirmUpdate();
    if (m_updateButton) m_updateButton->SetEnabled(false);
    if (m_updatePages) m_updatePages->SelectItem(0);
  }
}

void CSetWnd::OnSelectChanged(TNotifyUI& msg) {
  // The item check boxes are matched by name, not by pointer.
  if (Named(msg.pSender, kItemCheck)) {
    ShowUpdateButton();
  } else if (msg.pSender == m_autostartBox && m_autostartBox) {
    // The box already shows the new tick when this notification arrives.
    OnAutostartChanged(m_autostartBox->GetCheck());
  }
}

void CSetWnd::OnItemSelect(TNotifyUI& msg) {
  if (msg.pSender != m_languageList || !m_languageList) return;
  const int index = m_languageList->GetCurSel();
  // With no selection or no owner, nothing is sent and m_languageIndex keeps its value.
  if (index < 0 || !m_owner) return;
  m_languageIndex = index;
  // The owner's answer, kApplyLanguage, is handled in HandleCustomMessage, which rebuilds the
  // texts.
  SendToOwner(kApplyLanguage, static_cast<WPARAM>(index));
}

LRESULT CSetWnd::MessageHandler(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  // Every message is left to the base handling.
  bHandled = false;
  return 0;
}

void CSetWnd::SendToOwner(UINT uMsg, WPARAM wParam) {
  if (!m_owner) return;
  CWindowWnd* owner = nullptr;
  // The first window whose handle equals m_owner is kept.
  CWindowWnd::ForEachWindow([this, &owner](CWindowWnd* window) {
    if (!owner && window->GetHWND() == m_owner) owner = window;
  });
  // Both windows live on the UI thread: the owner handles it at once.
  if (owner) owner->SendMessage(uMsg, wParam, 0);
}

// --------------------------------------------------------------- messages

LRESULT CSetWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  bHandled = false;
  switch (uMsg) {
    case WM_CLOSE:
      // If UpdateWindowMayClose refuses, the close is swallowed.
      if (!MayClose()) {
        bHandled = true;  // a download in progress keeps the window
        return 0;
      }
      // bHandled stays false, so the normal close goes on after the worker has stopped.
      StopUpdateWorkers();
      return 0;
    case WM_DESTROY:
      StopUpdateWorkers();
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam, bHandled);
    case kDpiChanged: {
      // The low word holds the DPI, with no check against kSupportedDpi; for example, 0x00780078
      // gives 120.
      m_dpi = static_cast<int>(wParam & 0xFFFF);
      m_pm.SetDPI(m_dpi);
      // An lParam of 0 leaves the geometry unchanged.
      if (const auto* rect = reinterpret_cast<const RECT*>(lParam)) {
        if (HWND host = GetHWND()) host->setGeometry(rect->left, rect->top, rect->Width(), rect->Height());
      }
      m_pm.NeedLayout();
      return 0;
    }
    case kApplyLanguage:
      // The owner applied a language: rebuild the texts made from it.
      ApplyLanguageFonts();
      // The up-to-date line is plain text, so it is rebuilt here; keyed status texts need no
      // rebuilding.
      if (m_updateState == kUpdateStateUpToDate) ShowUpToDateLine();
      // Only a visible autostart error is rebuilt, by reading the registration again.
      if (m_autostartError && m_autostartError->IsVisible()) ShowAutostart();
      m_pm.Invalidate();
      m_pm.NeedLayout();
      bHandled = true;
      return 0;
    default:
      return 0;
  }
}

LRESULT CSetWnd::OnSysCommand(WPARAM wParam, bool& bHandled) {
  // The low four bits are masked off, so SC_CLOSE with any low bits set still closes.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // The system close of this window closes this window, never the program.
    bHandled = true;
    StopUpdateWorkers();
    Close(IDCANCEL);
    return 0;
  }
  HWND host = GetHWND();
  // The maximised state is recorded before the default handling so that a change can be detected
  // after it.
  const bool wasMaximised = host && host->isMaximized();
  const LRESULT result = DefWindowProc(WM_SYSCOMMAND, wParam, 0);
  bHandled = true;
  host = GetHWND();
  // The maximise and restore buttons are swapped only when the state actually changed.
  if (host && wasMaximised != host->isMaximized()) {
    const bool maximised = host->isMaximized();
    if (m_restoreButton) m_restoreButton->SetVisible(maximised);
    if (m_maxButton) m_maxButton->SetVisible(!maximised);
  }
  return result;
}

// ------------------------------------------------------------------ open

bool SettingsWindowOpen() { return g_openWindow != nullptr; }

// Null when no settings window is running.
CSetWnd* OpenSettingsWindow() { return g_openWindow; }

bool ShowSettingsWindow(HWND owner, int dpi, int languageIndex, std::vector<UpdateTarget> targets,
                        SetWndServices services) {
  // A second call while a window is open returns false and opens nothing.
  if (g_openWindow) return false;
  CSetWnd window(std::move(services));
  // Clears g_openWindow on every return, including a failed Create.
  struct OpenMark {
    explicit OpenMark(CSetWnd* window) { g_openWindow = window; }
    ~OpenMark() { g_openWindow = nullptr; }
  } open(&window);
  // Created at the base size; SetWindowDpi then rescales it.
  if (!window.Create(owner, "SetWnd", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, CSetWnd::kWidth,
                     CSetWnd::kHeight)) {
    return false;
  }
  // DPI, owner, language and targets are all set before ShowModal.
  window.SetWindowDpi(dpi);
  window.SetOwnerAndLanguage(owner, languageIndex);
  window.SetUpdateTargets(std::move(targets));
  window.CenterWindow();
  // Blocks until the window closes.
  window.ShowModal();
  return true;
}

}  // namespace zodez
