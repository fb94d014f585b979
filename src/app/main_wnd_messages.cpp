#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "app/app_messages.h"
#include "app/device_selector.h"
#include "app/main_wnd.h"
#include "app/main_wnd_events.h"
#include "app/msg_wnd.h"
#include "dui/menu.h"
#include "macro/device_hook.h"
#include "macro/macro_panel_registration.h"
#include "macro/window_input_filter.h"
#include "pages/page_messages.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "main";

}  // namespace

// ------------------------------------------------------------ message table

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  bHandled = false;
  if (uMsg == m_activationMessage) {
    bHandled = true;
    OnActivationMessage(wParam);
    return 0;
  }
  switch (uMsg) {
    case WM_ACTIVATE:
      m_active = wParam != 0;
      SetHover(m_active);
      return 0;
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      LogTrace(kTrace, uMsg == WM_MOUSELEAVE ? "鼠标移出" : "鼠标移入");
      if (!m_active) SetHover(uMsg == WM_MOUSEHOVER);
      return 0;
    case WM_SIZE:
      UpdateMaxRestoreButtons();
      if (GetHWND() && GetHWND()->isMinimized()) EndInputCapture();
      return 0;
    // Captured input is handed out even while asleep, so the queue never
    // waits for a wake that was already sent.
    case WM_HOOK_EVENTS:
      bHandled = true;
      DeliverHookEvents();
      return 0;
    case WM_END_INPUT_CAPTURE:
      bHandled = true;
      EndInputCapture();
      return 0;
    case WM_POWERBROADCAST:
      bHandled = true;
      OnPowerBroadcast(wParam);
      return 0;
    // Device arrivals and removals are handled even while the system
    // sleeps: a device unplugged meanwhile must not stay open on a dead node.
    case WM_SLOT_ARRIVED:
    case WM_SLOT_REMOVED:
      bHandled = true;
      if (uMsg == WM_SLOT_ARRIVED) {
        OnSlotArrived(static_cast<int>(wParam));
      } else {
        OnSlotRemoved(static_cast<int>(wParam));
      }
      ClosePopup();
      return 0;
    default:
      break;
  }
  LRESULT result = 0;
  if (!m_messagesEnabled) return 0;  // asleep: the rest waits for the resume
  bHandled = HandleGatedMessage(uMsg, wParam, lParam, result);
  return result;
}

bool CMainWnd::HandleGatedMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (uMsg) {
    case WM_DISPLAYCHANGE:
      LogTrace(kTrace, "显示器分辨率发生变化");
      FitToScreen();
      return true;
    case WM_DPICHANGED:
      // Qt scales the window for the new DPI; the layout and its images
      // are redone at the new resolution.
      LogTrace(kTrace, "界面 DPI 发生变化");
      m_pm.ClearImageCache();
      m_pm.NeedLayout();
      m_pm.Invalidate();
      FitToScreen();
      return true;
    case WM_TRAY_CALLBACK:
      OnTrayCallback(lParam);
      return true;
    case WM_OPEN_TRAY_MENU:
      OpenTrayMenu();
      return true;
    case WM_TRAY_APPEARED:
      PickUpTray();
      return true;
    case WM_MENUCLICK:
      if (const auto* command = reinterpret_cast<const MenuCmd*>(wParam)) OnMenuCommand(command->szName);
      return true;
    case WM_INPUT_HOOK:
      OnInputHookRequest(wParam != 0);
      return true;
    case WM_SHOW_SETTING_PROGRESS:
      if (m_settingProgress) m_settingProgress->SetVisible(true);
      return true;
    case WM_APPLY_LANGUAGE:
      if (m_language.ApplyLanguage(static_cast<int>(wParam), &m_pm)) {
        RefreshNoDevice();
        m_pm.NeedLayout();
        m_pm.Invalidate();
        OnLanguageApplied();
      }
      return true;
    case WM_OPEN_SETTINGS:
      OpenSettings();
      return true;
    case WM_UPDATE_CURRENT:
      if (auto* button = dynamic_cast<CButtonUI*>(m_setButton)) button->SetAttribute("foreimage", "");
      return true;
    default:
      return HandlePageMessage(uMsg, wParam, lParam);
  }
}

