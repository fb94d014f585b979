#pragma once
// What the program lends a --ui-script run: its emulated devices to plug,
// unplug and make send usages, its main window for screenshots, and its
// way to end. Controls are found in every window; PAGE/NAME below the
// device page of that kind.

#include <functional>
#include <memory>
#include <vector>

#include "app/ui_script.h"

namespace zodez {

class CMainWnd;
class EmulatedBus;
class EmulatedDevice;

class AppUiScriptHost : public UiScriptHost {
 public:
  // BUS is null when the program runs on real devices.
  AppUiScriptHost(CMainWnd& window, std::shared_ptr<EmulatedBus> bus, std::function<void(int)> quit);

  // mouse, pad, headset or keyboard.
  CControlUI* PageRoot(const QString& page) override;
  bool Plug(const QString& kind) override;
  bool Unplug(const QString& kind) override;
  bool Notify(const QString& kind, int usage) override;
  bool SaveScreenshot(const QString& file) override;
  void Quit(int exitCode) override;

 private:
  CMainWnd& m_window;
  std::shared_ptr<EmulatedBus> m_bus;
  std::function<void(int)> m_quit;
  // Devices a script unplugged: plugged again, they keep their memory.
  std::vector<std::shared_ptr<EmulatedDevice>> m_unplugged;
};

// Writes the main window, with the windows it owns drawn where they lie
// over it, as a PNG; false when it could not.
bool SaveWindowPng(CMainWnd& window, const QString& file);

}  // namespace zodez
