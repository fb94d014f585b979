#pragma once
// Synchronised lighting in the main window: "deng_same_mode" copies the
// current page's lighting, translated per kind, to every connected device
// and marks each synchronised; then one timer on the UI thread steps the
// common effect and paints it into every synchronised page's lights. The
// timer exists only while some open page is synchronised and the effect
// changes; it goes the moment the last page leaves or the window closes.

#include <QTimer>
#include <functional>
#include <vector>

#include "lighting/sync_engine.h"

namespace zodez {

class CHalvorenUSBDevice;

class SyncLightingRunner {
 public:
  using PageList = std::function<std::vector<CHalvorenUSBDevice*>()>;

  struct StartResult {
    bool started = false;  // the source's mode has a common effect
    int written = 0;       // devices that took their settings
    int failed = 0;        // devices that did not (they are synchronised all the same)
  };

  explicit SyncLightingRunner(PageList pages);
  ~SyncLightingRunner();
  SyncLightingRunner(const SyncLightingRunner&) = delete;
  SyncLightingRunner& operator=(const SyncLightingRunner&) = delete;

  // Starts from SOURCE's lighting (null: nothing happens).
  StartResult Start(CHalvorenUSBDevice* source);
  // Stops the timer; pages keep their flags.
  void Stop();
  bool Running() const { return m_timer.isActive(); }
  int Steps() const { return m_steps; }

 private:
  void Tick();
  // The open, synchronised pages in painting order: mouse, pad, headset, keyboard.
  std::vector<CHalvorenUSBDevice*> SynchronisedPages() const;

  PageList m_pages;
  lighting::SyncEngine m_engine;
  QTimer m_timer;
  int m_steps = 0;
};

}  // namespace zodez
