#pragma once
// CLightControlUI: the lighting panel of every device page
// ("LightControlItem", built from XML/CustomControlXML/LightControl.xml).
// It shows a page's light settings and turns the user's edits into new
// settings; it holds no lighting values of its own. Showing settings never
// notifies, so a display update is never taken for a user's change.
//
// A page hands each of its notifications to Interpret(); what comes back
// says what the user asked for (new settings to commit, whether the page
// leaves synchronised lighting, whether a palette drag is still going on,
// or the start of synchronised lighting). The page then commits through its
// editor and refreshes its preview.

#include <cstdint>
#include <string>
#include <vector>

#include "dui/container.h"
#include "dui/palette.h"
#include "pages/light_panel_view.h"
#include "panels/light_mode_layout.h"
#include "protocol/device_records.h"

namespace zodez {

class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
struct TNotifyUI;

// The palette of the lighting panel: as the plain palette, and on release
// one more "colorchanged" with lParam 1, so a drag can be committed once at
// its end.
class CLightPaletteUI : public CColorPaletteUI {
 public:
  static constexpr LPARAM kReleased = 1;
  CDuiString GetClass() const override { return "LightPalette"; }
  void DoEvent(TEventUI& event) override;

 private:
  bool m_pressed = false;
};

class CLightControlUI : public CHorizontalLayoutUI, public ILightPanelView {
 public:
  CDuiString GetClass() const override { return "LightControl"; }

  void SetPanelKind(int kind) override { m_kind = kind; }
  int GetPanelKind() const { return m_kind; }
  // Fills the mode combo with text keys NAMES (hidden where FLAGS is 0) and
  // sets both sliders' maxima.
  void FillModeList(const std::vector<std::string>& names, const std::vector<int>& flags, int brightnessMax,
                    int speedMax) override;

  void ShowLightSettings(const LightSettings& s) override;
  void SelectMode(int mode);
  int GetSelectedMode();
  void SelectCustomMode(int index);
  int GetSelectedCustomMode();
  void SetBrightnessLevel(int level);
  int GetBrightnessLevel();
  void SetSpeedLevel(int level);
  int GetSpeedLevel();
  void SetRedText(const CDuiString& text);
  void SetGreenText(const CDuiString& text);
  void SetBlueText(const CDuiString& text);
  CDuiString GetRedText();
  CDuiString GetGreenText();
  CDuiString GetBlueText();
  void SetPaletteColour(DWORD argb);
  DWORD GetPaletteColour();
  DWORD GetOptionColour(int n);
  void SetSwatchColour(DWORD argb);
  // Display only: never notifies.
  void SetMulticolour(bool on);
  bool IsMulticolour();
  void SetDirection(int direction);
  void ShowSyncButton(bool show);
  void ApplyModeLayout(int kind, int mode);
  void SetSyncPossible(bool possible) override;
  bool SyncPossible() const { return m_syncPossible; }

  // True when MSG came from this panel; ACTION then says what to do.
  // CURRENT is the page's light settings.
  bool Interpret(const TNotifyUI& msg, const LightSettings& current, LightPanelAction& action) override;

  // The number typed into a colour edit: no number counts as 0, above 255
  // is 255. Negative numbers count as 0 too.
  static uint8_t ColourValue(const CDuiString& text);

 private:
  CControlUI* Find(const char* name);
  template <class T>
  T* FindAs(const char* name) {
    return dynamic_cast<T*>(Find(name));
  }
  bool Owns(const CControlUI* control) const;
  void ShowRgb(uint8_t r, uint8_t g, uint8_t b);
  void ApplyGroup(const char* name, const GroupLook& look);
  // CHANNEL: 0 red, 1 green, 2 blue.
  LightPanelAction ColourEdit(int channel, const LightSettings& current);

  int m_kind = 0;
  bool m_syncPossible = false;
  std::vector<std::pair<std::string, CControlUI*>> m_found;
};

}  // namespace zodez
