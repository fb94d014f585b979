#pragma once
// CMagicControlUI ("MagicControlItem", built from
// XML/CustomControlXML/MagicControl.xml): the headset's voice changer, on
// or off, and its four voice types. As the equaliser panel, it shows what
// the page hands it and never notifies while showing.

#include <string>
#include <utility>
#include <vector>

#include "dui/container.h"

namespace zodez {

class CMagicControlUI : public CHorizontalLayoutUI {
 public:
  static constexpr int kVoiceTypes = 4;

  CDuiString GetClass() const override { return "MagicControl"; }

  void SetDeviceKind(int kind) { m_kind = kind; }
  int GetDeviceKind() const { return m_kind; }

  // Selects "magic_enable_option" and enables the voice types with it.
  void SetVoiceChangerOption(bool on);
  bool IsVoiceChangerOn();
  // Selects option "magic_option_" T (1-4), every other cleared; 0 clears all.
  void SelectVoiceTypeOption(int type);
  int GetVoiceTypeOption() const { return m_type; }
  void EnableVoiceTypeLayout(bool on);
  // The card has no voice changer: every control greyed out, TIP (the
  // reason) as their tool tip and the note under them.
  void ShowVoiceChangerServed(bool served, const CDuiString& tip);
  bool VoiceChangerServed() const { return m_served; }

  // The number of "magic_option_N" in NAME (1-4), or -1.
  static int VoiceTypeOf(const CDuiString& name);

 private:
  CControlUI* Find(const char* name);

  int m_kind = 0;
  int m_type = 0;
  bool m_served = true;
  std::vector<std::pair<std::string, CControlUI*>> m_found;
};

}  // namespace zodez
