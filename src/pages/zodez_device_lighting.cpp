// The mouse page's lighting: the lighting panel's edits go through the
// mouse editor (profile saved, settings record written), and the preview
// shows what the profile holds.

#include "pages/zodez_device.h"

namespace zodez {
namespace {

constexpr int kMousePanelKind = 2;
constexpr std::size_t kMouseLightNamesKind = 1;  // the mouse's entry in "default_light.json"

}  // namespace

void CHalvorenZodezDevice::InitLightPanel() {
  if (!SetUpLightPanel(kMousePanelKind, kMouseLightNamesKind)) return;
  ApplyLightSettings();
  RefreshLightPanel();
}

void CHalvorenZodezDevice::ApplyLightSettings() {
  SetLightSettings(Editor().Light());
  PreviewLightSettings(Editor().Light());
}

void CHalvorenZodezDevice::RefreshLightPanel() {
  if (ILightPanelView* panel = LightPanel()) panel->ShowLightSettings(GetLightSettings());
}

bool CHalvorenZodezDevice::CommitLightSettings(const LightSettings& settings) {
  if (settings == Editor().Light()) {
    // Nothing new for the profile or the mouse (a drag that came back).
    SetLightSettings(settings);
    PreviewLightSettings(settings);
    return true;
  }
  const MouseEditResult result = Editor().SetLight(settings);
  if (result.Kept()) {
    ApplyLightSettings();
  } else {
    // Not stored: the preview still shows what the user picked.
    SetLightSettings(settings);
    PreviewLightSettings(settings);
  }
  return result.status == MouseEditStatus::kDone || result.status == MouseEditStatus::kQueued;
}

bool CHalvorenZodezDevice::OnLightNotify(TNotifyUI& msg) {
  return HandleLightNotify(msg);
}

}  // namespace zodez
