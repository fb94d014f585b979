/*
 * Implements windows on Qt. Each CWindowWnd owns a frameless host widget and routes Windows-style
 * messages through Dispatch, HandleMessage and DefWindowProc. A shared WindowPort outlives the
 * window, so other threads can post to it or wait for a synchronous answer, which comes from the
 * UI thread, a refusal or the window closing. Closing posts WM_CLOSE; its default handling
 * destroys the window, ends any modal loop with the close code and finally calls OnFinalMessage.
 * WindowImplBase builds its controls from a skin file, handles the caption buttons and offers hook
 * methods that subclasses override.
 */
#include "dui/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "dui/container.h"
#include "dui/dui_log.h"
#include "dui/host_widget.h"

namespace zodez {

// What other threads hold to reach a window: it outlives the window, and
// tells them (under its lock) whether the window still exists.
struct WindowPort {
  struct PendingSend {
    // Set under the port's mutex by whichever comes first: the answer, a refusal or Close; result
    // stays 0 unless an answer arrives.
    bool done = false;
    LRESULT result = 0;
  };

  std::mutex mutex;
  std::condition_variable answered;
  QObject* receiver = nullptr;  // the host widget; null once destroyed
  CWindowWnd* window = nullptr;
  // Only RefuseSends sets this, and nothing here clears it.
  bool refusingSends = false;   // cross-thread sends answer 0 at once
  // Sends still waiting for an answer; every path that sets done also removes them from this list.
  std::vector<std::shared_ptr<PendingSend>> pending;

  // Runs on the UI thread: delivers unless the window has gone meanwhile.
  static void Deliver(const std::shared_ptr<WindowPort>& port, UINT uMsg, WPARAM wParam, LPARAM lParam,
                      const std::shared_ptr<PendingSend>& send) {
    CWindowWnd* window = nullptr;
    {
      // The lock is held only to read the window, then released before dispatch, so the handler
      // may itself post or send through this same non-recursive mutex.
      std::lock_guard lock(port->mutex);
      // A send answered already (refused) is not handled late.
      if (send && send->done) return;
      window = port->window;
    }
    // After Close the window pointer is null, so a late delivery does nothing and answers 0.
    const LRESULT result = window ? window->Dispatch(uMsg, wParam, lParam) : 0;
    if (send) port->Complete(send, result);
  }

  void Complete(const std::shared_ptr<PendingSend>& send, LRESULT result) {
    {
      std::lock_guard lock(mutex);
      send->done = true;
      send->result = result;
      // Removing the send means a later RefuseSends or Close will not touch it again.
      pending.erase(std::remove(pending.begin(), pending.end(), send), pending.end());
    }
    // Waking all waiters is needed because several threads may be blocked on the same condition
    // variable for different sends.
    answered.notify_all();
  }

  // Waiting and later cross-thread senders get 0 at once; posts still arrive.
  void RefuseSends() {
    {
      std::lock_guard lock(mutex);
      refusingSends = true;
      // Refused sends are marked done without a result, so their waiters return the default 0.
      for (const auto& send : pending) send->done = true;
      pending.clear();
    }
    answered.notify_all();
  }

