// The device page's side of its lighting panel: every kind commits the
// panel's edits the same way, through its own CommitLightSettings.

#include "pages/device_page.h"
#include "platform/app_paths.h"
#include "profile/light_library.h"

namespace zodez {
namespace {

// While a palette drag goes on the device and the profile hear of it at most this often.
constexpr std::chrono::milliseconds kDragCommitInterval{100};

}  // namespace

ILightPanelView* CHalvorenUSBDevice::LightPanel() {
  if (!m_lightPanelLookedUp) {
    m_lightPanel = AsLightPanel(FindInPage("LightControlItem"));
    m_lightPanelLookedUp = m_lightPanel != nullptr;
  }
  return m_lightPanel;
}

bool CHalvorenUSBDevice::SetUpLightPanel(int panelKind, std::size_t namesKind) {
  constexpr int kLevelMax = 4;  // brightness and speed run 0-4
  ILightPanelView* panel = LightPanel();
  if (!panel) return false;
  panel->SetPanelKind(panelKind);
  const DefaultLightNames names = ReadDefaultLightNames(AppPaths::Current().DefaultDataFolder(), namesKind);
  std::vector<std::string> keys;
  std::vector<int> flags;
  for (const LightModeName& mode : names.modes.value_or(std::vector<LightModeName>{})) {
    keys.push_back(QString::fromStdWString(mode.labelKey).toStdString());
    flags.push_back(mode.visible ? 1 : 0);
  }
  panel->FillModeList(keys, flags, kLevelMax, kLevelMax);
  panel->SetSyncPossible(SynchronisedLightingPossible());
  return true;
}

bool CHalvorenUSBDevice::CommitLightSettings(const LightSettings& settings) {
  m_light = settings;
  PreviewLightSettings(settings);
  return true;
}

bool CHalvorenUSBDevice::HandleLightNotify(TNotifyUI& msg) {
  ILightPanelView* panel = LightPanel();
  LightPanelAction action;
  if (!panel || !panel->Interpret(msg, m_light, action)) return false;
  // Starting synchronised lighting is the main window's.
  if (action.kind != LightPanelAction::Kind::Change) return true;
  if (action.leavesSync) SetLightingSynchronised(false);
  const auto now = std::chrono::steady_clock::now();
  if (action.dragging && now - m_lastDragCommit < kDragCommitInterval) {
    // Shown at once; the profile and the device get it with a later move or the release.
    m_light = action.settings;
    PreviewLightSettings(action.settings);
    return true;
  }
  m_lastDragCommit = action.dragging ? now : std::chrono::steady_clock::time_point{};
  CommitLightSettings(action.settings);
  return true;
}

}  // namespace zodez