// What the device pages' listeners posted.
bool CMainWnd::HandlePageMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg != WM_PAGE_DEVICE_CHANGED && uMsg != WM_PAGE_KEY_EVENT) return false;
  if (!m_selector) return true;
  const int page = static_cast<int>(wParam);
  if (uMsg == WM_PAGE_DEVICE_CHANGED) {
    LogTrace(kTrace, "接收到自动添加设备的同步信息要求");
    m_selector->DeviceChanged(page);
  } else {
    m_selector->DeviceKeyEvent(page, static_cast<int>(lParam & 0xFF), static_cast<int>((lParam >> 8) & 0xFF));
  }
  return true;
}

void CMainWnd::OnPowerBroadcast(WPARAM event) {
  if (event == PBT_APMSUSPEND) {
    LogTrace(kTrace, "suspend");
    m_messagesEnabled = false;
    for (IPageNotifications* page : m_pages) page->SetLightingControl(false);
  } else if (event == PBT_APMRESUMEAUTOMATIC) {
    LogTrace(kTrace, "resume");
    m_messagesEnabled = true;
    for (IPageNotifications* page : m_pages) page->SetLightingControl(m_lightingControl);
  }
}

void CMainWnd::OnSlotArrived(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
  m_present[static_cast<size_t>(slot)] = true;
  m_versions[static_cast<size_t>(slot)] = m_slots[static_cast<size_t>(slot)].versionNumber;
  if (LogEnabled()) {
    const std::wstring& path = m_slots[static_cast<size_t>(slot)].path;
    LogTrace(kTrace, "slot " + std::to_string(slot) + " arrived: " + QString::fromStdWString(path).toStdString());
  }
  if (m_selector) m_selector->SlotArrived(m_slots, slot);
  RefreshNoDevice();
  BringToFront(true);
}

void CMainWnd::OnSlotRemoved(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
  m_present[static_cast<size_t>(slot)] = false;
  m_versions[static_cast<size_t>(slot)] = 0;
  if (LogEnabled()) LogTrace(kTrace, "slot " + std::to_string(slot) + " removed");
  EndInputCapture();
  if (m_selector) m_selector->SlotRemoved(m_slots, slot);
  RefreshNoDevice();
}

void CMainWnd::OnActivationMessage(WPARAM wParam) {
  if (m_selector) m_selector->RetryFailedOpens(m_slots);
  RefreshNoDevice();
  if (wParam != kActivationFirstScan) {
    BringToFront(true);
    return;
  }
  if (m_firstScanDone) return;
  m_firstScanDone = true;
  OnFirstScanHandled();
}

// The window counts as settled once what the first scan changed is laid
// out; the call is queued behind the repaint that change asked for.
void CMainWnd::OnFirstScanHandled() {
  QWidget* host = GetHWND();
  if (!host || !m_onSettled) return;
  QMetaObject::invokeMethod(
      host,
      [this] {
        m_pm.Layout(m_pm.GetLayoutSize());
        if (m_onSettled) m_onSettled();
      },
      Qt::QueuedConnection);
}

void CMainWnd::ActivateFromOutside(const std::string& token) {
  QWidget* host = GetHWND();
  if (!host) return;
  LogTrace(kTrace, "activated by another instance");
  // On Wayland the compositor lets a window take the focus only with the
  // token the starting instance was given.
  if (!token.empty() && QGuiApplication::platformName().startsWith("wayland")) {
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
  }
  RefreshNoDevice();
  host->show();
  if (host->isMinimized()) host->showNormal();
  RaiseWindow(host, true);
}

// ---------------------------------------------------------- input capture

void CMainWnd::CreateInputHook() {
  std::unique_ptr<IInputCapture> desktop =
      m_options.inputCapture ? std::move(m_options.inputCapture) : CreateX11InputCapture();
  // Where the desktop's input is out of reach, the keys typed into this window.
  std::unique_ptr<IInputCapture> capture = CaptureWithWindowFallback(std::move(desktop), GetHWND());
  // The capture thread only posts; the queue is taken on this thread.
  m_hook = std::make_unique<CDeviceHook>(std::move(capture), [this] { PostMessage(WM_HOOK_EVENTS); });
  m_hook->SetStateChanged([this](int mode) { OnCaptureModeChanged(mode); });
  SetMacroMessageBox([this](const CDuiString& text, bool textIsKey, bool ask) {
    return ShowMessageBox(GetHWND(), {}, text, m_pm.GetDPI(), textIsKey,
                          ask ? MessageButtons::OkCancel : MessageButtons::Ok) == 1;
  });
}

