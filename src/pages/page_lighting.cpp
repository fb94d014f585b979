// The device page's side of its lighting panel: every kind commits the
// panel's edits the same way, through its own CommitLightSettings.

#include "pages/device_page.h"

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
