/*
 * Connects a slot to logind's PrepareForSleep signal on the system bus and turns each emission
 * into a WM_POWERBROADCAST message posted to the owner. m_impl is set only when the bus is
 * connected and the subscription succeeds, so Watching tells whether any notification can arrive.
 */
#include "app/sleep_watch.h"

#include <QDBusConnection>
#include <QObject>

#include "app/app_messages.h"

namespace zodez {

// The receiver of the bus signal: the bus delivers signals to slots only.
class SleepSignalReceiver : public QObject {
  Q_OBJECT

 public:
  explicit SleepSignalReceiver(CWindowWnd* owner) : m_owner(owner) {}

 public Q_SLOTS:
  void PrepareForSleep(bool sleeping) {
    // true maps to suspend and false to resume; posting queues the message for the owner instead
    // of handling it inside the bus callback.
    m_owner->PostMessage(WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC, 0);
  }

 private:
  CWindowWnd* m_owner;
};

struct SleepWatch::Impl {
  explicit Impl(CWindowWnd* owner) : receiver(owner) {}
  SleepSignalReceiver receiver;
};

SleepWatch::SleepWatch(CWindowWnd* owner) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  auto impl = std::make_unique<Impl>(owner);
  if (!bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                   "PrepareForSleep", &impl->receiver, SLOT(PrepareForSleep(bool)))) {
    return;
  }
  m_impl = std::move(impl);
}

SleepWatch::~SleepWatch() = default;

}  // namespace zodez

#include "sleep_watch.moc"
