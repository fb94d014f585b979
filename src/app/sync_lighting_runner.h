#pragma once
// Synchronised lighting in the main window: "deng_same_mode" copies the
// current page's lighting, translated per kind, to every connected device
// and marks each synchronised; then one timer on the UI thread steps the
// common effect and paints it into every synchronised page's lights. The
// timer exists only while some open page is synchronised and the effect
// changes, and the window is seen; it goes the moment the last page leaves
// or the window closes, and waits for the window while it is hidden (the
// devices run the effect themselves).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "lighting/sync_engine.h"

namespace zodez {

class CHalvorenUSBDevice;

class SyncLightingRunner : public QObject {
 public:
  using PageList = std::function<std::vector<CHalvorenUSBDevice*>()>;

  struct StartResult {
    bool started = false;  // the source's mode has a common effect
    int written = 0;       // devices that took their settings
    int failed = 0;        // devices that did not (they are synchronised all the same)
  };

  // WINDOW (may be null): the window whose pages are painted.
  SyncLightingRunner(PageList pages, QWidget* window);
  ~SyncLightingRunner();
  SyncLightingRunner(const SyncLightingRunner&) = delete;
  SyncLightingRunner& operator=(const SyncLightingRunner&) = delete;

  // Starts from SOURCE's lighting (null: nothing happens).
  StartResult Start(CHalvorenUSBDevice* source);
  // Stops the timer; pages keep their flags.
  void Stop();
  bool Running() const { return m_timer.isActive(); }
  int Steps() const { return m_steps; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();
  bool WindowSeen() const;
  // The open, synchronised pages in painting order: mouse, pad, headset, keyboard.
  std::vector<CHalvorenUSBDevice*> SynchronisedPages() const;

  PageList m_pages;
  lighting::SyncEngine m_engine;
  QTimer m_timer;
  QPointer<QWidget> m_window;
  bool m_waitingForWindow = false;
  int m_steps = 0;
};

}  // namespace zodez
