/*
 * Turns key and mouse-button events that reach a widget's native window into WindowInputEvent
 * values and hands them to a receiver, which decides whether Qt stops each one. Watch only
 * succeeds once the window exists. CaptureWithWindowFallback pairs this window capture with a
 * desktop capture.
 */
#include "macro/window_input_filter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace zodez {
namespace {

// Buttons other than these five give none, and their events pass on to the window unseen.
std::optional<MouseButton> ButtonOfQt(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::BackButton: return MouseButton::Back;
    case Qt::ForwardButton: return MouseButton::Forward;
    default: return std::nullopt;
  }
}

std::optional<WindowInputEvent> WindowEventOf(const QEvent& event) {
  WindowInputEvent out;
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      out.action = event.type() == QEvent::KeyPress ? InputAction::KeyDown : InputAction::KeyUp;
      out.nativeScanCode = key.nativeScanCode();
      // Auto-repeat is only reported here; filtering it is left to the receiver.
      out.autoRepeat = key.isAutoRepeat();
      out.timestampMs = key.timestamp();
      return out;
    }
    // A double click's second press comes as a press first; the
    // double-click event that follows it is no press of its own.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      const auto& mouse = static_cast<const QMouseEvent&>(event);
      const std::optional<MouseButton> button = ButtonOfQt(mouse.button());
      if (!button) return std::nullopt;
      out.action = event.type() == QEvent::MouseButtonPress ? InputAction::ButtonDown : InputAction::ButtonUp;
      out.button = *button;
      out.timestampMs = mouse.timestamp();
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

WindowInputFilter::WindowInputFilter(QWidget* host) : m_host(host) {}

WindowInputFilter::~WindowInputFilter() { Unwatch(); }

bool WindowInputFilter::Watch(Receiver receiver) {
  // Only one window is watched at a time: any earlier watch ends first, so a failed Watch also
  // leaves nothing watched.
  Unwatch();
  // windowHandle is null until the widget has a native window, for instance before it is shown.
  QWindow* window = m_host ? m_host->windowHandle() : nullptr;
  if (!window || !receiver) return false;
  m_receiver = std::move(receiver);
  m_watched = window;
  window->installEventFilter(this);
  return true;
}

void WindowInputFilter::Unwatch() {
  if (m_watched) m_watched->removeEventFilter(this);
  m_watched = nullptr;
  m_receiver = nullptr;
}

bool WindowInputFilter::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects or types pass on; a converted event is stopped only when the receiver
  // returns true.
  if (watched != m_watched || !m_receiver) return false;
  const std::optional<WindowInputEvent> input = WindowEventOf(*event);
  return input && m_receiver(*input);
}

std::unique_ptr<IInputCapture> CaptureWithWindowFallback(std::unique_ptr<IInputCapture> desktop, QWidget* host) {
  auto window = std::make_unique<WindowInputCapture>(std::make_unique<WindowInputFilter>(host));
  return std::make_unique<DesktopOrWindowCapture>(std::move(desktop), std::move(window));
}

}  // namespace zodez
