/*
 * Implements the lighting panel and its palette. Lookups find named child controls and cache them,
 * and the display setters push given values into those controls. ApplyModeLayout enables, shows
 * and relabels control groups from the table ModeLayoutFor returns for the panel kind and mode.
 * Interpret runs the other way: for a notification from one of the panel's own controls, it reads
 * the edited control, copies the page's current settings with that one value changed, brings the
 * related controls into line and returns the result as an action. The panel itself keeps only its
 * kind, the sync flag and the lookup cache.
 */
#include "panels/light_control_ui.h"

#include <algorithm>

#include "dui/combo.h"
#include "dui/edit.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/progress.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

// Alpha byte of a fully opaque colour; GetPaletteColour returns it alone, opaque black, when there
// is no palette.
constexpr DWORD kOpaque = 0xFF000000;

// Packs the channels into opaque ARGB; for example, (255, 128, 0) gives 0xFFFF8000.
DWORD Argb(uint8_t r, uint8_t g, uint8_t b) {
  return kOpaque | static_cast<DWORD>(r) << 16 | static_cast<DWORD>(g) << 8 | b;
}

// Copies the RGB bytes of ARGB into S and drops alpha; taking a single colour also switches
// multicolour off, so callers need not.
void TakeColour(LightSettings& s, DWORD argb) {
  s.multiColor = 0;
  s.red = static_cast<uint8_t>(argb >> 16);
  s.green = static_cast<uint8_t>(argb >> 8);
  s.blue = static_cast<uint8_t>(argb);
}

// Applies one tristate through the setter SET: Leave touches nothing, On passes true and Off
// passes false. A missing control is skipped.
void SetTri(CControlUI* control, Tri tri, void (CControlUI::*set)(bool)) {
  if (control && tri != Tri::Leave) (control->*set)(tri == Tri::On);
}

}  // namespace

// ------------------------------------------------------------- palette

void CLightPaletteUI::DoEvent(TEventUI& event) {
  // Decided before the base class runs, from whether a press began on this palette, so a button-up
  // with no press of its own sends nothing extra.
  const bool release = event.Type == UIEVENT_BUTTONUP && m_pressed;
  // A press counts only while the palette is enabled, so a disabled palette never reports a
  // release.
  if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled()) m_pressed = true;
  CColorPaletteUI::DoEvent(event);
  if (!release) return;
  m_pressed = false;
  // This extra notification comes after the base class's own handling and carries kReleased in
  // lParam; Interpret treats every other colorchanged as a drag still going on.
  if (m_pManager) m_pManager->SendNotify(this, "colorchanged", GetSelectColor(), kReleased);
}

// ------------------------------------------------------------- lookups

CControlUI* CLightControlUI::Find(const char* name) {
  // Names looked up before are answered from m_found by a linear scan, without searching the
  // control tree again.
  for (const auto& [known, control] : m_found)
    if (known == name) return control;
  // Only on a miss is the tree under the panel searched.
  CControlUI* control = FindInside(this, name);
  // Remember only what exists: a layout may gain it later (tests build in steps).
  if (control) m_found.emplace_back(name, control);
  return control;
}

// Interpret uses this to ignore notifications from controls outside the panel, since the page
// hands it all of its notifications.
bool CLightControlUI::Owns(const CControlUI* control) const { return IsInside(control, this); }

// ------------------------------------------------------------- display

void CLightControlUI::FillModeList(const std::vector<std::string>& names, const std::vector<int>& flags,
                                   int brightnessMax, int speedMax) {
  // Rebuilding removes every item first, so the mode indexes follow the positions in NAMES.
  if (auto* combo = FindAs<CComboUI>("light_combo_modeSelect")) {
    combo->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
      auto* item = new CListLabelElementUI;
      const CDuiString name = QString::fromStdString(names[i]);
      item->SetFixedHeight(30);
      item->SetResourceText(true);
      item->SetText(name);
      item->SetUserData(name);
      // An item is hidden when its flag is 0 or when FLAGS is shorter than NAMES. For example,
      // with five names and three flags, items 3 and 4 are hidden but still hold indexes 3 and 4.
      item->SetVisible(i < flags.size() && flags[i] != 0);
      combo->Add(item);
    }
  }
  // The slider maxima are set even when no mode combo is found.
  if (auto* slider = FindAs<CSliderUI>("deng_light_slider")) slider->SetMaxValue(brightnessMax);
  if (auto* slider = FindAs<CSliderUI>("deng_speed_slider")) slider->SetMaxValue(speedMax);
}

