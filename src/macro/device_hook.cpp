/*
 * Implements the hook owner. InstallHooks stops any capture that is running, empties the shared
 * mailbox and starts a new capture whose sink appends copies of events under the mailbox lock.
 * Later, on the UI thread, TakeEvents swaps the queue out and turns each event that is still
 * current into a hook message for mode_. The mailbox sits behind a shared_ptr that the sink lambda
 * captures, so the sink can still reach it whatever happens to this object. mode_ changes from
 * kOff only when the capture reports that it started.
 */
#include "macro/device_hook.h"

#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "hook";

}  // namespace

CDeviceHook::CDeviceHook(std::unique_ptr<IInputCapture> capture, Wake wake)
    : capture_(std::move(capture)), wake_(std::move(wake)) {}

CDeviceHook::~CDeviceHook() {
  if (capture_) capture_->Stop();
}

CaptureResult CDeviceHook::InstallHooks(int mode, bool keyboardHook, bool libraryHook) {
  // Read before stopping, so the change callback still fires when a running capture is replaced by
  // one that fails to start.
  const bool wasRunning = mode_ != capture_mode::kOff;
  if (capture_) capture_->Stop();
  mode_ = capture_mode::kOff;
  {
    std::lock_guard guard(mailbox_->lock);
    mailbox_->events.clear();
  }
  CaptureResult result;
  result.status = CaptureStatus::Failed;
  // HookMessageFor(mode, true) has a value only for modes 1, 2, 4, 8, 16 and 32, so kOff or an
  // unknown mode leaves the result Failed.
  if (capture_ && HookMessageFor(mode, true)) {
    CaptureRequest request;
    request.swallowKeys = keyboardHook;
    request.mouseButtons = libraryHook && IsRecordingMode(mode);
    // The sink runs on the capture thread: it copies, queues and wakes.
    result = capture_->Start(request, [mailbox = mailbox_, wake = wake_](const InputEvent& event) {
      bool first = false;
      {
        std::lock_guard guard(mailbox->lock);
        first = mailbox->events.empty();
        mailbox->events.push_back(event);
      }
      // Only the push onto an empty queue wakes the UI thread; later events wait for the wake
      // already posted, because TakeEvents drains the whole queue.
      if (first && wake) wake();
    });
  }
  if (result.Started()) mode_ = mode;
  LogTrace(kTrace, "install mode " + std::to_string(mode) + ": " + std::string(CaptureStatusText(result.status)));
  if (changed_ && (wasRunning || result.Started())) changed_(mode_);
  return result;
}

int CDeviceHook::RemoveHooks() {
  const bool wasRunning = mode_ != capture_mode::kOff;
  if (capture_) capture_->Stop();
  mode_ = capture_mode::kOff;
  {
    std::lock_guard guard(mailbox_->lock);
    mailbox_->events.clear();
  }
  if (wasRunning) {
    LogTrace(kTrace, "removed");
    if (changed_) changed_(mode_);
  }
  return wasRunning ? 1 : 0;
}

std::vector<HookEvent> CDeviceHook::TakeEvents() {
  std::vector<InputEvent> taken;
  {
    std::lock_guard guard(mailbox_->lock);
    // The swap keeps the lock short; the conversion below runs without it.
    taken.swap(mailbox_->events);
  }
  std::vector<HookEvent> messages;
  if (!capture_) return messages;
  for (const InputEvent& event : taken) {
    if (!capture_->IsCurrent(event)) continue;
    if (const auto message = HookMessageFor(mode_, event.IsKey())) messages.push_back({*message, event});
  }
  return messages;
}

}  // namespace zodez
