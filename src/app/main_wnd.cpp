/*
 * Builds and runs the main window's core: construction, layout creation, first initialisation,
 * routing of control notifications, caption buttons and shutdown. The constructor loads the slot
 * and kind tables and sizes the per-slot vectors. InitWindow runs as the layout is built and finds
 * the named controls, the input hook and the tray. OnWindowInit then runs once, on the first
 * "windowinit": it applies the stored language, builds the device pages through DeviceSelector and
 * only then starts the discovery thread. Notify handles window-level messages itself and hands
 * every other notification to the current device page. OnDestroy and the destructor both stop the
 * threads, and the second stop does nothing.
 */
#include "app/main_wnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/app_messages.h"
#include "app/device_selector.h"
#include "app/main_wnd_events.h"
#include "app/msg_wnd.h"
#include "app/run_tables.h"
#include "app/set_wnd.h"
#include "app/skin_frame.h"
#include "app/sleep_watch.h"
#include "app/sync_lighting_runner.h"
#include "device/discovery.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "macro/device_hook.h"
#include "macro/macro_panel_registration.h"
#include "pages/device_page.h"
#include "pages/device_pages.h"
#include "panels/panel_factory.h"
#include "panels/power_panel.h"
#include "pages/page_message_box.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {
namespace {

// Category under which this file's LogTrace lines appear.
constexpr std::string_view kTrace = "main";

// Treats a null control as not matching any name.
bool Named(const CControlUI* control, const char* name) {
  return control && control->GetName() == QLatin1String(name);
}

// An empty option means the "Language.config" file in the DefaultData folder.
std::filesystem::path LanguageConfigOf(const MainWindowOptions& options) {
  if (!options.languageConfig.empty()) return options.languageConfig;
  return AppPaths::Current().DefaultDataFolder() / "Language.config";
}

SettingsStore SettingsOf(const MainWindowOptions& options) {
  return options.settingsFolder.empty() ? SettingsStore() : SettingsStore(options.settingsFolder);
}


}  // namespace

// Members are initialised in declaration order. m_options is filled before m_tray takes its tray
// out of it, and m_settings exists before m_language keeps a reference to it.
CMainWnd::CMainWnd(MainWindowOptions options)
    : m_options(std::move(options)),
      m_tray(m_options.tray ? std::move(m_options.tray) : MakeSystemTray()),
      m_settings(SettingsOf(m_options)),
      m_language(LanguageConfigOf(m_options), m_settings) {
  RunTables tables = LoadRunTables(m_options.settingsFolder, m_options.bus.get());
  m_slots = std::move(tables.slotList);
  m_kinds = tables.kinds;
  // One presence flag and one version per slot, so a slot index addresses both vectors.
  m_present.assign(m_slots.size(), false);
  m_versions.assign(m_slots.size(), 0);
  // The resolved path is written back, so later reads of the options see a real file.
  if (m_options.languageConfig.empty()) m_options.languageConfig = LanguageConfigOf(m_options);
  if (!m_options.autostart) m_options.autostart = CreateXdgAutostart();
  if (!m_options.quit) m_options.quit = [](int code) { QCoreApplication::exit(code); };
  // Message id built from the product name; StartThreads passes it to the discovery bridge.
  m_activationMessage = RegisterWindowMessage(QString::fromUtf8(kProductName.data(), kProductName.size()));
}

CMainWnd::~CMainWnd() {
  SkinChangedObserver().RemoveReceiver(this);
  // Recordings end (and save) while their pages and the hook still exist.
  EndInputCapture();
  // Clears the page message-box callback, which captures this window, so pages cannot reach it
  // after destruction.
  SetPageMessageBox({});
  // A window destroyed without WM_DESTROY (a test ending early) still stops its threads.
  StopThreads();
  CloseWindowOf(m_trayMenu);
}

// With an available area of 1920x1040 at (0,40), the size stays 1350x810 and the window is placed
// at (285,155). On a 1280x720 area it shrinks to 1280x720 at the area's corner.
HWND CMainWnd::CreateMainWindow() {
  QSize size(kMainWindowWidth, kMainWindowHeight);
  QRect area;
  if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
  // With no screen the area is empty, so the full size is kept and the window goes at the origin.
  if (!area.isEmpty()) size = size.boundedTo(area.size());
  const QPoint at = area.isEmpty() ? QPoint(0, 0)
                                   : area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                             (area.height() - size.height()) / 2);
  const QString title = QString::fromUtf8(kProductName.data(), kProductName.size());
  HWND hwnd = Create(nullptr, title, UI_WNDSTYLE_FRAME, 0, at.x(), at.y(), size.width(), size.height());
  // m_closeButton is looked up in InitWindow; if it is null, the layout is taken as not built.
  if (!hwnd || !m_closeButton) {
    LogTrace(kTrace, "the main layout could not be built");
    return nullptr;
  }
  return hwnd;
}

