#include "platform/input_capture.h"

#include <atomic>

namespace zodez {

std::string_view CaptureStatusText(CaptureStatus status) {
  switch (status) {
    case CaptureStatus::Started: return "capturing";
    case CaptureStatus::NoDisplay: return "no X server can be reached";
    case CaptureStatus::Wayland:
      return "a Wayland session: only keys aimed at this window can be captured";
    case CaptureStatus::NoRawInput: return "the X server offers no XInput 2.2 raw input";
    case CaptureStatus::GrabRefused: return "another program holds the keyboard";
    case CaptureStatus::Failed: return "the capture could not start";
  }
  return "the capture could not start";
}

uint64_t NewCaptureSession() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool CaptureSessionFilter::Accept(const InputEvent& event) {
  bool* held = nullptr;
  if (event.IsKey()) {
    held = &keysDown_[event.key.code + (event.key.extended ? 256u : 0u)];
  } else {
    const auto index = static_cast<std::size_t>(event.button);
    if (index >= kButtonSlots) return false;
    held = &buttonsDown_[index];
  }
  if (event.IsDown()) {
    if (*held) return false;  // auto-repeat
    *held = true;
    return true;
  }
  if (!*held) return false;  // pressed before the session began
  *held = false;
  return true;
}

}  // namespace zodez