void CLightControlUI::ShowLightSettings(const LightSettings& s) {
  SelectMode(s.mode);
  SetBrightnessLevel(s.brightness);
  SetSpeedLevel(s.speed);
  ShowRgb(s.red, s.green, s.blue);
  // The palette and swatch take the same colour as the RGB edits, with full alpha.
  SetPaletteColour(Argb(s.red, s.green, s.blue));
  SetMulticolour(s.multiColor != 0);
  SetDirection(s.effect);
  // The layout is applied last, after every value is already in its control.
  ApplyModeLayout(m_kind, s.mode);
}

void CLightControlUI::ShowRgb(uint8_t r, uint8_t g, uint8_t b) {
  SetRedText(QString::number(r));
  SetGreenText(QString::number(g));
  SetBlueText(QString::number(b));
}

void CLightControlUI::SelectMode(int mode) {
  if (auto* combo = FindAs<CComboUI>("light_combo_modeSelect")) combo->SelectItem(mode, false, false);
  ApplyModeLayout(m_kind, mode);
}

int CLightControlUI::GetSelectedMode() {
  auto* combo = FindAs<CComboUI>("light_combo_modeSelect");
  return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectCustomMode(int index) {
  if (auto* combo = FindAs<CComboUI>("light_combo_custommodeSelect")) combo->SelectItem(index, false, false);
}

int CLightControlUI::GetSelectedCustomMode() {
  auto* combo = FindAs<CComboUI>("light_combo_custommodeSelect");
  return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetBrightnessLevel(int level) {
  if (auto* slider = FindAs<CSliderUI>("deng_light_slider")) slider->SetValue(level);
}
int CLightControlUI::GetBrightnessLevel() {
  auto* slider = FindAs<CSliderUI>("deng_light_slider");
  return slider ? slider->GetValue() : 0;
}
void CLightControlUI::SetSpeedLevel(int level) {
  if (auto* slider = FindAs<CSliderUI>("deng_speed_slider")) slider->SetValue(level);
}
int CLightControlUI::GetSpeedLevel() {
  auto* slider = FindAs<CSliderUI>("deng_speed_slider");
  return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetRedText(const CDuiString& text) {
  if (CControlUI* edit = Find("deng_edit_R")) edit->SetText(text);
}
void CLightControlUI::SetGreenText(const CDuiString& text) {
  if (CControlUI* edit = Find("deng_edit_G")) edit->SetText(text);
}
void CLightControlUI::SetBlueText(const CDuiString& text) {
  if (CControlUI* edit = Find("deng_edit_B")) edit->SetText(text);
}
CDuiString CLightControlUI::GetRedText() {
  CControlUI* edit = Find("deng_edit_R");
  return edit ? edit->GetText() : CDuiString();
}
CDuiString CLightControlUI::GetGreenText() {
  CControlUI* edit = Find("deng_edit_G");
  return edit ? edit->GetText() : CDuiString();
}
CDuiString CLightControlUI::GetBlueText() {
  CControlUI* edit = Find("deng_edit_B");
  return edit ? edit->GetText() : CDuiString();
}

// The swatch button follows the given colour even when there is no palette.
void CLightControlUI::SetPaletteColour(DWORD argb) {
  if (auto* palette = FindAs<CColorPaletteUI>("deng_Color_Pallet")) palette->SetSelectColor(argb);
  SetSwatchColour(argb);
}

DWORD CLightControlUI::GetPaletteColour() {
  auto* palette = FindAs<CColorPaletteUI>("deng_Color_Pallet");
  return palette ? palette->GetSelectColor() : kOpaque;
}

// Option N is the control named color_option_N, and its colour is its background colour; the
// result is 0 when the option is missing.
DWORD CLightControlUI::GetOptionColour(int n) {
  const std::string name = "color_option_" + std::to_string(n);
  CControlUI* option = Find(name.c_str());
  return option ? option->GetBkColor() : 0;
}

void CLightControlUI::SetSwatchColour(DWORD argb) {
  if (CControlUI* swatch = Find("deng_colordp_btn")) swatch->SetBkColor(argb);
}

void CLightControlUI::SetMulticolour(bool on) {
  if (auto* check = FindAs<COptionUI>("deng_7color_check")) check->Selected(on, false);
}

bool CLightControlUI::IsMulticolour() {
  auto* check = FindAs<COptionUI>("deng_7color_check");
  return check && check->IsSelected();
}

// Exactly one of the two options ends up selected: a nonzero value selects FXL and clears FXR, and
// 0 does the reverse.
void CLightControlUI::SetDirection(int direction) {
  auto* left = FindAs<COptionUI>("deng_FXL_check");
  auto* right = FindAs<COptionUI>("deng_FXR_check");
  if (left) left->Selected(direction != 0, false);
  if (right) right->Selected(direction == 0, false);
}

void CLightControlUI::ShowSyncButton(bool show) {
  // The button is shown only when synchronisation is possible and the mode layout wants it; if
  // either is false it is hidden.
  if (CControlUI* button = Find("deng_same_mode")) button->SetVisible(m_syncPossible && show);
}

// Enabled state first, then visibility; each Leave keeps whatever the previous layout left.
void CLightControlUI::ApplyGroup(const char* name, const GroupLook& look) {
  CControlUI* control = Find(name);
  SetTri(control, look.enabled, &CControlUI::SetEnabled);
  SetTri(control, look.visible, &CControlUI::SetVisible);
}

void CLightControlUI::ApplyModeLayout(int kind, int mode) {
  const LightModeLayout l = ModeLayoutFor(kind, mode);
  // A kind without a table changes nothing, so the previous layout stays.
  if (!l.known) return;
  ShowSyncButton(l.syncButton);
  ApplyGroup("lighteffect_layout", l.effect);
  ApplyGroup("deng_7color_check", l.multi);
  ApplyGroup("deng_color_layout", l.colour);
  ApplyGroup("colorpallet_layout", l.palette);
  ApplyGroup("deng_light_layout", l.bright);
  ApplyGroup("deng_speed_layout", l.speed);
  ApplyGroup("deng_fx_layout", l.dir);
  ApplyGroup("deng_on_or_off", l.onOff);
  ApplyGroup("lightcustom_layout", l.custom);
  // A null text leaves the option's label as it is; otherwise the text is used as a resource key.
  if (l.rightText) {
    if (CControlUI* right = Find("deng_FXR_check")) {
      right->SetResourceText(true);
      right->SetText(l.rightText);
    }
  }
  if (l.leftText) {
    if (CControlUI* left = Find("deng_FXL_check")) {
      left->SetResourceText(true);
      left->SetText(l.leftText);
    }
  }
}

void CLightControlUI::SetSyncPossible(bool possible) {
  m_syncPossible = possible;
  // Re-applies the layout for the mode shown, so the sync button appears or disappears at once. A
  // -1 from GetSelectedMode reaches each table's default case.
  ApplyModeLayout(m_kind, GetSelectedMode());
}

// ------------------------------------------------------------ user edits

uint8_t CLightControlUI::ColourValue(const CDuiString& text) {
  bool ok = false;
  // Examples: " 42 " gives 42, "300" gives 255, and "-5" or "abc" give 0, because a failed
  // conversion leaves ok false.
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 0) return 0;
  return static_cast<uint8_t>(std::min<qlonglong>(value, 255));
}

LightPanelAction CLightControlUI::ColourEdit(int channel, const LightSettings& current) {
  static constexpr const char* kEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
  // CHANNEL indexes kEdits, so it must be 0, 1 or 2.
  CControlUI* edit = Find(kEdits[channel]);
  const CDuiString text = edit ? edit->GetText() : CDuiString();
  // For example, "0300" yields 255 and the edit is rewritten to "255"; "7" is left alone.
  const uint8_t value = ColourValue(text);
  // What the settings take is what the edit shows.
  if (edit && text != QString::number(value)) edit->SetText(QString::number(value));
  LightPanelAction action{LightPanelAction::Kind::Change, current, true, false};
  // Typing a channel means a single colour, so multicolour is cleared both in the settings and on
  // the check.
  action.settings.multiColor = 0;
  uint8_t* target = channel == 0 ? &action.settings.red : channel == 1 ? &action.settings.green : &action.settings.blue;
  *target = value;
  SetMulticolour(false);
  // The palette and swatch show all three channels, the other two taken from CURRENT.
  SetPaletteColour(Argb(action.settings.red, action.settings.green, action.settings.blue));
  return action;
}

bool CLightControlUI::Interpret(const TNotifyUI& msg, const LightSettings& current, LightPanelAction& action) {
  CControlUI* sender = msg.pSender;
  // Notifications from other senders return false and leave ACTION untouched.
  if (!sender || !Owns(sender)) return false;
  const CDuiString& name = sender->GetName();
  const CDuiString& type = msg.sType;
  // From here on the answer is true; ACTION is reset first, so a notification the panel ignores
  // returns an empty action.
  action = {};
  // Every change starts from CURRENT with one field replaced, marked as leaving synchronised
  // lighting unless a case says otherwise.
  LightPanelAction change{LightPanelAction::Kind::Change, current, true, false};
  if (type == "itemselect" && name == "light_combo_modeSelect") {
    const int mode = GetSelectedMode();
    // With no mode selected, the action stays empty.
    if (mode < 0) return true;
    // Re-selecting the mode re-applies its layout before the page commits it.
    SelectMode(mode);
    change.settings.mode = static_cast<uint8_t>(mode);
    action = change;
  } else if (type == "valuechanged" && name == "deng_light_slider") {
    change.settings.brightness = static_cast<uint8_t>(GetBrightnessLevel());
    action = change;
  } else if (type == "valuechanged" && name == "deng_speed_slider") {
    change.settings.speed = static_cast<uint8_t>(GetSpeedLevel());
    action = change;
  } else if (type == "colorchanged" && name == "deng_Color_Pallet") {
    const DWORD colour = GetPaletteColour();
    TakeColour(change.settings, colour);
    ShowRgb(change.settings.red, change.settings.green, change.settings.blue);
    SetMulticolour(false);
    SetSwatchColour(colour);
    // Every notification before release reports a drag in progress; the one CLightPaletteUI adds
    // on release carries kReleased and ends it, so the page can commit once.
    change.dragging = msg.lParam != CLightPaletteUI::kReleased;
    action = change;
  } else if (type == "killfocus" && (name == "deng_edit_R" || name == "deng_edit_G" || name == "deng_edit_B")) {
    // The colour edits are read when they lose focus, not on each keystroke.
    const int channel = name == "deng_edit_R" ? 0 : name == "deng_edit_G" ? 1 : 2;
    action = ColourEdit(channel, current);
  } else if (type == "selectchanged" && name == "deng_7color_check") {
    const bool on = IsMulticolour();
    // Only the flag changes; the RGB bytes from CURRENT are kept as they were.
    change.settings.multiColor = on ? 1 : 0;
    action = change;
  } else if (type == "click" && name.startsWith("color_option_")) {
    const int n = NameIndex(name, "color_option_");
    // A negative index from NameIndex gives an empty action.
    if (n < 0) return true;
    const DWORD colour = GetOptionColour(n);
    TakeColour(change.settings, colour);
    ShowRgb(change.settings.red, change.settings.green, change.settings.blue);
    SetMulticolour(false);
    SetPaletteColour(colour);
    change.leavesSync = false;  // a ready-made colour keeps the page in step
    action = change;
  } else if (type == "selectchanged" && (name == "deng_FXL_check" || name == "deng_FXR_check")) {
    // Picking one option clears the other, which reports too: only the picked one counts.
    const auto* option = dynamic_cast<const COptionUI*>(sender);
    if (!option || !option->IsSelected()) return true;
    // FXL is 1 and FXR is 0, matching SetDirection.
    const int direction = name == "deng_FXL_check" ? 1 : 0;
    SetDirection(direction);
    change.settings.effect = static_cast<uint8_t>(direction);
    action = change;
  } else if (type == "click" && name == "deng_same_mode") {
    // Starting sync carries no settings; only the kind is set on the reset action.
    action.kind = LightPanelAction::Kind::StartSync;
  }
  return true;
}

}  // namespace zodez
