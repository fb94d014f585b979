#pragma once
// What a device page asks of its lighting panel ("LightControlItem"): show
// the page's light settings, and say what a notification of the panel's
// controls asks for. The panel (panels/light_control_ui.h) implements it;
// pages find it by name and reach it only through this view.

#include <string>
#include <vector>

#include "dui/paint_manager.h"
#include "protocol/device_records.h"

namespace zodez {

struct LightPanelAction {
  enum class Kind { None, Change, StartSync };
  Kind kind = Kind::None;
  LightSettings settings;   // Change: the page's settings with the edit applied
  bool leavesSync = false;  // Change: the page leaves synchronised lighting
  bool dragging = false;    // Change: a palette drag goes on (preview it; commit now and then)
};

class ILightPanelView {
 public:
  virtual ~ILightPanelView() = default;
  // The device kind whose mode table applies: 1 keyboard, 2 mouse, 3 pad, 7 headset.
  virtual void SetPanelKind(int kind) = 0;
  // Mode names are text keys; a mode whose flag is 0 is hidden.
  virtual void FillModeList(const std::vector<std::string>& names, const std::vector<int>& flags, int brightnessMax,
                            int speedMax) = 0;
  // Display only: never notifies.
  virtual void ShowLightSettings(const LightSettings& settings) = 0;
  virtual void SetSyncPossible(bool possible) = 0;
  // True when MSG came from this panel; ACTION then says what to do.
  // CURRENT is the page's light settings.
  virtual bool Interpret(const TNotifyUI& msg, const LightSettings& current, LightPanelAction& action) = 0;
};

// The page's lighting panel, or null.
inline ILightPanelView* AsLightPanel(CControlUI* control) { return dynamic_cast<ILightPanelView*>(control); }

}  // namespace zodez