void CMainWnd::ShowMainWindow() {
  ShowWindow(true, false);
  RaiseWindow(GetHWND(), true);
}

// Any FindControl result may be null, and every user of these members checks for that. The icon
// and the system event mapper are set up only when a host widget exists.
void CMainWnd::InitWindow() {
  LogTrace(kTrace, "InitWindow");
  SkinChangedObserver().AddReceiver(this);
  m_closeButton = m_pm.FindControl("closebtn");
  m_maxButton = m_pm.FindControl("maxbtn");
  m_restoreButton = m_pm.FindControl("restorebtn");
  m_minButton = m_pm.FindControl("minbtn");
  m_skinButton = m_pm.FindControl("skinbtn");
  m_setButton = m_pm.FindControl("setbtn");
  m_lightStatus = m_pm.FindControl("control_light_status");
  m_settingProgress = m_pm.FindControl("setting_progress");
  m_noDevice = m_pm.FindControl("No_device_Link");
  m_status = m_pm.FindControl("main_status");
  if (QWidget* host = GetHWND()) {
    host->setWindowIcon(QIcon(CPaintManagerUI::ResolvePath("images/logo.svg")));
    m_events = std::make_unique<SystemEventMapper>(*this, host);
  }
  // The hook exists before the pages do; CreateDevicePages later hands it to each page.
  CreateInputHook();
  CreateTray();
  // The device pages ask and tell the user through boxes this window owns.
  SetPageMessageBox([this](const CDuiString& text, bool textIsKey, PageMessageButtons buttons) {
    return ShowMessageBox(GetHWND(), CDuiString(), text, m_pm.GetDPI(), textIsKey,
                          buttons == PageMessageButtons::kOkCancel ? MessageButtons::OkCancel : MessageButtons::Ok);
  });
}

// The m_initialized guard, set only at the end, makes any later "windowinit" do nothing.
void CMainWnd::OnWindowInit() {
  if (m_initialized) return;
  LogTrace(kTrace, "windowinit");
  // m_current is still -1 here and ReadLanguageIndex never returns a negative value, so the first
  // call applies a language unless its index is missing or its file fails to load.
  m_language.ApplyLanguage(m_language.ReadLanguageIndex(), &m_pm);
  m_pm.Invalidate();
  CreateDevicePages();
  RefreshNoDevice();
  UpdateMaxRestoreButtons();
  if (m_options.systemEvents) {
    m_sleepWatch = std::make_unique<SleepWatch>(this);
    // The tray host is watched only when no tray icon could be shown at startup.
    if (!m_tray->Shown()) m_trayWatch = std::make_unique<TrayHostWatch>(this);
  }
  // Discovery starts only after the selector and its pages exist.
  StartThreads();
  m_initialized = true;
}

// The window serves both as the control factory and as the window of the selector. Pages built
// before a failed layout are still copied and given the hook.
void CMainWnd::CreateDevicePages() {
  m_selector = std::make_unique<DeviceSelector>(m_pm, *this, *this,
                                                DeviceSelector::Hooks{[this] { LeavingSelectedDevice(); }});
  if (!m_selector->CreatePages(m_slots, m_kinds, PageLayoutTable())) LogTrace(kTrace, "the device pages could not be built");
  m_pages.assign(m_selector->Pages().begin(), m_selector->Pages().end());
  for (IPageNotifications* page : m_pages) page->SetInputHook(m_hook.get());
}

// The selected device went: what was open for it is closed, message boxes
// included (their answer would go to a device that is not there).
void CMainWnd::LeavingSelectedDevice() {
  EndInputCapture();
  ClosePopup();
  CWindowWnd::ForEachWindow([](CWindowWnd* window) {
    // Only message boxes are cancelled here; other windows stay open.
    if (dynamic_cast<CMsgWnd*>(window)) window->Close(IDCANCEL);
  });
}

