/*
 * Drives a headset audio panel: preset equaliser options, ten band sliders, a combo of user
 * equaliser names with a name edit, and microphone and monitoring options with their sliders.
 * Controls are found by name inside the panel and cached on the first hit. Setters do nothing when
 * a control is absent, and getters then return -1, 0, false or an empty string.
 * ShowEqualizerServed sets the flag that gates the user equaliser row. Each Show…Served call
 * enables or greys out its controls and, when unserved, adds the given reason to their tool tips.
 */
#include "panels/voice_control_ui.h"

#include "dui/combo.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

// Height given to each name item added to the combo.
constexpr int kNameItemHeight = 30;
// The bands' centre frequencies, for the sliders' names.
constexpr int kBandHertz[CVoice6533ControlUI::kBands] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// The user equaliser row's controls, enabled together with their layout by EnableUserEqLayout.
const char* const kEqControls[] = {"custom_eq_name_combo", "custom_eq_name_edit", "hs_EQ_btn_save",
                                   "hs_EQ_btn_delete"};

// For example, Numbered("6533_eq_option_", 2) gives "6533_eq_option_2".
QString Numbered(const char* prefix, int n) { return QString::fromUtf8(prefix) + QString::number(n); }

}  // namespace

// Only hits are cached, for good; a name that is not found is searched again on each call.
CControlUI* CVoice6533ControlUI::Find(const char* name) {
  for (const auto& [known, control] : m_found)
    if (known == name) return control;
  CControlUI* control = FindInside(this, name);
  if (control) m_found.emplace_back(name, control);
  return control;
}

CComboUI* CVoice6533ControlUI::NameCombo() { return dynamic_cast<CComboUI*>(Find("custom_eq_name_combo")); }

// Equaliser options are numbered 1..kEqTypes; anything else gives -1.
int CVoice6533ControlUI::EqOptionOf(const CDuiString& name) {
  const int type = NameIndex(name, "6533_eq_option_");
  return type >= 1 && type <= kEqTypes ? type : -1;
}

// Bands are numbered 0..kBands-1, so "6533_eq_hz_slider_10" gives -1.
int CVoice6533ControlUI::BandOf(const CDuiString& name) {
  const int band = NameIndex(name, "6533_eq_hz_slider_");
  return band >= 0 && band < kBands ? band : -1;
}

// ------------------------------------------------------------- equaliser

void CVoice6533ControlUI::SelectEqTypeOption(int type) {
  for (int t = 1; t <= kEqTypes; ++t) {
    if (auto* option = Ctl<COptionUI>(Numbered("6533_eq_option_", t))) option->Selected(false, false);
  }
  // A type out of range stores 0 and leaves every option cleared.
  m_eqType = type >= 1 && type <= kEqTypes ? type : 0;
  if (m_eqType == 0) return;
  if (auto* option = Ctl<COptionUI>(Numbered("6533_eq_option_", m_eqType))) option->Selected(true, false);
}

void CVoice6533ControlUI::SetBandSlider(int band, int value) {
  if (auto* slider = Ctl<CSliderUI>(Numbered("6533_eq_hz_slider_", band))) slider->SetValue(value);
}

