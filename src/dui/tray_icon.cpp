/*
 * Wraps a Qt system tray icon and turns its activations into messages posted to an owner window.
 * CreateTrayIcon replaces any earlier icon and maps Qt's activation reasons to mouse message
 * numbers carried in lParam. It shows the icon only where a tray exists. DeleteTrayIcon, which the
 * destructor also runs, hides the icon and frees it.
 */
#include "dui/tray_icon.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include "dui/paint_manager.h"

namespace zodez {

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
  DeleteTrayIcon();
}

bool CTrayIcon::IsAvailable() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::CreateTrayIcon(CWindowWnd* owner, const CDuiString& icon, const CDuiString& tip, UINT message) {
  // A second call replaces the earlier icon rather than adding another one.
  DeleteTrayIcon();
  m_icon = std::make_unique<QSystemTrayIcon>(QIcon(CPaintManagerUI::ResolvePath(icon)));
  m_icon->setToolTip(tip);
  // The icon is the connection's context object, so Qt drops the lambda once the icon is reset.
  QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                   [owner, message](QSystemTrayIcon::ActivationReason reason) {
                     LPARAM what = 0;
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         what = WM_LBUTTONUP;
                         break;
                       case QSystemTrayIcon::Context:
                         what = WM_RBUTTONUP;
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         what = WM_LBUTTONDBLCLK;
                         break;
                       // Any other activation reason posts nothing.
                       default:
                         return;
                     }
                     if (owner) owner->PostMessage(message, 0, what);
                   });
  // Without a tray the icon object still exists, so SetTooltipText still applies, but IsVisible
  // stays false.
  if (IsAvailable()) m_icon->show();
}

void CTrayIcon::DeleteTrayIcon() {
  if (!m_icon) return;
  m_icon->hide();
  m_icon.reset();
}

void CTrayIcon::SetTooltipText(const CDuiString& tip) {
  if (m_icon) m_icon->setToolTip(tip);
}

bool CTrayIcon::IsVisible() const {
  return m_icon && m_icon->isVisible();
}

}  // namespace zodez
