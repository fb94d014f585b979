// Input capture on X11: XInput2 raw key and button events of the master
// devices, selected on the root window of a display connection of our own,
// and an active keyboard grab when keys are to be swallowed. Raw events reach
// the root window whoever has the focus, so they see what other programs are
// sent, and they carry evdev based keycodes whatever the keyboard layout.
//
// The grab is held on a second connection: the server hands the grabbing
// client its key events through the grab only (as core events), never as raw
// events, while every other client keeps getting raw events.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/input_capture.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "input capture";
constexpr auto kStopWait = std::chrono::milliseconds(1000);
// A window manager grabs the keyboard briefly, e.g. while it handles a
// click; such a grab is waited out, a lasting one is reported.
constexpr int kGrabAttempts = 10;
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(20);
// X buttons of a pointer: 1-3 the usual three, 4-7 wheel steps, 8-9 the side
// buttons.
constexpr unsigned kButtonBack = 8;
constexpr unsigned kButtonForward = 9;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void DrainEvent(int fd) {
  uint64_t count = 0;
  while (::read(fd, &count, sizeof count) > 0) {
  }
}

// Stop may release the keyboard on the display while the capture thread
// still owns it, so Xlib must lock its displays.
void EnableXlibThreads() {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
}

void ReleaseGrab(Display* grab) {
  XUngrabKeyboard(grab, CurrentTime);
  XFlush(grab);
}

std::optional<MouseButton> ButtonOfX(unsigned button) {
  switch (button) {
    case Button1: return MouseButton::Left;
    case Button2: return MouseButton::Middle;
    case Button3: return MouseButton::Right;
    case kButtonBack: return MouseButton::Back;
    case kButtonForward: return MouseButton::Forward;
    default: return std::nullopt;  // wheel steps and other buttons
  }
}

std::optional<InputEvent> Translate(const XIRawEvent& raw) {
  InputEvent event;
  switch (raw.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease: {
      const auto scan = ScanCodeForXkbKeycode(static_cast<uint32_t>(raw.detail));
      if (!scan) return std::nullopt;
      event.action = raw.evtype == XI_RawKeyPress ? InputAction::KeyDown : InputAction::KeyUp;
      event.key = *scan;
      return event;
    }
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const auto button = ButtonOfX(static_cast<unsigned>(raw.detail));
      if (!button) return std::nullopt;
      event.action =
          raw.evtype == XI_RawButtonPress ? InputAction::ButtonDown : InputAction::ButtonUp;
      event.button = *button;
      return event;
    }
    default: return std::nullopt;
  }
}

class X11InputCapture : public IInputCapture {
 public:
  X11InputCapture() : stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~X11InputCapture() override {
    Stop();
    if (thread_.joinable()) thread_.join();
    if (stopEvent_ >= 0) ::close(stopEvent_);
  }
  X11InputCapture(const X11InputCapture&) = delete;
  X11InputCapture& operator=(const X11InputCapture&) = delete;

  CaptureResult Start(const CaptureRequest& request, InputSink sink) override;
  void Stop() override;
  uint64_t ActiveSession() const override { return active_.load(std::memory_order_acquire); }

 private:
  struct Connection {
    Display* events = nullptr;  // raw events
    Display* grab = nullptr;    // holds the keyboard grab; none when keys pass
    int xiOpcode = 0;
  };
  static CaptureStatus Open(const CaptureRequest& request, Connection& connection);
  static CaptureStatus OpenEvents(const CaptureRequest& request, Connection& connection);
  static CaptureStatus GrabKeyboard(Connection& connection);
  static void Close(Connection& connection);
  void Run(Connection connection, InputSink sink, uint64_t session);
  // Reads every event the connections have; false when the session ends.
  bool ReadEvents(const Connection& connection, const InputSink& sink, uint64_t session,
                  CaptureSessionFilter& filter);
  void Finish(Connection& connection, uint64_t session);

