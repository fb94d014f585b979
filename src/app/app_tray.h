#pragma once
// The main window's notification-area icon behind a small interface, so
// tests can stand in a tray that is there or not. The system one is the UI
// layer's CTrayIcon. Clicks reach the owner as WM_TRAY_CALLBACK.

#include <memory>

#include "dui/window.h"

namespace zodez {

class IAppTray {
 public:
  virtual ~IAppTray() = default;
  // Whether the desktop shows tray icons now (it may start doing so later).
  virtual bool Available() const = 0;
  virtual void Show(CWindowWnd* owner, const CDuiString& icon, const CDuiString& tip) = 0;
  virtual void Remove() = 0;
  virtual bool Shown() const = 0;
};

std::unique_ptr<IAppTray> MakeSystemTray();

// Watches the session bus for a tray host (a StatusNotifier watcher) that
// starts after the program and posts WM_TRAY_APPEARED to OWNER when one
// does. Nothing runs between such events; without a session bus it does
// nothing.
class TrayHostWatch {
 public:
  explicit TrayHostWatch(CWindowWnd* owner);
  ~TrayHostWatch();
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zodez
