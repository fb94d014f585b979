// The mouse page's lighting: the lighting panel's edits go through the
// mouse editor (profile saved, settings record written), and the preview
// shows what the profile holds.

#include "pages/zodez_device.h"
#include "platform/app_paths.h"
#include "profile/light_library.h"

namespace zodez {
namespace {

constexpr int kMousePanelKind = 2;
constexpr std::size_t kMouseLightNamesKind = 1;  // the mouse's entry in "default_light.json"
constexpr int kLevelMax = 4;

}  // namespace

void CHalvorenZodezDevice::InitLightPanel() {
  ILightPanelView* panel = LightPanel();
  if (!panel) return;
  panel->SetPanelKind(kMousePanelKind);
  const DefaultLightNames names = ReadDefaultLightNames(AppPaths::Current().DefaultDataFolder(), kMouseLightNamesKind);
  std::vector<std::string> keys;
  std::vector<int> flags;
  for (const LightModeName& mode : names.modes.value_or(std::vector<LightModeName>{})) {
    keys.push_back(QString::fromStdWString(mode.labelKey).toStdString());
    flags.push_back(mode.visible ? 1 : 0);
  }
  panel->FillModeList(keys, flags, kLevelMax, kLevelMax);
  panel->SetSyncPossible(SynchronisedLightingPossible());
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