  const int stopEvent_;
  std::atomic<uint64_t> active_{0};
  std::thread thread_;
  // How far the thread has got; it only moves forward.
  enum class Phase {
    Running,
    Released,  // the keyboard is free and the sink silent; closing the connections
    Ended,     // about to return
  };

  std::mutex lock_;  // guards the three below
  std::condition_variable phaseChanged_;
  Phase phase_ = Phase::Ended;
  Display* liveGrab_ = nullptr;  // the running thread's grab connection, until released
};

CaptureStatus X11InputCapture::Open(const CaptureRequest& request, Connection& connection) {
  // A Wayland session's X server is Xwayland, and Xwayland before 23.1 has
  // no XWAYLAND extension to tell itself by.
  if (const char* session = std::getenv("XDG_SESSION_TYPE"); session && std::string_view(session) == "wayland") {
    return CaptureStatus::Wayland;
  }
  // Without $DISPLAY, XOpenDisplay would try a default display.
  if (!EnvironmentSet("DISPLAY")) {
    return EnvironmentSet("WAYLAND_DISPLAY") ? CaptureStatus::Wayland : CaptureStatus::NoDisplay;
  }
  EnableXlibThreads();
  CaptureStatus status = OpenEvents(request, connection);
  if (status == CaptureStatus::Started && request.swallowKeys) status = GrabKeyboard(connection);
  if (status != CaptureStatus::Started) {
    Close(connection);
    return status;
  }
  XSync(connection.events, False);
  return status;
}

CaptureStatus X11InputCapture::OpenEvents(const CaptureRequest& request,
                                          Connection& connection) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return CaptureStatus::NoDisplay;
  connection.events = display;
  int opcode = 0, firstEvent = 0, firstError = 0;
  // Xwayland hands raw events only to the client that has the focus.
  if (XQueryExtension(display, "XWAYLAND", &opcode, &firstEvent, &firstError)) {
    return CaptureStatus::Wayland;
  }
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
    return CaptureStatus::NoRawInput;
  }
  connection.xiOpcode = opcode;
  // From 2.1 on, raw events reach the root window whoever holds a grab.
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
      (major == 2 && minor < 1)) {
    return CaptureStatus::NoRawInput;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  if (request.mouseButtons) {
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  return CaptureStatus::Started;
}

CaptureStatus X11InputCapture::GrabKeyboard(Connection& connection) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return CaptureStatus::NoDisplay;
  connection.grab = display;
  const Window root = DefaultRootWindow(display);
  for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kGrabRetryDelay);
    if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess) {
      return CaptureStatus::Started;
    }
  }
  return CaptureStatus::GrabRefused;
}

void X11InputCapture::Close(Connection& connection) {
  if (connection.grab != nullptr) {
    XCloseDisplay(connection.grab);  // a grab still held ends with its connection
    connection.grab = nullptr;
  }
  if (connection.events != nullptr) {
    XCloseDisplay(connection.events);
    connection.events = nullptr;
  }
}

CaptureResult X11InputCapture::Start(const CaptureRequest& request, InputSink sink) {
  Stop();
  if (thread_.joinable()) thread_.join();  // a session whose thread ended late
  if (stopEvent_ < 0 || !sink) return {CaptureStatus::Failed, 0};
  DrainEvent(stopEvent_);

  Connection connection;
  const CaptureStatus status = Open(request, connection);
  if (status != CaptureStatus::Started) {
    LogTrace(kTraceCategory, std::string("not started: ").append(CaptureStatusText(status)));
    return {status, 0};
  }
  const uint64_t session = NewCaptureSession();
  {
    std::lock_guard<std::mutex> lock(lock_);
    liveGrab_ = connection.grab;
    phase_ = Phase::Running;
  }
  active_.store(session, std::memory_order_release);
  try {
    thread_ = std::thread(&X11InputCapture::Run, this, connection, std::move(sink), session);
  } catch (const std::system_error&) {
    Finish(connection, session);
    return {CaptureStatus::Failed, 0};
  }
  LogTrace(kTraceCategory, request.swallowKeys ? "started, keyboard grabbed" : "started");
  return {CaptureStatus::Started, session};
}

