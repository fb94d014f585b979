#pragma once
// Input capture from our own window: where the desktop's input is out of
// reach (Wayland, no X server, no raw input) or another program holds the
// keyboard, the keys and mouse buttons aimed at the program's main window
// are all there is. The UI toolkit side watches the window and reports each
// event through IWindowInputSource; WindowInputCapture turns them into
// InputEvents under the same session rules as the desktop capture.
//
// Everything here runs on the UI thread: the source reports from the
// window's event handling, so the sink is called there too.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input_capture.h"

namespace zodez {

// One key or mouse-button event as the window received it.
struct WindowInputEvent {
  InputAction action = InputAction::KeyDown;
  // Key events: the window system's keycode, evdev code + 8 (what Qt
  // reports as the native scan code on xcb and on Wayland alike).
  uint32_t nativeScanCode = 0;
  bool autoRepeat = false;
  MouseButton button = MouseButton::Left;  // button events only
  // The window system's time stamp in milliseconds; 0 when it gave none.
  uint64_t timestampMs = 0;
};

// The UI side's watch on the main window.
class IWindowInputSource {
 public:
  // Called for each event; returns true when the window must not act on it
  // (a swallowed key).
  using Receiver = std::function<bool(const WindowInputEvent&)>;

  virtual ~IWindowInputSource() = default;
  // Starts reporting to RECEIVER; false when there is no window to watch.
  virtual bool Watch(Receiver receiver) = 0;
  // Stops reporting; once it returns the receiver is never called again.
  virtual void Unwatch() = 0;
};

// Places the window system's millisecond time stamps on the steady clock:
// the first stamped event of a session is taken as read now, later ones
// keep their distance from it, so delays stay true however late the UI
// thread got to them. An event without a stamp, or stamped earlier than the
// last one (the server's clock wrapped), is taken as read now and anchors
// the following ones.
class WindowEventTimeline {
 public:
  using Clock = std::chrono::steady_clock;

  void Reset() { anchored_ = false; }
  Clock::time_point At(uint64_t stampMs, Clock::time_point now);

 private:
  bool anchored_ = false;
  uint64_t anchorStamp_ = 0;
  uint64_t lastStamp_ = 0;
  Clock::time_point anchorTime_;
};

// The capture over our own window's events. Keys are swallowed while the
// request asks for it (the window's fields then get none); mouse buttons
// never are, so the stop button still works.
class WindowInputCapture : public IInputCapture {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WindowInputCapture(std::unique_ptr<IWindowInputSource> source,
                              std::function<Clock::time_point()> now = Clock::now);
  ~WindowInputCapture() override;
  WindowInputCapture(const WindowInputCapture&) = delete;
  WindowInputCapture& operator=(const WindowInputCapture&) = delete;

  // Fails (Failed) when the source has no window to watch.
  CaptureResult Start(const CaptureRequest& request, InputSink sink) override;
  void Stop() override;
  uint64_t ActiveSession() const override { return session_; }

 private:
  bool OnWindowEvent(const WindowInputEvent& event);

  std::unique_ptr<IWindowInputSource> source_;
  std::function<Clock::time_point()> now_;
  CaptureRequest request_;
  InputSink sink_;
  CaptureSessionFilter filter_;
  WindowEventTimeline timeline_;
  uint64_t session_ = 0;
};

// The desktop capture first; where it cannot start, our own window's.
// The result then says ownWindowOnly, with the desktop's reason.
class DesktopOrWindowCapture : public IInputCapture {
 public:
  DesktopOrWindowCapture(std::unique_ptr<IInputCapture> desktop, std::unique_ptr<IInputCapture> window);
  ~DesktopOrWindowCapture() override;
  DesktopOrWindowCapture(const DesktopOrWindowCapture&) = delete;
  DesktopOrWindowCapture& operator=(const DesktopOrWindowCapture&) = delete;

  CaptureResult Start(const CaptureRequest& request, InputSink sink) override;
  void Stop() override;
  uint64_t ActiveSession() const override;

 private:
  std::unique_ptr<IInputCapture> desktop_;
  std::unique_ptr<IInputCapture> window_;
};

}  // namespace zodez
