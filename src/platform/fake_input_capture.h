#pragma once
// An input capture driven by the test: it starts or fails as told and hands
// the events the test injects to the sink at once, on the injecting thread,
// through the same per-session rules as the real capture.

#include <optional>

#include "platform/input_capture.h"

namespace zodez {

class FakeInputCapture : public IInputCapture {
 public:
  using Clock = std::chrono::steady_clock;

  CaptureResult Start(const CaptureRequest& request, InputSink sink) override;
  void Stop() override;
  uint64_t ActiveSession() const override { return session_; }

  // The next Start fails with this status (once).
  void FailNextStart(CaptureStatus status) { nextFailure_ = status; }

  // Each returns whether the event reached the sink.
  bool KeyDown(PcScanCode key, Clock::time_point time = Clock::now());
  bool KeyUp(PcScanCode key, Clock::time_point time = Clock::now());
  bool ButtonDown(MouseButton button, Clock::time_point time = Clock::now());
  bool ButtonUp(MouseButton button, Clock::time_point time = Clock::now());

  bool Running() const { return session_ != 0; }
  // The request of the running or last session.
  const CaptureRequest& LastRequest() const { return request_; }
  int StartCount() const { return starts_; }

 private:
  bool Deliver(InputEvent event);

  std::optional<CaptureStatus> nextFailure_;
  CaptureRequest request_;
  InputSink sink_;
  CaptureSessionFilter filter_;
  uint64_t session_ = 0;
  int starts_ = 0;
};

}  // namespace zodez