  // The window is going: nothing more is delivered and waiting senders get 0.
  void Close() {
    {
      std::lock_guard lock(mutex);
      // A null receiver makes later posts return false and later cross-thread sends return 0.
      receiver = nullptr;
      window = nullptr;
      for (const auto& send : pending) send->done = true;
      pending.clear();
    }
    answered.notify_all();
  }
};

namespace {

std::vector<CWindowWnd*>& Windows() {
  // Holds each constructed window until its destructor removes it; no lock guards it.
  static std::vector<CWindowWnd*> windows;
  return windows;
}

}  // namespace

UINT RegisterWindowMessage(const CDuiString& name) {
  static QMutex mutex;
  static QHash<QString, UINT> numbers;
  QMutexLocker lock(&mutex);
  const auto it = numbers.constFind(name);
  if (it != numbers.constEnd()) return *it;
  // Numbers are handed out from 0xC000 upward in order of first registration: the first name gets
  // 0xC000 and the second 0xC001, and a repeated name gets its stored number.
  const UINT number = 0xC000 + static_cast<UINT>(numbers.size());
  numbers.insert(name, number);
  return number;
}

// ---------------------------------------------------------------- window

CWindowWnd::CWindowWnd() {
  Windows().push_back(this);
}

CWindowWnd::~CWindowWnd() {
  auto& all = Windows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // Releasing the host closes the port, so queued messages no longer reach this object.
  ReleaseHost();
}

HWND CWindowWnd::GetHWND() const {
  return m_host.data();
}

bool CWindowWnd::IsWindow() const {
  return m_host != nullptr && !m_destroying;
}

void CWindowWnd::ForEachWindow(const std::function<void(CWindowWnd*)>& visit) {
  // The loop walks a copy and re-checks membership before each visit, so a visit that destroys
  // windows neither breaks the loop nor reaches a deleted window.
  const std::vector<CWindowWnd*> all = Windows();
  for (CWindowWnd* window : all) {
    if (std::find(Windows().begin(), Windows().end(), window) != Windows().end()) visit(window);
  }
}

HWND CWindowWnd::Create(HWND parent, const CDuiString& name, DWORD style, DWORD /*exStyle*/, int x, int y, int cx,
                        int cy) {
  // Calling Create again returns the existing host and changes nothing.
  if (m_host) return m_host.data();
  // A window whose subclass supplies a manager uses it; otherwise the window creates and owns one.
  CPaintManagerUI* manager = GetHostedManager();
  if (!manager) {
    m_ownManager = std::make_unique<CPaintManagerUI>();
    manager = m_ownManager.get();
  }
  const Qt::WindowFlags flags = HostFlags(style);
  auto* host = new DuiHostWidget(*manager, parent, flags);
  // When a pop-up is hidden it closes with IDCANCEL, as if the user had cancelled it.
  if ((flags & Qt::Popup) == Qt::Popup) host->onHidden = [this] { Close(IDCANCEL); };
  m_host = host;
  m_destroying = false;
  host->setWindowTitle(name);
  // Qt must not delete the host on close; ReleaseHost schedules its deletion.
  host->setAttribute(Qt::WA_DeleteOnClose, false);
  if (cx > 0 && cy > 0) host->resize(cx, cy);
  host->move(x, y);
  // A close request is posted, so it reaches WM_CLOSE handlers after the host's own event returns.
  host->onCloseRequest = [this] { PostMessage(WM_CLOSE, IDCANCEL); };
  // Escape closes dialogs: modal windows, pop-ups and owned windows.
  host->onEscape = [this, host] {
    if (m_modalLoop || host->parentWidget() || (host->windowFlags() & Qt::Popup) == Qt::Popup) Close(IDCANCEL);
  };
  host->onResized = [this] {
    if (!m_host) return;
    // Height goes into the high bits and width into the low 16: 800 by 600 gives (600 << 16) |
    // 800.
    const LPARAM size = (static_cast<LPARAM>(m_host->height()) << 16) | (m_host->width() & 0xFFFF);
    Dispatch(WM_SIZE, 0, size);
  };
  // The port exists before WM_CREATE is dispatched, so posts made while creating are queued rather
  // than refused.
  m_port = std::make_shared<WindowPort>();
  m_port->receiver = host;
  m_port->window = this;
  Dispatch(WM_CREATE, 0, 0);
  // A layout that names its size wins over a missing one.
  const SIZE init = manager->GetInitSize();
  // The host is checked again because a WM_CREATE handler may already have destroyed the window; a
  // layout's initial size applies only when the caller gave no size.
  if (m_host && (cx <= 0 || cy <= 0) && init.cx > 0 && init.cy > 0) {
    m_host->resize(manager->Scale(init.cx), manager->Scale(init.cy));
  }
  const SIZE min = manager->GetMinInfo();
  if (m_host && min.cx > 0 && min.cy > 0) m_host->setMinimumSize(manager->Scale(min.cx), manager->Scale(min.cy));
  return m_host.data();
}

Qt::WindowFlags CWindowWnd::HostFlags(DWORD style) const {
  // Every host is frameless; WS_CHILD selects an embedded widget instead of a top-level window.
  return Qt::FramelessWindowHint | ((style & WS_CHILD) ? Qt::Widget : Qt::Window);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!m_host) return;
  if (!show) {
    m_host->hide();
    return;
  }
  m_host->show();
  m_host->LayoutNow();
  if (takeFocus) {
    m_host->raise();
    m_host->activateWindow();
  }
}

