#pragma once
// CDeviceHook: the main window's owner of the input capture. It starts the
// capture in a capture mode and turns each captured event into a hook
// message. The capture thread only queues a copy and calls the wake
// function (the main window posts itself a message); the UI thread then
// takes the queue with TakeEvents, which drops whatever a session that has
// ended left behind, so nothing captured before a stop reaches anyone.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "macro/hook_messages.h"
#include "platform/input_capture.h"

namespace zodez {

// What the panels and fields ask of the hook owner (UI thread).
class IInputHook {
 public:
  virtual ~IInputHook() = default;
  // Starts capturing in MODE (a capture_mode value); a running capture is
  // replaced. The result says why nothing runs.
  virtual CaptureResult StartCapture(int mode) = 0;
  virtual void StopCapture() = 0;
  // The running capture's mode, capture_mode::kOff when none runs.
  virtual int CaptureMode() const = 0;
};

class CDeviceHook : public IInputHook {
 public:
  using Wake = std::function<void()>;
  // Called on the UI thread whenever the capture starts or ends.
  using StateChanged = std::function<void(int mode)>;

  CDeviceHook(std::unique_ptr<IInputCapture> capture, Wake wake);
  // Removes the hooks.
  ~CDeviceHook() override;
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  void SetStateChanged(StateChanged changed) { changed_ = std::move(changed); }

  // Starts the capture: keys always (swallowed while KEYBOARD_HOOK), mouse
  // buttons with LIBRARY_HOOK in the recording modes. A capture already
  // running is ended first. On failure nothing runs.
  CaptureResult InstallHooks(int mode, bool keyboardHook, bool libraryHook);
  // Ends the capture; 1 when one ran, 0 otherwise.
  int RemoveHooks();

  CaptureResult StartCapture(int mode) override { return InstallHooks(mode, true, true); }
  void StopCapture() override { RemoveHooks(); }
  int CaptureMode() const override { return mode_; }

  // The events queued since the last call that belong to the running
  // capture, in order, as the hook messages of its mode.
  std::vector<HookEvent> TakeEvents();

 private:
  struct Mailbox {
    std::mutex lock;
    std::vector<InputEvent> events;
  };

  std::unique_ptr<IInputCapture> capture_;
  Wake wake_;
  StateChanged changed_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  int mode_ = capture_mode::kOff;
};

}  // namespace zodez
