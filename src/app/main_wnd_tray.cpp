#include <QCursor>
#include <QWidget>

#include "app/app_messages.h"
#include "app/main_wnd.h"
#include "dui/menu.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "tray";
constexpr const char* kTrayIconImage = "images/logo.svg";
constexpr const char* kTrayMenuLayout = "menu.xml";
// The menu opens this far above the pointer, clear of a bottom panel.
constexpr int kTrayMenuLift = 50;

}  // namespace

void CMainWnd::CreateTray() {
  if (!m_tray->Available()) {
    LogTrace(kTrace, "no notification area: the close button minimises");
    return;
  }
  m_tray->Show(this, kTrayIconImage, QString::fromUtf8(kProductName.data(), kProductName.size()));
}

// A tray that appeared after start is taken when it is noticed: on the
// tray host's bus registration, or at the latest when the window is closed.
void CMainWnd::PickUpTray() {
  if (!m_tray->Shown()) CreateTray();
  if (m_tray->Shown()) m_trayWatch.reset();
}

void CMainWnd::HideOrMinimize() {
  PickUpTray();
  if (m_tray->Shown()) {
    ShowWindow(false);
  } else {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

void CMainWnd::StartMinimized() {
  QWidget* host = GetHWND();
  if (!host) return;
  // Laid out unseen, so the window initialises (and discovery starts)
  // without being shown.
  m_pm.Layout(SIZE{host->width(), host->height()});
  PickUpTray();
  if (!m_tray->Shown()) host->showMinimized();
}

bool CMainWnd::HiddenToTray() const {
  const QWidget* host = const_cast<CMainWnd*>(this)->GetHWND();
  return host && !host->isVisible();
}

void CMainWnd::ShowFromTray() {
  QWidget* host = GetHWND();
  if (!host) return;
  FitToScreen();
  host->show();
  if (host->isMinimized()) host->showNormal();
  RaiseWindow(host, true);
}

void CMainWnd::OnTrayCallback(LPARAM what) {
  QWidget* host = GetHWND();
  if (!host) return;
  if (what == WM_LBUTTONUP) {
    RefreshNoDevice();
    if (host->isVisible() && !host->isMinimized()) {
      ClosePopup();
      ShowWindow(false);
    } else {
      ShowFromTray();
    }
  } else if (what == WM_RBUTTONUP) {
    PostMessage(WM_OPEN_TRAY_MENU);
  }
}

void CMainWnd::OpenTrayMenu() {
  CloseWindowOf(m_trayMenu);
  const QPoint at = QCursor::pos() - QPoint(0, kTrayMenuLift);
  if (CMenuWnd* menu = CMenuWnd::CreateMenu(this, kTrayMenuLayout, POINT{at.x(), at.y()})) {
    m_trayMenu = menu->GetHWND();
  } else {
    LogTrace(kTrace, "the tray menu could not be built");
  }
}

void CMainWnd::OnMenuCommand(const CDuiString& name) {
  if (name == "exit") {
    Close(IDOK);
  } else if (name == "show") {
    ShowFromTray();
  } else if (name == "hide") {
    HideOrMinimize();
  } else if (IPageNotifications* page = CurrentPage()) {
    page->OnMenuCommand(name);
  }
}

}  // namespace zodez