UINT CWindowWnd::ShowModal() {
  if (!m_host) return IDCANCEL;
  QEventLoop loop;
  m_modalLoop = &loop;
  // The result stays IDCANCEL unless a WM_CLOSE carries another code.
  m_modalResult = IDCANCEL;
  m_host->setWindowModality(Qt::ApplicationModal);
  ShowWindow(true, true);
  // The window (and this object) may be gone when the loop returns.
  return static_cast<UINT>(loop.exec());
}

void CWindowWnd::RefuseCrossThreadSends() {
  if (m_port) m_port->RefuseSends();
}

void CWindowWnd::Close(UINT ret) {
  // Posting lets the caller's handler finish before the window is destroyed.
  PostMessage(WM_CLOSE, ret, 0);
}

void CWindowWnd::CenterWindow() {
  if (!m_host) return;
  QRect area;
  // The window centres over a visible parent, else over the screen's available area; with neither,
  // it does not move.
  if (QWidget* parent = m_host->parentWidget(); parent && parent->isVisible()) {
    area = parent->frameGeometry();
  } else if (QScreen* screen = m_host->screen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  m_host->move(area.center() - QPoint(m_host->width() / 2, m_host->height() / 2));
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!m_host) return;
  // A negative size keeps the current dimension, so ResizeClient(-1, 300) changes only the height.
  m_host->resize(cx >= 0 ? cx : m_host->width(), cy >= 0 ? cy : m_host->height());
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowPort> port = m_port;
  if (!port) return 0;
  QCoreApplication* app = QCoreApplication::instance();
  // On the UI thread, or with no application, the message is dispatched directly; queueing to its
  // own thread and then waiting would never return.
  if (!app || QThread::currentThread() == app->thread()) {
    bool alive = false;
    {
      std::lock_guard lock(port->mutex);
      alive = port->window != nullptr;
    }
    return alive ? Dispatch(uMsg, wParam, lParam) : 0;
  }
  auto send = std::make_shared<WindowPort::PendingSend>();
  std::unique_lock lock(port->mutex);
  // A closed or refusing port answers 0 without queueing anything.
  if (!port->receiver || port->refusingSends) return 0;
  port->pending.push_back(send);
  QMetaObject::invokeMethod(
      port->receiver, [port, uMsg, wParam, lParam, send] { WindowPort::Deliver(port, uMsg, wParam, lParam, send); },
      Qt::QueuedConnection);
  // Waiting releases the mutex, which Deliver and Complete need in order to answer.
  port->answered.wait(lock, [&send] { return send->done; });
  return send->result;
}

bool CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowPort> port = m_port;
  if (!port) return false;
  std::lock_guard lock(port->mutex);
  if (!port->receiver) return false;
  return QMetaObject::invokeMethod(
      port->receiver, [port, uMsg, wParam, lParam] { WindowPort::Deliver(port, uMsg, wParam, lParam, nullptr); },
      Qt::QueuedConnection);
}

bool CWindowWnd::SetTimer(UINT id, UINT elapse_ms) {
  if (!m_host) return false;
  // Indexing the map creates a null entry for a new id, which the next lines fill.
  QTimer*& timer = m_timers[id];
  if (!timer) {
    timer = new QTimer(m_host.data());
    QObject::connect(timer, &QTimer::timeout, m_host.data(), [this, id] { Dispatch(WM_TIMER, id, 0); });
  }
  // Calling again with the same id restarts the timer with the new interval; an interval of 0
  // becomes 1 ms.
  timer->start(static_cast<int>(std::max<UINT>(elapse_ms, 1)));
  return true;
}

bool CWindowWnd::KillTimer(UINT id) {
  const auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  it->second->stop();
  // Deletion is deferred so that a timer killed from its own WM_TIMER handler is not freed while
  // it is still emitting.
  it->second->deleteLater();
  m_timers.erase(it);
  return true;
}