// The key field asks for the capture while it has the focus. A recording
// keeps its capture until it stops, whatever the field does.
void CMainWnd::OnInputHookRequest(bool start) {
  if (!m_hook || IsRecordingMode(m_hook->CaptureMode())) return;
  LogTrace(kTrace, start ? "input hook: start" : "input hook: stop");
  if (start) {
    m_hook->InstallHooks(capture_mode::kSingleKey, true, true);
  } else {
    m_hook->RemoveHooks();
  }
}

void CMainWnd::DeliverHookEvents() {
  if (!m_hook) return;
  for (const HookEvent& event : m_hook->TakeEvents()) {
    // The current page may change while an event is handled.
    if (IPageNotifications* page = CurrentPage()) page->OnHookEvent(event);
  }
}

// Hidden, minimised or the device gone: recordings stop (and save), the
// key field's capture ends.
void CMainWnd::EndInputCapture() {
  if (!m_hook || m_hook->CaptureMode() == capture_mode::kOff) return;
  for (IPageNotifications* page : m_pages) page->EndInputCapture();
  m_hook->RemoveHooks();
}

// While recording, the user cannot switch devices.
void CMainWnd::OnCaptureModeChanged(int mode) {
  if (CControlUI* selector = m_pm.FindControl("device_select_layout")) selector->SetEnabled(!IsRecordingMode(mode));
}

// ------------------------------------------------------- system events

SystemEventMapper::SystemEventMapper(CWindowWnd& window, QWidget* host) : m_window(window), m_host(host) {
  host->installEventFilter(this);
  WatchScreen(host->screen());
}

// The native window exists once the widget is first shown.
void SystemEventMapper::WatchWindow() {
  QWindow* handle = m_host ? m_host->windowHandle() : nullptr;
  if (!handle || m_windowWatched) return;
  m_windowWatched = true;
  QObject::connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
    WatchScreen(screen);
    m_window.PostMessage(WM_DISPLAYCHANGE);
  });
}

SystemEventMapper::~SystemEventMapper() {
  for (const auto& connection : m_screenConnections) QObject::disconnect(connection);
  if (m_host) m_host->removeEventFilter(this);
}

void SystemEventMapper::WatchScreen(QScreen* screen) {
  for (const auto& connection : m_screenConnections) QObject::disconnect(connection);
  m_screenConnections.clear();
  if (!screen) return;
  m_screenConnections.push_back(QObject::connect(screen, &QScreen::availableGeometryChanged, this,
                                                 [this] { m_window.PostMessage(WM_DISPLAYCHANGE); }));
  m_screenConnections.push_back(QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                                                 [this] { m_window.PostMessage(WM_DPICHANGED); }));
}

bool SystemEventMapper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_host) {
    switch (event->type()) {
      case QEvent::WindowActivate:
        m_window.SendMessage(WM_ACTIVATE, 1);
        break;
      case QEvent::WindowDeactivate:
        m_window.SendMessage(WM_ACTIVATE, 0);
        break;
      case QEvent::Enter:
        m_window.SendMessage(WM_MOUSEHOVER);
        break;
      case QEvent::Leave:
        m_window.SendMessage(WM_MOUSELEAVE);
        break;
      case QEvent::Show:
        WatchWindow();
        break;
      case QEvent::Paint:
        // Start-up benchmarks wait for this line.
        if (!m_painted) {
          m_painted = true;
          LogTrace("main", "first frame painted");
        }
        break;
      case QEvent::WindowStateChange:
        m_window.SendMessage(WM_SIZE);
        break;
      case QEvent::Hide:
        m_window.SendMessage(WM_END_INPUT_CAPTURE);
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------ discovery

void DiscoveryBridge::SlotArrived(int slot) {
  m_window.SendMessage(WM_SLOT_ARRIVED, static_cast<WPARAM>(slot));
}

void DiscoveryBridge::SlotRemoved(int slot) {
  m_window.SendMessage(WM_SLOT_REMOVED, static_cast<WPARAM>(slot));
}

void DiscoveryBridge::FirstScanDone() {
  m_window.PostMessage(m_firstScanMessage, m_firstScanParam);
}

}  // namespace zodez
