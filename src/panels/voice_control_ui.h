#pragma once
// CVoice6533ControlUI ("Voice6533ControlItem", built from
// XML/CustomControlXML/Voice6533Control.xml): the headset's microphone and
// monitoring (level and on/off), the equaliser presets and band sliders,
// and the user equalisers (name list, name field, save and delete). The
// panel holds no audio values: the page shows its settings here and reads
// the user's edits back. Showing never notifies, so a display update is
// never taken for a user's change.
//
// Each control is looked up by name on first use; an operation whose
// control is missing does nothing (getters answer -1, counts 0).

#include <string>
#include <utility>
#include <vector>

#include "dui/container.h"

namespace zodez {

class CComboUI;
class CSliderUI;

class CVoice6533ControlUI : public CHorizontalLayoutUI {
 public:
  static constexpr int kEqTypes = 13;  // 12 presets and the user type
  static constexpr int kBands = 10;

  CDuiString GetClass() const override { return "Voice6533Control"; }

  void SetDeviceKind(int kind) { m_kind = kind; }
  int GetDeviceKind() const { return m_kind; }

  // ------------------------------------------------------------- equaliser
  // Selects option "6533_eq_option_" T (1-13), every other cleared; 0 clears all.
  void SelectEqTypeOption(int type);
  int GetEqTypeOption() const { return m_eqType; }
  void SetBandSlider(int band, int value);
  int GetBandSlider(int band);
  // Enables the user equaliser row ("custom_eq_option_layout").
  void EnableUserEqLayout(bool on);
  // The equaliser is not served by the card: its controls are greyed out
  // and TIP (the reason) is their tool tip and the note under them. An
  // empty TIP with SERVED false still greys them out.
  void ShowEqualizerServed(bool served, const CDuiString& tip);
  bool EqualizerServed() const { return m_eqServed; }
  // The tick "keep the equaliser when Zodez is closed" (greyed out with the
  // equaliser); showing it never notifies.
  static constexpr const char* kKeepEffectsCheck = "6533_keep_effects_check";
  void SetKeepEffectsOption(bool on);
  bool IsKeepEffectsOn();

  // ------------------------------------------------------ user equalisers
  CDuiString GetUserEqNameEdit();
  void SetUserEqNameEdit(const CDuiString& text);
  void AddUserEqName(const CDuiString& name);
  int GetUserEqSelection();
  int GetUserEqCount();
  // Selects entry I (-1: none) without notifying and empties the name field.
  void SelectUserEq(int index);
  void RemoveUserEq(int index);
  void RemoveAllUserEq();
  CDuiString GetUserEqName(int index);

  // ------------------------------------------------ microphone, monitoring
  void SetMicOption(bool on);
  bool IsMicOptionOn();
  void SetMonitorOption(bool on);
  bool IsMonitorOptionOn();
  void SetMicSlider(int value);
  int GetMicSlider();
  void SetMonitorSlider(int value);
  int GetMonitorSlider();
  // A control the card does not serve: greyed out with TIP as its tool tip.
  void ShowMicServed(bool level, bool mute, const CDuiString& tip);
  void ShowMonitorServed(bool level, bool mute, const CDuiString& tip);

  // The number N of "6533_eq_option_N" / "6533_eq_hz_slider_N" in NAME, or -1.
  static int EqOptionOf(const CDuiString& name);
  static int BandOf(const CDuiString& name);

 private:
  CControlUI* Find(const char* name);
  template <class T>
  T* Ctl(const QString& name) {
    return dynamic_cast<T*>(Find(name.toUtf8().constData()));
  }
  CComboUI* NameCombo();
  // Shows VALUE in the value label next to slider NAME.
  void ShowLevel(const char* valueLabel, int value);
  void Offer(const char* name, bool served, const CDuiString& tip, const CDuiString& servedTip);

  int m_kind = 0;
  int m_eqType = 0;
  bool m_eqServed = true;
  std::vector<std::pair<std::string, CControlUI*>> m_found;
};

}  // namespace zodez