LRESULT CWindowWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return HandleMessage(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  switch (uMsg) {
    case WM_CLOSE:
      // The WM_CLOSE wParam becomes the modal result that ShowModal returns.
      m_modalResult = static_cast<UINT>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      if (!m_host) return 0;
      // The low four bits are masked off before comparing with the SC_ codes.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          m_host->showMinimized();
          break;
        case SC_MAXIMIZE:
          m_host->showMaximized();
          break;
        case SC_RESTORE:
          m_host->showNormal();
          break;
        case SC_CLOSE:
          PostMessage(WM_CLOSE, IDCANCEL);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::ReleaseHost() {
  // The port closes first, so deliveries already queued find no window.
  if (m_port) m_port->Close();
  for (auto& [id, timer] : m_timers) timer->stop();
  m_timers.clear();  // the timers are children of the host
  if (m_host) {
    DuiHostWidget* host = m_host.data();
    m_host = nullptr;
    host->Detach();
    host->hide();
    // The host may be inside one of its own event handlers right now.
    host->deleteLater();
  }
}

void CWindowWnd::DestroyWindow() {
  // This guard makes destruction happen once, even when WM_DESTROY handlers close the window
  // again.
  if (m_destroying || !m_host) return;
  m_destroying = true;
  // The handle is captured before ReleaseHost clears m_host, so OnFinalMessage still receives it.
  HWND hwnd = m_host.data();
  // WM_DESTROY is dispatched while the host and timers still exist.
  Dispatch(WM_DESTROY, 0, 0);
  ReleaseHost();
  QEventLoop* loop = m_modalLoop;
  // The loop pointer is cleared before exit so that nothing else finds it afterwards.
  m_modalLoop = nullptr;
  if (loop) loop->exit(static_cast<int>(m_modalResult));
  // The call comes last, because members must not be touched once this object may be gone.
  OnFinalMessage(hwnd);  // may delete this
}

// ------------------------------------------------------ WindowImplBase

WindowImplBase::~WindowImplBase() {
  // The host paints m_pm, which dies before the base class runs.
  ReleaseHost();
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  // Only "click" notifications are handled here; subclasses override Notify for the rest.
  if (msg.sType == "click") OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  // The conventional buttons of a frameless window's caption.
  const CDuiString& name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (name == "closebtn") {
    // Closing is posted, while minimize, maximize and restore are sent synchronously and handled
    // by DefWindowProc on the spot.
    Close(IDCANCEL);
  } else if (name == "minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == "maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == "restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

LRESULT WindowImplBase::MessageHandler(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = true;
  // The skin folder becomes the resource path only when none is set, so an already set path is
  // kept.
  if (!GetSkinFolder().isEmpty() && CPaintManagerUI::GetResourcePath().isEmpty()) {
    CPaintManagerUI::SetResourcePath(GetSkinFolder());
  }
  CDialogBuilder builder;
  // Controls created while building receive this window as their callback and are registered with
  // m_pm.
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
  if (!root) {
    // A window without its layout still opens (and can be closed).
    DuiWarn(QString("window layout \"%1\" could not be built; the window is empty").arg(GetSkinFile()));
    root = new CVerticalLayoutUI();
    root->SetBkColor(0xFFFFFFFF);
  }
  // The tree is attached before InitWindow runs, so InitWindow can find controls by name.
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  m_pm.AddMessageFilter(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  // Leaving WM_CLOSE unhandled lets it reach DefWindowProc, which destroys the window.
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = false;
  // The manager's timers are removed while the window still exists; the message stays unhandled so
  // the default path also sees it.
  m_pm.RemoveAllTimers();
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The manager's message filters get the first chance at every message, WM_CREATE included.
  if (m_pm.FilterMessage(uMsg, wParam, lParam, result)) return result;
  bool handled = false;
  switch (uMsg) {
    case WM_CREATE:
      result = OnCreate(uMsg, wParam, lParam, handled);
      break;
    case WM_CLOSE:
      result = OnClose(uMsg, wParam, lParam, handled);
      break;
    case WM_DESTROY:
      result = OnDestroy(uMsg, wParam, lParam, handled);
      break;
    default:
      break;
  }
  if (handled) return result;
  // Messages the built-in handlers left unhandled go next to HandleCustomMessage, and only then to
  // the base class's default handling.
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace zodez