void X11InputCapture::Stop() {
  active_.store(0, std::memory_order_release);
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  std::unique_lock<std::mutex> lock(lock_);
  if (!phaseChanged_.wait_until(lock, deadline, [this] { return phase_ != Phase::Running; })) {
    // The thread is held up in its sink. The keyboard must not stay
    // grabbed meanwhile; the thread ends when it gets free and is joined by
    // the next Start or the destructor.
    ReleaseGrab(liveGrab_);
    liveGrab_ = nullptr;
    LogTrace(kTraceCategory, "the capture thread did not end in time; keyboard released");
    return;
  }
  // Closing a connection reads what the server still had queued for it,
  // which after a flood of input takes a while; the thread is then joined
  // later rather than waited for here.
  const bool ended =
      phaseChanged_.wait_until(lock, deadline, [this] { return phase_ == Phase::Ended; });
  lock.unlock();
  if (ended) thread_.join();
  LogTrace(kTraceCategory, "stopped");
}

void X11InputCapture::Run(Connection connection, InputSink sink, uint64_t session) {
  CaptureSessionFilter filter;
  pollfd fds[3] = {{stopEvent_, POLLIN, 0},
                   {ConnectionNumber(connection.events), POLLIN, 0},
                   {connection.grab ? ConnectionNumber(connection.grab) : -1, POLLIN, 0}};
  const nfds_t count = connection.grab ? 3 : 2;
  // Events Xlib has already read into its queues do not wake poll(), so the
  // queues are emptied before every sleep.
  while (ReadEvents(connection, sink, session, filter)) {
    int ready;
    do {
      ready = ::poll(fds, count, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0 || fds[0].revents != 0) break;
    if (((fds[1].revents | fds[2].revents) & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      LogTrace(kTraceCategory, "the X connection broke down");
      break;
    }
  }
  Finish(connection, session);
}

bool X11InputCapture::ReadEvents(const Connection& connection, const InputSink& sink,
                                 uint64_t session, CaptureSessionFilter& filter) {
  // Under a flood of input the queues may never run empty, so a Stop is
  // looked for at every event, not only at the next sleep.
  auto stopping = [this, session] { return active_.load(std::memory_order_acquire) != session; };
  // The grab's own key events come here; the raw events tell the same.
  if (connection.grab != nullptr) {
    while (XPending(connection.grab) > 0) {
      if (stopping()) return false;
      XEvent ignored;
      XNextEvent(connection.grab, &ignored);
    }
  }
  Display* display = connection.events;
  while (XPending(display) > 0) {
    if (stopping()) return false;
    XEvent xevent;
    XNextEvent(display, &xevent);
    XGenericEventCookie& cookie = xevent.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != connection.xiOpcode) continue;
    if (!XGetEventData(display, &cookie)) continue;
    std::optional<InputEvent> event = Translate(*static_cast<const XIRawEvent*>(cookie.data));
    XFreeEventData(display, &cookie);
    if (!event) continue;
    event->session = session;
    event->time = std::chrono::steady_clock::now();
    if (!filter.Accept(*event)) continue;
    if (stopping()) return false;
    sink(*event);
  }
  return true;
}

void X11InputCapture::Finish(Connection& connection, uint64_t session) {
  // A session that ends on its own (lost connection) is no longer current.
  uint64_t expected = session;
  active_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (liveGrab_ != nullptr) ReleaseGrab(liveGrab_);  // unless Stop did already
    liveGrab_ = nullptr;
    phase_ = Phase::Released;
  }
  phaseChanged_.notify_all();
  Close(connection);
  {
    std::lock_guard<std::mutex> lock(lock_);
    phase_ = Phase::Ended;
  }
  phaseChanged_.notify_all();
}

}  // namespace

std::unique_ptr<IInputCapture> CreateX11InputCapture() {
  return std::make_unique<X11InputCapture>();
}

}  // namespace zodez