IPageNotifications* CMainWnd::CurrentPage() const {
  return m_selector ? m_selector->CurrentPage() : nullptr;
}

// The factories are tried in order and the first non-null result wins, so a class name known to
// the page factory never reaches the panel factories.
CControlUI* CMainWnd::CreateControl(const CDuiString& className) {
  if (CControlUI* control = CreatePageControl(className)) return control;
  if (CControlUI* tree = CreatePanelTree(className, this, &m_pm)) return tree;
  if (CControlUI* tree = CreateMacroPanelTree(className, this, &m_pm)) return tree;
  return CreatePanelControl(className);
}

// Does nothing when discovery is disabled or already running. The bridge carries the activation
// message and kActivationFirstScan for the thread's messages.
void CMainWnd::StartThreads() {
  if (!m_options.discovery || m_discovery) return;
  m_bridge = std::make_unique<DiscoveryBridge>(*this, m_activationMessage, kActivationFirstScan);
  m_discovery = std::make_unique<Discovery>(m_slots, *m_bridge);
  // A failed start is only logged; m_discovery stays set, so StopThreads still calls Stop on it.
  if (!m_discovery->Start()) LogTrace(kTrace, "the discovery thread could not start");
}

void CMainWnd::StopThreads() {
  if (!m_discovery) return;
  // The discovery thread may be waiting in a send to this thread right now:
  // answer it, and any later one, before waiting for the thread.
  m_closing = true;
  RefuseCrossThreadSends();
  if (!m_discovery->Stop()) LogTrace(kTrace, "所有对象处于非激发状态，超时");
  // The discovery object is released before the bridge, which it was constructed with.
  m_discovery.reset();
  m_bridge.reset();
}

// The window is hidden first. Discovery stops before capture ends and the hook is released, so no
// slot message arrives during teardown. The base destroy runs before quit(0) ends the loop.
LRESULT CMainWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  LogTrace(kTrace, "退出测试");
  if (QWidget* host = GetHWND()) host->hide();
  StopSynchronisedLighting();
  StopThreads();
  EndInputCapture();
  m_hook.reset();
  ClosePopup();
  CloseWindowOf(m_trayMenu);
  m_trayWatch.reset();
  m_sleepWatch.reset();
  m_events.reset();
  m_tray->Remove();
  WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
  m_options.quit(0);
  bHandled = true;
  return 0;
}

// Timer notifications are not logged. A "click" returns right after OnClick. A "selectchanged"
// that is not from a selector entry falls through to the current page, while "windowinit" and
// "windowsize" never reach it.
void CMainWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != "timer" && LogEnabled()) {
    LogTrace(kTrace, (msg.sType + " " + (msg.pSender ? QString(msg.pSender->GetName()) : QString())).toStdString());
  }
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "click") {
    OnClick(msg);
    return;
  } else if (msg.sType == "windowsize") {
    UpdateMaxRestoreButtons();
  } else if (msg.sType == "selectchanged" && m_selector && m_selector->OnEntryClicked(msg.pSender)) {
    RefreshNoDevice();
  } else if (IPageNotifications* page = CurrentPage()) {
    page->OnPageNotify(msg);
  }
}

// Closing the window or confirming the no-device notice hides to the tray or minimises; neither
// destroys the window. Clicks on controls not named here go to the current device page.
void CMainWnd::OnClick(TNotifyUI& msg) {
  const CControlUI* sender = msg.pSender;
  if (Named(sender, "closebtn")) {
    ClosePopup();
    HideOrMinimize();
  } else if (Named(sender, "nodevice_ok_btn")) {
    HideOrMinimize();
  } else if (Named(sender, "minbtn")) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (Named(sender, "maxbtn")) {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    UpdateMaxRestoreButtons();
  } else if (Named(sender, "restorebtn")) {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    UpdateMaxRestoreButtons();
  } else if (Named(sender, "skinbtn")) {
    OpenSkinWindow();
  } else if (Named(sender, "setbtn")) {
    OpenSettings();
  } else if (Named(sender, "control_light_status")) {
    ToggleLightingControl();
  } else if (Named(sender, "deng_same_mode")) {
    StartSynchronisedLighting();
  } else if (IPageNotifications* page = CurrentPage()) {
    page->OnPageNotify(msg);
  }
}

void CMainWnd::ToggleLightingControl() {
  SetLightingControl(!m_lightingControl);
}

