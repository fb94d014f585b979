#include "platform/input_capture_window.h"

#include <optional>
#include <utility>

#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "input capture";

// The event as the capture delivers it, or none for a key the key table
// cannot name.
std::optional<InputEvent> Translate(const WindowInputEvent& windowEvent) {
  InputEvent event;
  event.action = windowEvent.action;
  if (event.IsKey()) {
    const std::optional<PcScanCode> scan = ScanCodeForXkbKeycode(windowEvent.nativeScanCode);
    if (!scan) return std::nullopt;
    event.key = *scan;
  } else {
    event.button = windowEvent.button;
  }
  return event;
}

}  // namespace

// ------------------------------------------------------------ time stamps

WindowEventTimeline::Clock::time_point WindowEventTimeline::At(uint64_t stampMs, Clock::time_point now) {
  if (stampMs == 0) return now;
  if (!anchored_ || stampMs < lastStamp_) {
    anchored_ = true;
    anchorStamp_ = stampMs;
    anchorTime_ = now;
  }
  lastStamp_ = stampMs;
  return anchorTime_ + std::chrono::milliseconds(stampMs - anchorStamp_);
}

// ------------------------------------------------------- own window capture

WindowInputCapture::WindowInputCapture(std::unique_ptr<IWindowInputSource> source,
                                       std::function<Clock::time_point()> now)
    : source_(std::move(source)), now_(std::move(now)) {}

WindowInputCapture::~WindowInputCapture() { Stop(); }

CaptureResult WindowInputCapture::Start(const CaptureRequest& request, InputSink sink) {
  Stop();
  if (!source_ || !sink) return {CaptureStatus::Failed, 0};
  request_ = request;
  sink_ = std::move(sink);
  filter_ = {};
  timeline_.Reset();
  session_ = NewCaptureSession();
  if (!source_->Watch([this](const WindowInputEvent& event) { return OnWindowEvent(event); })) {
    session_ = 0;
    sink_ = nullptr;
    LogTrace(kTraceCategory, "no window to capture from");
    return {CaptureStatus::Failed, 0};
  }
  LogTrace(kTraceCategory, "started on the window's own events");
  return {CaptureStatus::Started, session_};
}

void WindowInputCapture::Stop() {
  if (session_ == 0) return;
  session_ = 0;
  if (source_) source_->Unwatch();
  sink_ = nullptr;
  LogTrace(kTraceCategory, "stopped on the window's own events");
}

bool WindowInputCapture::OnWindowEvent(const WindowInputEvent& windowEvent) {
  if (session_ == 0) return false;
  const bool key = windowEvent.action == InputAction::KeyDown || windowEvent.action == InputAction::KeyUp;
  // Keys the capture does not deliver are swallowed all the same: the
  // window's fields get no key while a swallowing capture runs.
  const bool swallow = key && request_.swallowKeys;
  if (!key && !request_.mouseButtons) return false;
  // A held key's repeats (and on X11 the releases between them) are not
  // presses of their own.
  if (windowEvent.autoRepeat) return swallow;
  std::optional<InputEvent> event = Translate(windowEvent);
  if (!event) return swallow;
  event->time = timeline_.At(windowEvent.timestampMs, now_());
  if (!filter_.Accept(*event)) return swallow;
  event->session = session_;
  sink_(*event);
  return swallow;
}

// ------------------------------------------------------ desktop or window

DesktopOrWindowCapture::DesktopOrWindowCapture(std::unique_ptr<IInputCapture> desktop,
                                               std::unique_ptr<IInputCapture> window)
    : desktop_(std::move(desktop)), window_(std::move(window)) {}

DesktopOrWindowCapture::~DesktopOrWindowCapture() { Stop(); }

CaptureResult DesktopOrWindowCapture::Start(const CaptureRequest& request, InputSink sink) {
  Stop();
  CaptureResult desktop{CaptureStatus::Failed, 0};
  if (desktop_) {
    desktop = desktop_->Start(request, sink);
    if (desktop.Started()) return desktop;
  }
  if (!window_) return desktop;
  CaptureResult window = window_->Start(request, std::move(sink));
  if (!window.Started()) return desktop;  // the desktop's reason is the one to tell
  window.ownWindowOnly = true;
  window.desktopStatus = desktop.status;
  return window;
}

void DesktopOrWindowCapture::Stop() {
  if (desktop_) desktop_->Stop();
  if (window_) window_->Stop();
}

uint64_t DesktopOrWindowCapture::ActiveSession() const {
  const uint64_t desktop = desktop_ ? desktop_->ActiveSession() : 0;
  if (desktop != 0) return desktop;
  return window_ ? window_->ActiveSession() : 0;
}

}  // namespace zodez
