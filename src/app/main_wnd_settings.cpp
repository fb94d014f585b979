// The main window's side of the settings window: opening it with what it
// shows (the update targets of the devices present), and passing a newly
// applied language on to it and to the pages.

#include <QWidget>

#include "app/main_wnd.h"
#include "app/set_wnd.h"
#include "net/update_check.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {

// One HID version per device kind row: the device holding the kind's slot,
// 0 when none is plugged.
std::vector<int32_t> CMainWnd::DeviceVersions() const {
  std::vector<int32_t> versions(m_kinds.size(), 0);
  for (size_t k = 0; k < m_kinds.size(); ++k) {
    const DeviceKindEntry& kind = m_kinds[k];
    const int slot = FindSlot(m_slots, static_cast<uint16_t>(kind.vendorId),
                              static_cast<uint16_t>(kind.productId), static_cast<uint16_t>(kind.deviceType),
                              static_cast<uint16_t>(kind.role));
    if (slot < 0 || static_cast<size_t>(slot) >= m_present.size()) continue;
    if (m_present[static_cast<size_t>(slot)]) versions[k] = m_versions[static_cast<size_t>(slot)];
  }
  return versions;
}

// Runs the settings window modally; returns once it closed. A second
// request while it is open is ignored.
void CMainWnd::OpenSettings() {
  if (SettingsWindowOpen()) return;
  std::vector<UpdateTarget> table = UpdateTargetTable();
  ApplyUpdateKeyConfiguration(table, m_settings);
  const std::vector<int32_t> versions = DeviceVersions();
  std::vector<UpdateTarget> targets = SelectUpdateTargets(std::move(table), versions, ReadInstalledVersion());

  SetWndServices services;
  services.autostart = m_options.autostart.get();
  services.languageConfig = m_options.languageConfig;
  services.dataFolder = AppPaths::Current().UserDataFolder();
  services.server = UpdateServerFromSettings(m_settings);
  CloseWindowOf(m_popup);  // the skin window gives way
  m_popup = nullptr;
  LogTrace("main", "settings window opens");
  ShowSettingsWindow(GetHWND(), m_pm.GetDPI(), m_language.CurrentIndex(), std::move(targets), std::move(services));
}

void CMainWnd::OnLanguageApplied() {
  if (CSetWnd* settings = OpenSettingsWindow()) settings->SendMessage(CSetWnd::kApplyLanguage, 0, 0);
  for (IPageNotifications* page : m_pages) page->RefreshTexts();
}

}  // namespace zodez