// The status control shows a text key, and the setting is pushed to every page, not just the
// current one.
void CMainWnd::SetLightingControl(bool controlling) {
  m_lightingControl = controlling;
  if (m_lightStatus) m_lightStatus->SetText(controlling ? "light_control_on" : "light_control_off");
  for (IPageNotifications* page : m_pages) page->SetLightingControl(controlling);
}

void CMainWnd::OpenSkinWindow() {
  ClosePopup();
  // The skin frame is tracked in m_popup so ClosePopup can close it later.
  if (CSkinFrame* frame = CSkinFrame::Open(GetHWND(), m_skinButton)) m_popup = frame->GetHWND();
}

void CMainWnd::Receive(const SkinChangedParam& param) {
  if (CControlUI* root = m_pm.GetRoot()) ApplySkinChange(*root, param);
}

// A QPointer becomes null once its widget is destroyed, so a window that is already gone is
// skipped. Windows are matched by their host widget.
void CMainWnd::CloseWindowOf(const QPointer<QWidget>& host) {
  if (!host) return;
  CWindowWnd::ForEachWindow([&host](CWindowWnd* window) {
    if (window->GetHWND() == host.data()) window->Close(IDCANCEL);
  });
}

void CMainWnd::ClosePopup() {
  // The settings window is closed through its own lookup, then whatever m_popup still holds.
  if (CSetWnd* settings = OpenSettingsWindow()) settings->Close(IDCANCEL);
  CloseWindowOf(m_popup);
  m_popup = nullptr;
}

// Keeps the window inside the screen's available area after a display
// change; a window that fits stays where it is.
void CMainWnd::FitToScreen() {
  // Maximised windows are left alone. On a 1280x720 area a 1350x810 window is resized to 1280x720,
  // then centred only if its frame still lies outside the area.
  QWidget* host = GetHWND();
  if (!host || host->isMaximized()) return;
  QScreen* screen = host->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = QSize(kMainWindowWidth, kMainWindowHeight).boundedTo(area.size());
  if (host->size() != size) host->resize(size);
  if (!area.contains(host->frameGeometry())) CenterWindow();
}

// Only command-role slots count: one present command slot and one present notification slot give
// 1.
int CMainWnd::DevicesPresent() const {
  int count = 0;
  for (size_t i = 0; i < m_slots.size() && i < m_present.size(); ++i) {
    if (m_present[i] && m_slots[i].role == kRoleCommand) ++count;
  }
  return count;
}

bool CMainWnd::AnyDevicePresent() const {
  return DevicesPresent() > 0;
}

// Once the selector exists it owns "No_device_Link"; before that, the window's own lookup is used.
// A selector problem text takes priority over the "main_connected" count, and no devices gives an
// empty status.
void CMainWnd::RefreshNoDevice() {
  const int count = DevicesPresent();
  if (m_selector) {
    m_selector->RefreshNoDevice();
  } else if (m_noDevice) {
    m_noDevice->SetVisible(count == 0);
  }
  if (!m_status) return;
  if (m_selector && !m_selector->LastProblem().isEmpty()) {
    m_status->SetText(m_selector->LastProblem());
  } else {
    m_status->SetText(count == 0 ? QString() : CResourceManager::GetInstance().GetText("main_connected").arg(count));
  }
}

// A minimised or hidden window is shown normally before it is raised.
void CMainWnd::BringToFront(bool activate) {
  QWidget* host = GetHWND();
  if (!host) return;
  if (host->isMinimized() || !host->isVisible()) host->showNormal();
  RaiseWindow(host, activate);
}

// Stacking and focus need a window system; the offscreen one has neither
// and would only complain.
void CMainWnd::RaiseWindow(QWidget* host, bool activate) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  host->raise();
  if (activate) host->activateWindow();
}

// Exactly one of the maximise and restore buttons is visible, chosen by the host's current state.
void CMainWnd::UpdateMaxRestoreButtons() {
  QWidget* host = GetHWND();
  if (!host || !m_maxButton || !m_restoreButton) return;
  const bool maximized = host->isMaximized();
  m_maxButton->SetVisible(!maximized);
  m_restoreButton->SetVisible(maximized);
}

// The hover state goes to every page, not just the current one.
void CMainWnd::SetHover(bool hover) {
  m_hover = hover;
  for (IPageNotifications* page : m_pages) page->SetWindowHover(hover);
}

}  // namespace zodez
