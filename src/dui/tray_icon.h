#pragma once
// CTrayIcon: the notification-area icon. Clicks reach the owner window as
// a posted message (lParam WM_LBUTTONUP for a click, WM_RBUTTONUP for the
// context click, WM_LBUTTONDBLCLK for a double-click). Where the desktop
// has no notification area the icon is simply not shown (IsAvailable says
// so), and the program keeps its window reachable instead.

#include <memory>

#include "dui/window.h"

class QSystemTrayIcon;

namespace zodez {

class CTrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  static bool IsAvailable();
  // ICON is an image file (skin-relative or absolute); MESSAGE the owner's
  // callback message number.
  void CreateTrayIcon(CWindowWnd* owner, const CDuiString& icon, const CDuiString& tip, UINT message = WM_USER + 1);
  void DeleteTrayIcon();
  void SetTooltipText(const CDuiString& tip);
  bool IsVisible() const;

 private:
  std::unique_ptr<QSystemTrayIcon> m_icon;
};

}  // namespace zodez
