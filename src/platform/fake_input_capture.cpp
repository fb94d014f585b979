#include "platform/fake_input_capture.h"

#include <utility>

namespace zodez {

CaptureResult FakeInputCapture::Start(const CaptureRequest& request, InputSink sink) {
  Stop();
  ++starts_;
  request_ = request;
  if (nextFailure_) {
    const CaptureStatus status = *nextFailure_;
    nextFailure_.reset();
    return {status, 0};
  }
  if (!sink) return {CaptureStatus::Failed, 0};
  sink_ = std::move(sink);
  filter_ = {};
  session_ = NewCaptureSession();
  return {CaptureStatus::Started, session_};
}

void FakeInputCapture::Stop() {
  session_ = 0;
  sink_ = nullptr;
}

bool FakeInputCapture::KeyDown(PcScanCode key, Clock::time_point time) {
  InputEvent event;
  event.action = InputAction::KeyDown;
  event.key = key;
  event.time = time;
  return Deliver(event);
}

bool FakeInputCapture::KeyUp(PcScanCode key, Clock::time_point time) {
  InputEvent event;
  event.action = InputAction::KeyUp;
  event.key = key;
  event.time = time;
  return Deliver(event);
}

bool FakeInputCapture::ButtonDown(MouseButton button, Clock::time_point time) {
  if (!request_.mouseButtons) return false;
  InputEvent event;
  event.action = InputAction::ButtonDown;
  event.button = button;
  event.time = time;
  return Deliver(event);
}

bool FakeInputCapture::ButtonUp(MouseButton button, Clock::time_point time) {
  if (!request_.mouseButtons) return false;
  InputEvent event;
  event.action = InputAction::ButtonUp;
  event.button = button;
  event.time = time;
  return Deliver(event);
}

bool FakeInputCapture::Deliver(InputEvent event) {
  if (session_ == 0 || !filter_.Accept(event)) return false;
  event.session = session_;
  sink_(event);
  return true;
}

}  // namespace zodez
