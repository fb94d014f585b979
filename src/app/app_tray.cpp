/*
 * Gives the main window its notification-area icon through CTrayIcon. It also watches the session
 * bus for the StatusNotifier watcher service to register, and posts WM_TRAY_APPEARED to the owner
 * each time it does, so the window can show its icon then.
 */
#include "app/app_tray.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "app/app_messages.h"
#include "dui/tray_icon.h"

namespace zodez {
namespace {

class SystemTray : public IAppTray {
 public:
  bool Available() const override { return CTrayIcon::IsAvailable(); }
  void Show(CWindowWnd* owner, const CDuiString& icon, const CDuiString& tip) override {
    m_icon.CreateTrayIcon(owner, icon, tip, WM_TRAY_CALLBACK);
  }
  void Remove() override { m_icon.DeleteTrayIcon(); }
  bool Shown() const override { return m_icon.IsVisible(); }

 private:
  CTrayIcon m_icon;
};

constexpr const char* kTrayHostService = "org.kde.StatusNotifierWatcher";

}  // namespace

std::unique_ptr<IAppTray> MakeSystemTray() {
  return std::make_unique<SystemTray>();
}

struct TrayHostWatch::Impl {
  QDBusServiceWatcher watcher;
};

TrayHostWatch::TrayHostWatch(CWindowWnd* owner) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus m_impl stays null and nothing is watched.
  if (!bus.isConnected()) return;
  m_impl = std::make_unique<Impl>();
  m_impl->watcher.setConnection(bus);
  m_impl->watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
  m_impl->watcher.addWatchedService(kTrayHostService);
  // The watcher is also the lambda's context, so the connection ends with Impl. The raw owner
  // pointer must stay valid for as long as this object lives.
  QObject::connect(&m_impl->watcher, &QDBusServiceWatcher::serviceRegistered, &m_impl->watcher,
                   [owner](const QString&) { owner->PostMessage(WM_TRAY_APPEARED); });
}

TrayHostWatch::~TrayHostWatch() = default;

}  // namespace zodez