int CVoice6533ControlUI::GetBandSlider(int band) {
  auto* slider = Ctl<CSliderUI>(Numbered("6533_eq_hz_slider_", band));
  // Returns -1 when the slider is missing.
  return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::EnableUserEqLayout(bool on) {
  SetEnabledLook(Find("custom_eq_option_layout"), on);
  // The row's controls follow it (a layout does not pass its state on),
  // and stay greyed out while the card has no equaliser.
  for (const char* name : kEqControls) {
    SetEnabledLook(Find(name), on && m_eqServed);
  }
}

// Enables or greys out NAME and sets its tool tip. When unserved, the tip is the text for
// SERVEDTIP with TIP appended after a dash, or that text alone when TIP is empty.
void CVoice6533ControlUI::Offer(const char* name, bool served, const CDuiString& tip, const CDuiString& servedTip) {
  CControlUI* control = Find(name);
  if (!control) return;
  SetEnabledLook(control, served);
  // Served: the control's own tip names it; otherwise it says why not.
  if (served) {
    control->SetToolTip(servedTip);
  } else {
    const CDuiString own = CResourceManager::GetInstance().GetText(servedTip);
    control->SetToolTip(tip.isEmpty() ? own : own + " \u2014 " + tip);
  }
}

void CVoice6533ControlUI::ShowEqualizerServed(bool served, const CDuiString& tip) {
  m_eqServed = served;
  for (int t = 1; t <= kEqTypes; ++t) {
    const QByteArray name = Numbered("6533_eq_option_", t).toUtf8();
    Offer(name.constData(), served, tip, "eq_type_tip");
  }
  for (int band = 0; band < kBands; ++band) {
    const QByteArray name = Numbered("6533_eq_hz_slider_", band).toUtf8();
    // Each slider is named by its band, for screen readers.
    Offer(name.constData(), served, tip, CResourceManager::GetInstance().GetText("eq_band_tip").arg(kBandHertz[band]));
  }
  // A plain tick: no option colours, only its enabled state and tip.
  if (CControlUI* keep = Find(kKeepEffectsCheck)) {
    keep->SetEnabled(served);
    const CDuiString own = CResourceManager::GetInstance().GetText("eq_keep_tip");
    keep->SetToolTip(served ? CDuiString("eq_keep_tip") : tip.isEmpty() ? own : own + " \u2014 " + tip);
  }
  if (CControlUI* note = Find("6533_eq_unavailable")) {
    // The note is visible only when unserved. Its text is TIP, or the generic unavailable text
    // when TIP is empty.
    note->SetVisible(!served);
    note->SetText(tip.isEmpty() ? CResourceManager::GetInstance().GetText("audio_unavailable_text") : tip);
  }
  // The user row is enabled only when the last equaliser type is selected, and EnableUserEqLayout
  // also needs m_eqServed before it enables the row's controls.
  EnableUserEqLayout(m_eqType == kEqTypes);
}

// ------------------------------------------------------ user equalisers

CDuiString CVoice6533ControlUI::GetUserEqNameEdit() {
  CControlUI* edit = Find("custom_eq_name_edit");
  // The text is trimmed, so a name of only spaces reads as empty.
  return edit ? edit->GetText().trimmed() : CDuiString();
}

void CVoice6533ControlUI::SetUserEqNameEdit(const CDuiString& text) {
  if (CControlUI* edit = Find("custom_eq_name_edit")) edit->SetText(text);
}

void CVoice6533ControlUI::AddUserEqName(const CDuiString& name) {
  CComboUI* combo = NameCombo();
  if (!combo) return;
  // The name is stored both as the shown text and as user data, which GetUserEqName reads back.
  auto* item = new CListLabelElementUI();
  item->SetFixedHeight(kNameItemHeight);
  item->SetText(name);  // the user's own text, never a language key
  item->SetUserData(name);
  combo->Add(item);
}

int CVoice6533ControlUI::GetUserEqSelection() {
  CComboUI* combo = NameCombo();
  return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetUserEqCount() {
  CComboUI* combo = NameCombo();
  return combo ? combo->GetCount() : 0;
}

void CVoice6533ControlUI::SelectUserEq(int index) {
  // An index out of range deselects. The name edit is cleared afterwards in every case, even
  // without a combo.
  if (CComboUI* combo = NameCombo()) combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false, false);
  SetUserEqNameEdit(CDuiString());
}

void CVoice6533ControlUI::RemoveUserEq(int index) {
  CComboUI* combo = NameCombo();
  if (!combo || index < 0 || index >= combo->GetCount()) return;
  // Deselects before removing, then reselects the same entry at its new index. For example, with
  // entry 3 selected, removing entry 1 reselects entry 2. Removing the selected entry leaves
  // nothing selected.
  const int selected = combo->GetCurSel();
  combo->SelectItem(-1, false, false);
  combo->RemoveAt(index);
  if (selected >= 0 && selected != index) combo->SelectItem(selected > index ? selected - 1 : selected, false, false);
}

void CVoice6533ControlUI::RemoveAllUserEq() {
  if (CComboUI* combo = NameCombo()) {
    // Closes the drop-down and clears the selection before the items are removed.
    combo->CloseDropDown();
    combo->SelectItem(-1, false, false);
    combo->RemoveAll();
  }
}

CDuiString CVoice6533ControlUI::GetUserEqName(int index) {
  CComboUI* combo = NameCombo();
  CControlUI* item = combo ? combo->GetItemAt(index) : nullptr;
  // Reads the user data, not the shown text. When no item comes back for INDEX, the result is an
  // empty string.
  return item ? item->GetUserData() : CDuiString();
}

// ------------------------------------------------ microphone, monitoring

void CVoice6533ControlUI::ShowLevel(const char* valueLabel, int value) {
  if (CControlUI* label = Find(valueLabel)) label->SetText(QString::number(value));
}

void CVoice6533ControlUI::SetMicOption(bool on) {
  if (auto* option = Ctl<COptionUI>("6533_MicIn_option")) option->Selected(on, false);
}

bool CVoice6533ControlUI::IsMicOptionOn() {
  auto* option = Ctl<COptionUI>("6533_MicIn_option");
  return option && option->IsSelected();
}

void CVoice6533ControlUI::SetKeepEffectsOption(bool on) {
  if (auto* check = Ctl<COptionUI>(kKeepEffectsCheck)) check->Selected(on, false);
}

bool CVoice6533ControlUI::IsKeepEffectsOn() {
  auto* check = Ctl<COptionUI>(kKeepEffectsCheck);
  return check && check->IsSelected();
}

void CVoice6533ControlUI::SetMonitorOption(bool on) {
  if (auto* option = Ctl<COptionUI>("6533_MicMoniter_option")) option->Selected(on, false);
}

bool CVoice6533ControlUI::IsMonitorOptionOn() {
  auto* option = Ctl<COptionUI>("6533_MicMoniter_option");
  return option && option->IsSelected();
}

void CVoice6533ControlUI::SetMicSlider(int value) {
  if (auto* slider = Ctl<CSliderUI>("6533_MicIn_slider")) slider->SetValue(value);
  // The label shows the slider's value as read back rather than VALUE, so it matches what the
  // slider holds; with no slider it shows -1.
  ShowLevel("6533_MicIn_value", GetMicSlider());
}

int CVoice6533ControlUI::GetMicSlider() {
  auto* slider = Ctl<CSliderUI>("6533_MicIn_slider");
  return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetMonitorSlider(int value) {
  if (auto* slider = Ctl<CSliderUI>("6533_MicMoniter_slider")) slider->SetValue(value);
  // As with the microphone, the label mirrors the slider's value as read back.
  ShowLevel("6533_MicMoniter_value", GetMonitorSlider());
}

int CVoice6533ControlUI::GetMonitorSlider() {
  auto* slider = Ctl<CSliderUI>("6533_MicMoniter_slider");
  return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::ShowMicServed(bool level, bool mute, const CDuiString& tip) {
  // Level and mute are offered separately, so a card may serve one without the other.
  Offer("6533_MicIn_slider", level, tip, "mic_level_tip");
  Offer("6533_MicIn_option", mute, tip, "mic_on_tip");
}

void CVoice6533ControlUI::ShowMonitorServed(bool level, bool mute, const CDuiString& tip) {
  // Monitoring is split the same way, into level and mute.
  Offer("6533_MicMoniter_slider", level, tip, "monitor_level_tip");
  Offer("6533_MicMoniter_option", mute, tip, "monitor_on_tip");
}

}  // namespace zodez
