/*
 * Serves a --ui-script run: it finds device pages by word, plugs and unplugs emulated devices,
 * makes them send consumer usages, saves window screenshots and ends the run through the quit
 * callback. A device a script unplugs is kept in m_unplugged, so a later Plug of the same kind
 * puts that same object back on the bus rather than a new one. When the program runs on real
 * devices the bus is null, and every plug, unplug and notify call returns false.
 */
#include "app/app_script_host.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/device_selector.h"
#include "app/main_wnd.h"
#include "emulator/emulated_devices.h"
#include "pages/device_page.h"

namespace zodez {

AppUiScriptHost::AppUiScriptHost(CMainWnd& window, std::shared_ptr<EmulatedBus> bus, std::function<void(int)> quit)
    : m_window(window), m_bus(std::move(bus)), m_quit(std::move(quit)) {}

CControlUI* AppUiScriptHost::PageRoot(const QString& page) {
  const DeviceSelector* selector = m_window.Selector();
  if (!selector) return nullptr;
  // The words a script may use for PAGE. PageOfType compares by page kind, so "mouse" also finds a
  // wireless mouse's page.
  static const std::pair<const char*, int> kPages[] = {
      {"mouse", kDeviceMouse}, {"pad", kDeviceMousePad}, {"headset", kDeviceHeadset}, {"keyboard", kDeviceKeyboard}};
  for (const auto& [name, type] : kPages) {
    if (page == QLatin1String(name)) return selector->PageOfType(type);
  }
  return nullptr;
}

bool AppUiScriptHost::Plug(const QString& kind) {
  const std::optional<EmulatedKind> parsed = ParseEmulatedKind(kind.toStdString());
  if (!m_bus || !parsed) return false;
  // A held-back device of that kind is put back before a new one is made. The iterator is erased
  // before Replug, and the loop returns at once, so the erased iterator is never advanced.
  for (auto it = m_unplugged.begin(); it != m_unplugged.end(); ++it) {
    if ((*it)->Kind() != *parsed) continue;
    const std::shared_ptr<EmulatedDevice> device = *it;
    m_unplugged.erase(it);
    return m_bus->Replug(device);
  }
  // With none held back, the bus makes a fresh device of that kind.
  return m_bus->Plug(*parsed) != nullptr;
}

bool AppUiScriptHost::Unplug(const QString& kind) {
  const std::optional<EmulatedKind> parsed = ParseEmulatedKind(kind.toStdString());
  if (!m_bus || !parsed) return false;
  const std::shared_ptr<EmulatedDevice> device = m_bus->FindDevice(*parsed);
  if (!device || !m_bus->Unplug(device)) return false;
  // Kept so that Plug can put this same device back later.
  m_unplugged.push_back(device);
  return true;
}

bool AppUiScriptHost::Notify(const QString& kind, int usage) {
  const std::optional<EmulatedKind> parsed = ParseEmulatedKind(kind.toStdString());
  // The usage must fit in 16 bits, so a negative value or 0x10000 fails before any device is
  // looked up.
  if (!m_bus || !parsed || usage < 0 || usage > 0xFFFF) return false;
  const std::shared_ptr<EmulatedDevice> device = m_bus->FindDevice(*parsed);
  return device && device->SendConsumerUsage(static_cast<uint16_t>(usage));
}

bool AppUiScriptHost::SaveScreenshot(const QString& file) {
  return SaveWindowPng(m_window, file);
}

void AppUiScriptHost::Quit(int exitCode) {
  m_quit(exitCode);
}

bool SaveWindowPng(CMainWnd& window, const QString& file) {
  QWidget* host = window.GetHWND();
  if (!host) return false;
  QImage image = host->grab().toImage();
  if (image.isNull()) return false;
  // The windows open over it (the settings window, a message box) are part
  // of what the user sees there.
  QPainter painter(&image);
  for (QWidget* owned : QApplication::topLevelWidgets()) {
    // Only visible top-level windows whose parent is the main window are drawn. Each is offset
    // from the window's corner: a dialog at (300,200) over a window at (100,100) lands at
    // (200,100) in the image.
    if (owned == host || owned->parentWidget() != host || !owned->isVisible()) continue;
    painter.drawPixmap(owned->geometry().topLeft() - host->geometry().topLeft(), owned->grab());
  }
  painter.end();
  return image.save(file, "PNG");
}

}  // namespace zodez
