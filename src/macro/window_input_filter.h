#pragma once
// The Qt side of the own-window capture: an event filter on the main
// window's native window (QWindow), which sees every key and mouse-button
// event aimed at the window before any of its widgets does, and reports
// them to the capture (platform/input_capture_window.h).

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/input_capture_window.h"

class QWidget;
class QWindow;

namespace zodez {

class WindowInputFilter : public QObject, public IWindowInputSource {
 public:
  // HOST is the top-level widget; its native window is looked up when the
  // watch starts (it exists once the widget was shown).
  explicit WindowInputFilter(QWidget* host);
  ~WindowInputFilter() override;

  bool Watch(Receiver receiver) override;
  void Unwatch() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_host;
  QPointer<QWindow> m_watched;
  Receiver m_receiver;
};

// The desktop capture, falling back to HOST's own events where it cannot
// start.
std::unique_ptr<IInputCapture> CaptureWithWindowFallback(std::unique_ptr<IInputCapture> desktop, QWidget* host);

}  // namespace zodez
