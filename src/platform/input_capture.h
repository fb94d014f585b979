#pragma once
// Input capture: the keys and mouse buttons the user presses anywhere on the
// desktop, for recording macros and for the key field, which must see keys
// aimed at other programs too.
//
// Events reach the sink on the capture's own thread as plain copies; the
// receiver posts them on to its UI thread. Each carries the token of the
// session that captured it, so a receiver drops what was still queued when
// that session ended (IsCurrent). Keys are named by PC scan code and extended
// flag; keys the keyboard key table cannot name are not delivered.
//
// Within one session a key or button that goes down again while it is down
// (auto-repeat) is dropped, and so is a release whose press came before the
// session began. Each session starts with nothing held.
//
// Key identities are never written to the trace log.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/scan_codes.h"

namespace zodez {

enum class InputAction : uint8_t { KeyDown, KeyUp, ButtonDown, ButtonUp };

// The wheel is not a button here: its steps are never delivered.
enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward };

struct InputEvent {
  uint64_t session = 0;
  InputAction action = InputAction::KeyDown;
  PcScanCode key;                          // key events only
  MouseButton button = MouseButton::Left;  // button events only
  std::chrono::steady_clock::time_point time;  // when the capture thread read it

  bool IsKey() const { return action == InputAction::KeyDown || action == InputAction::KeyUp; }
  bool IsDown() const {
    return action == InputAction::KeyDown || action == InputAction::ButtonDown;
  }
};

// Called on the capture thread. It must return promptly (copy and post) and
// must not call Start or Stop.
using InputSink = std::function<void(const InputEvent&)>;

struct CaptureRequest {
  // Grab the keyboard so that no other program (nor this one's own fields)
  // gets the keys while capturing. Caps Lock, Num Lock and Scroll Lock still
  // toggle: the X server keeps their state whoever holds the keyboard.
  bool swallowKeys = true;
  bool mouseButtons = false;  // the pointer itself is never grabbed
};

enum class CaptureStatus {
  Started,
  NoDisplay,    // no X server to reach
  Wayland,      // other programs' input is out of reach: use our own window's events
  NoRawInput,   // the X server offers no XInput 2.2 raw events
  GrabRefused,  // another program holds the keyboard
  Failed,       // the capture thread or its stop event could not be made
};

// A short English description for traces and messages.
std::string_view CaptureStatusText(CaptureStatus status);

struct CaptureResult {
  CaptureStatus status = CaptureStatus::Failed;
  uint64_t session = 0;  // 0 unless started
  // Started on our own window's events only (platform/input_capture_window.h);
  // desktopStatus then says why the desktop's input is out of reach.
  bool ownWindowOnly = false;
  CaptureStatus desktopStatus = CaptureStatus::Started;

  bool Started() const { return status == CaptureStatus::Started; }
};

class IInputCapture {
 public:
  virtual ~IInputCapture() = default;

  // Ends a running session first (and joins a thread that a hung sink made
  // outlive its Stop). On failure nothing runs and nothing is grabbed.
  virtual CaptureResult Start(const CaptureRequest& request, InputSink sink) = 0;
  // Ends the session: the keyboard is released, and once Stop returns the
  // sink is never called again. Bounded: it does not wait for ever on a sink
  // that breaks its contract. Safe to call when nothing runs.
  virtual void Stop() = 0;
  // The running session's token, 0 when none runs.
  virtual uint64_t ActiveSession() const = 0;

  bool IsCurrent(const InputEvent& event) const {
    return event.session != 0 && event.session == ActiveSession();
  }
};

// XInput2 raw events of the master devices on a display connection of its
// own, read by a thread that sleeps in poll() until the X server or Stop
// wakes it. The display is $DISPLAY.
std::unique_ptr<IInputCapture> CreateX11InputCapture();

// A new session token, unique in the process (never 0).
uint64_t NewCaptureSession();

// The per-session rule of the header comment: whether an event goes on.
class CaptureSessionFilter {
 public:
  bool Accept(const InputEvent& event);

 private:
  static constexpr std::size_t kKeySlots = 512;  // scan code + 256 x extended
  static constexpr std::size_t kButtonSlots = 5;
  bool keysDown_[kKeySlots] = {};
  bool buttonsDown_[kButtonSlots] = {};
};

}  // namespace zodez
