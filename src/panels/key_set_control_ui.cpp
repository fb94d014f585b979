/*
 * CKeySetControlUI, the key assignment editor, converts between a key's assignment code and the
 * controls of one function tab. ShowEntry stores a KeyListEntry and Display turns its code into
 * KeyPanelFields through FieldsOfCode. ShowFields writes those fields to the tab's combos and
 * edits. ReadFields reads them back and BuildEntry turns them into a code with CodeOfFields. Both
 * directions pass through ClampFields, using the macro count as a limit. HandleNotify maps the
 * panel's notifications to a KeyPanelCommand for the caller. The keyboard field captures physical
 * keys through a Qt event filter on its native edit.
 */
#include "panels/key_set_control_ui.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <array>

#include "dui/combo.h"
#include "dui/edit.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/resource_manager.h"
#include "panels/panel_support.h"
#include "platform/scan_codes.h"

namespace zodez {
namespace {

using key_panel::kNoSelection;

// Fixed height of each macro name entry in the macro combo.
constexpr int kMacroItemHeight = 30;
// Device kind whose function combo hides the DPI and gun tabs.
constexpr int kKeyboardKind = 1;

constexpr const char* kFunctionCombo = "keyset_function_combo";
constexpr const char* kTabs = "function_switch_tablayout";
constexpr const char* kKeyboardEdit = "keyset_keyboard_text_edit";
constexpr const char* kMacroCombo = "keyset_macro_combo";
constexpr const char* kRepeatCombo = "keyset_macro_over_combo";
constexpr const char* kRepeatCountEdit = "keyset_macro_cycle_edit";
constexpr const char* kCheckPrefix = "key_ComBox_check_";
// The cancel and write buttons are enabled or disabled together by EnableSaveButtons.
constexpr std::array kSaveButtons = {"key_butt_keycancel", "key_butt_prosave"};

// The combo that picks a table row on each tab that has one.
const char* RowComboOf(KeyPanelTab tab) {
  // Tabs that do not pick a table row return null, and ReadFields and ShowFields then skip the
  // row.
  switch (tab) {
    case KeyPanelTab::kMouseButton: return "keyset_mousekey_combo";
    case KeyPanelTab::kDpi: return "keyset_mousedpi_combo";
    case KeyPanelTab::kMedia: return "keyset_media_combo";
    case KeyPanelTab::kSystem: return "keyset_system_combo";
    case KeyPanelTab::kShortcut: return "keyset_combokey_combo";
    default: return nullptr;
  }
}

// The direction combo and the count, delay and speed edits of the swing
// and wheel tabs.
struct RepeatControls {
  const char* direction;
  const char* count;
  const char* delay;
  const char* speed;
};
constexpr RepeatControls kSwing{"keyset_mouseswing_combo", "keyset_mouseswing_num_edit",
                                "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit"};
constexpr RepeatControls kWheel{"keyset_mousewheel_combo", "keyset_mousewheel_num_edit",
                                "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit"};
constexpr const char* kFireInterval = "keyset_mousefire_interval_edit";
constexpr const char* kFireCount = "keyset_mousefire_num_edit";
constexpr const char* kGunCombo = "keyset_gunkey_combo";

// Picking an item in these applies the panel at once.
constexpr std::array kApplyingCombos = {
    "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo", "keyset_mousedpi_combo",
    "keyset_media_combo",    "keyset_system_combo",     kMacroCombo,               kRepeatCombo,
    kGunCombo,               "keyset_combokey_combo"};
// Leaving these applies the panel (after showing what was typed, clamped).
constexpr std::array kApplyingEdits = {kSwing.count,  kSwing.delay, kSwing.speed,  kWheel.count,  kWheel.delay,
                                       kWheel.speed,  kFireInterval, kFireCount,   kKeyboardEdit, kRepeatCountEdit};

// Each name is compared through QLatin1String against the notification's control name; an empty
// array matches nothing.
template <std::size_t N>
bool NameIn(const CDuiString& name, const std::array<const char*, N>& names) {
  for (const char* n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

}  // namespace

// Takes the keys of the keyboard field's overlay while it is open.
class CKeySetControlUI::CaptureFilter : public QObject {
 public:
  // Holds a reference to the panel, so the panel has to outlive the filter's installation.
  explicit CaptureFilter(CKeySetControlUI& panel) : m_panel(panel) {}

  // Returning true keeps the event from reaching the native edit, so typed characters never land
  // in the field.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Every key is the field's: no window shortcut fires meanwhile.
        event->accept();
        return true;
      case QEvent::KeyPress:
        m_panel.CaptureKeyEvent(static_cast<const QKeyEvent&>(*event));
        return true;
      case QEvent::KeyRelease:
        // Releases are swallowed too, since only presses are captured.
        return true;
      default:
        return false;
    }
  }

 private:
  CKeySetControlUI& m_panel;
};

CKeySetControlUI::CKeySetControlUI() = default;

// The filter is detached from the native edit before m_filter is destroyed with the panel.
CKeySetControlUI::~CKeySetControlUI() {
  if (m_captureEdit) m_captureEdit->removeEventFilter(m_filter.get());
}

// Reapplies the stored kind to the function combo and hides the macro repeat count row until a
// counted mode is shown.
void CKeySetControlUI::Init() {
  SetDeviceKind(m_kind);
  ShowRepeatCount(false);
}

// The editing area starts hidden behind the "msinput_layout" hint, with cancel and write disabled.
void CKeySetControlUI::InitKeyPanel(int deviceKind, int keyCount) {
  m_kind = deviceKind;
  m_keyCount = keyCount;
  Init();
  ShowKeySet(false);
  EnableSaveButtons(false);
}

CControlUI* CKeySetControlUI::Find(const char* name) { return FindInside(this, name); }
CComboUI* CKeySetControlUI::Combo(const char* name) { return dynamic_cast<CComboUI*>(Find(name)); }
CEditUI* CKeySetControlUI::Edit(const char* name) { return dynamic_cast<CEditUI*>(Find(name)); }

bool CKeySetControlUI::IsOwnControl(const CControlUI* control) { return control && IsInside(control, this); }

int CKeySetControlUI::ComboSelection(const char* name) {
  const CComboUI* combo = Combo(name);
  // kNoSelection is returned when the combo does not exist.
  return combo ? combo->GetCurSel() : kNoSelection;
}

void CKeySetControlUI::SelectComboItem(const char* name, int index) {
  CComboUI* combo = Combo(name);
  if (!combo) return;
  // Out-of-range indexes clear the selection: in a combo of 3 items, index 5 or -2 becomes -1.
  if (index < 0 || index >= combo->GetCount()) index = -1;
  combo->SelectItem(index, false, false);
}

int CKeySetControlUI::EditNumber(const char* name) {
  const CEditUI* edit = Edit(name);
  // A missing edit reads as 0; the text is parsed by PanelNumber.
  return edit ? PanelNumber(edit->GetText().toStdString()) : 0;
}

void CKeySetControlUI::SetEditNumber(const char* name, int value) {
  if (CEditUI* edit = Edit(name)) edit->SetText(QString::number(value));
}

void CKeySetControlUI::SetDeviceKind(int kind) {
  m_kind = kind;
  // A keyboard has no DPI stages and no recoil patterns.
  const bool keyboard = kind == kKeyboardKind;
  if (CComboUI* combo = Combo(kFunctionCombo)) {
    for (int i = 0; i < combo->GetCount(); ++i) {
      CControlUI* item = combo->GetItemAt(i);
      // Each function combo item carries its KeyPanelTab number as user data.
      const int tab = PanelNumber(item->GetUserData().toStdString());
      if (tab == static_cast<int>(KeyPanelTab::kDpi) || tab == static_cast<int>(KeyPanelTab::kGun))
        item->SetVisible(!keyboard);
    }
  }
}

void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names) {
  // The stored names' count is the macro count given to every field conversion and clamp.
  m_macroNames = names;
  CComboUI* combo = Combo(kMacroCombo);
  if (!combo) return;
  combo->RemoveAll();
  for (const std::string& name : names) {
    auto* item = new CListLabelElementUI;
    item->SetText(QString::fromStdString(name));
    item->SetFixedHeight(kMacroItemHeight);
    combo->Add(item);
  }
}

void CKeySetControlUI::SelectMacro(int index) { SelectComboItem(kMacroCombo, index); }

void CKeySetControlUI::RenameMacro(int index, const std::string& name) {
  // An index outside the stored names is ignored; the combo item is renamed only if the combo
  // holds that many items.
  if (index < 0 || static_cast<std::size_t>(index) >= m_macroNames.size()) return;
  m_macroNames[static_cast<std::size_t>(index)] = name;
  if (CComboUI* combo = Combo(kMacroCombo); combo && index < combo->GetCount())
    combo->GetItemAt(index)->SetText(QString::fromStdString(name));
}

void CKeySetControlUI::ShowEntry(const KeyListEntry& entry) {
  // The stored entry gives ShowDefault and BuildEntry their defaultCode.
  m_entry = entry;
  Display(entry.current);
}

void CKeySetControlUI::ShowDefault() { Display(m_entry.defaultCode); }

void CKeySetControlUI::ShowCurrent() { Display(m_entry.current); }

void CKeySetControlUI::Display(KeyAssignment code) {
  ShowFields(FieldsOfCode(code, m_entry.defaultCode, m_macroNames.size()));
}

KeyListEntry CKeySetControlUI::BuildEntry() {
  // Only current is rebuilt from the fields; defaultCode keeps the value from ShowEntry.
  m_entry.current = CodeOfFields(ReadFields(), m_entry.defaultCode, m_macroNames.size());
  return m_entry;
}

KeyPanelTab CKeySetControlUI::CurrentTab() const {
  auto* self = const_cast<CKeySetControlUI*>(this);
  const CComboUI* combo = self->Combo(kFunctionCombo);
  // No combo or no selection reads as kNone.
  if (!combo || combo->GetCurSel() < 0) return KeyPanelTab::kNone;
  const int tab = PanelNumber(combo->GetItemAt(combo->GetCurSel())->GetUserData().toStdString());
  // User data at or above kKeyPanelTabCount reads as kNone.
  return tab < kKeyPanelTabCount ? static_cast<KeyPanelTab>(tab) : KeyPanelTab::kNone;
}

// Only the current tab's controls are read. Count is shared by the swing, wheel, fire and
// counted-macro tabs, and the last matching tab sets it.
KeyPanelFields CKeySetControlUI::ReadFields() {
  KeyPanelFields f;
  f.tab = CurrentTab();
  if (const char* rows = RowComboOf(f.tab)) f.row = ComboSelection(rows);
  const RepeatControls* repeat = f.tab == KeyPanelTab::kSwing   ? &kSwing
                                 : f.tab == KeyPanelTab::kWheel ? &kWheel
                                                                : nullptr;
  if (repeat) {
    // An unselected direction, repeat mode or gun reads as 0. The macro index is left as the raw
    // selection, and ClampFields bounds it.
    f.direction = std::max(ComboSelection(repeat->direction), 0);
    f.count = EditNumber(repeat->count);
    f.delay = EditNumber(repeat->delay);
    f.speed = EditNumber(repeat->speed);
  }
  if (f.tab == KeyPanelTab::kFire) {
    f.interval = EditNumber(kFireInterval);
    f.count = EditNumber(kFireCount);
  }
  f.modifiers = ModifierBitsOfCheck(ModifierCheck());
  f.keyUsage = m_keyUsage;
  f.macro = ComboSelection(kMacroCombo);
  f.repeatMode = std::max(ComboSelection(kRepeatCombo), 0);
  if (f.tab == KeyPanelTab::kMacro && f.repeatMode == key_panel::kCountedRepeatMode)
    f.count = EditNumber(kRepeatCountEdit);
  f.gun = std::max(ComboSelection(kGunCombo), 0);
  return ClampFields(f, m_macroNames.size());
}

void CKeySetControlUI::ShowFields(const KeyPanelFields& raw) {
  // The fields are clamped before display, so what is shown is what ReadFields would read back.
  const KeyPanelFields f = ClampFields(raw, m_macroNames.size());
  SelectTab(f.tab);
  if (const char* rows = RowComboOf(f.tab)) SelectComboItem(rows, f.row);
  const RepeatControls* repeat = f.tab == KeyPanelTab::kSwing   ? &kSwing
                                 : f.tab == KeyPanelTab::kWheel ? &kWheel
                                                                : nullptr;
  if (repeat) {
    SelectComboItem(repeat->direction, f.direction);
    SetEditNumber(repeat->count, f.count);
    SetEditNumber(repeat->delay, f.delay);
    SetEditNumber(repeat->speed, f.speed);
  }
  switch (f.tab) {
    case KeyPanelTab::kFire:
      SetEditNumber(kFireInterval, f.interval);
      SetEditNumber(kFireCount, f.count);
      break;
    case KeyPanelTab::kKeyboard:
      SelectModifierCheck(ModifierCheckOf(f.modifiers));
      ShowKeyboardKey(f.keyUsage);
      break;
    case KeyPanelTab::kMacro: {
      SelectComboItem(kMacroCombo, f.macro);
      SelectComboItem(kRepeatCombo, f.repeatMode);
      const bool counted = f.repeatMode == key_panel::kCountedRepeatMode;
      // The repeat count row is visible only in counted mode.
      ShowRepeatCount(counted);
      if (counted) SetEditNumber(kRepeatCountEdit, f.count);
      break;
    }
    case KeyPanelTab::kGun:
      SelectComboItem(kGunCombo, f.gun);
      break;
    default:
      break;
  }
}

void CKeySetControlUI::SelectTab(KeyPanelTab tab) {
  const int number = static_cast<int>(tab);
  int item = -1;
  if (CComboUI* combo = Combo(kFunctionCombo)) {
    // The function combo item whose user data equals the tab number is picked, and the last match
    // wins. kNone skips the loop, so the item stays -1 and the combo is cleared.
    for (int i = 0; i < combo->GetCount() && tab != KeyPanelTab::kNone; ++i) {
      if (PanelNumber(combo->GetItemAt(i)->GetUserData().toStdString()) == number) item = i;
    }
    combo->SelectItem(item, false, false);
  }
  // A class the panel has no tab for shows the editing area alone.
  if (auto* tabs = dynamic_cast<CTabLayoutUI*>(Find(kTabs))) {
    tabs->SetVisible(item >= 0);
    // The tab layout is indexed by the tab number, not the combo position, so its pages must be in
    // KeyPanelTab order.
    if (item >= 0) tabs->SelectItem(number);
  }
}

void CKeySetControlUI::SelectModifierCheck(int check) {
  // Selects the option numbered check and clears the rest; -1 clears them all.
  for (int i = 0; i <= key_panel::kMaxModifierCheck; ++i) {
    if (auto* option = dynamic_cast<COptionUI*>(Find((kCheckPrefix + std::to_string(i)).c_str())))
      option->Selected(i == check, false);
  }
}

int CKeySetControlUI::ModifierCheck() {
  for (int i = 0; i <= key_panel::kMaxModifierCheck; ++i) {
    const auto* option = dynamic_cast<COptionUI*>(Find((kCheckPrefix + std::to_string(i)).c_str()));
    // The first selected option wins, and none selected reads as check 0.
    if (option && option->IsSelected()) return i;
  }
  return 0;
}

void CKeySetControlUI::ShowKeyboardKey(uint8_t usage) {
  const std::optional<std::size_t> row = KeyRowOfUsage(usage);
  // A usage missing from KeyboardKeyTable is stored as 0 and empties the field, which is how
  // ClearKeyboardField clears it.
  m_keyUsage = row ? usage : 0;
  CEditUI* edit = Edit(kKeyboardEdit);
  if (!edit) return;
  if (!row) {
    edit->SetText({});
    return;
  }
  const std::string_view label = KeyboardKeyTable()[*row].labelKey;
  // The edit shows the localized text of the row's label key, not the usage number.
  edit->SetText(CResourceManager::GetInstance().GetText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
}

void CKeySetControlUI::ShowRepeatCount(bool show) {
  if (CControlUI* row = Find("keyset_macro_cycle_layout")) row->SetVisible(show);
}

void CKeySetControlUI::ClearKeyboardField() { ShowKeyboardKey(0); }

void CKeySetControlUI::EnableSaveButtons(bool enable) {
  for (const char* name : kSaveButtons)
    if (CControlUI* button = Find(name)) button->SetEnabled(enable);
}

bool CKeySetControlUI::SaveButtonsEnabled() const {
  const CControlUI* button = FindInside(const_cast<CKeySetControlUI*>(this), "key_butt_prosave");
  return button && button->IsEnabled();
}

void CKeySetControlUI::ShowKeySet(bool show) {
  // The editing area and the "msinput_layout" hint are always shown opposite to each other.
  if (CControlUI* area = Find("keyset_layout")) area->SetVisible(show);
  if (CControlUI* hint = Find("msinput_layout")) hint->SetVisible(!show);
}

bool CKeySetControlUI::KeySetShown() const {
  const CControlUI* area = FindInside(const_cast<CKeySetControlUI*>(this), "keyset_layout");
  return area && area->IsVisible();
}

void CKeySetControlUI::StartCapture() {
  CEditUI* edit = Edit(kKeyboardEdit);
  QLineEdit* native = edit ? edit->GetNativeEdit() : nullptr;
  // Nothing happens without a native edit, or when the filter is already on this edit.
  if (!native || native == m_captureEdit) return;
  if (!m_filter) m_filter = std::make_unique<CaptureFilter>(*this);
  // A filter on an earlier native edit is moved to the current one.
  if (m_captureEdit) m_captureEdit->removeEventFilter(m_filter.get());
  m_captureEdit = native;
  native->installEventFilter(m_filter.get());
}

bool CKeySetControlUI::CaptureKeyEvent(const QKeyEvent& event) {
  // Auto-repeat presses are ignored, so holding a key captures it once.
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  // The native scan code is taken as an XKB keycode and converted to a PC scan code; keys without
  // one are dropped.
  const std::optional<PcScanCode> scan = ScanCodeForXkbKeycode(event.nativeScanCode());
  if (!scan) return false;
  const std::optional<KeyPanelFields> captured = CaptureKey(ReadFields(), scan->code, scan->extended);
  if (!captured) return false;
  ShowFields(*captured);
  // The "keycapture" notification makes HandleNotify return kApply, so a captured key is applied
  // through the same path as the other edits.
  if (m_pManager) m_pManager->SendNotify(Edit(kKeyboardEdit), "keycapture");
  return true;
}

KeyPanelCommand CKeySetControlUI::HandleNotify(TNotifyUI& msg) {
  // Notifications from controls outside the panel give kNone, telling the caller the panel did not
  // take them.
  if (!IsOwnControl(msg.pSender)) return KeyPanelCommand::kNone;
  const CDuiString name = msg.pSender->GetName();
  if (msg.sType == "click") {
    if (name == "key_butt_keysave") return KeyPanelCommand::kApply;
    if (name == "key_butt_keydefalut") {
      // Restore default shows the default assignment and then applies it.
      ShowDefault();
      return KeyPanelCommand::kApply;
    }
    if (name == "key_butt_keycancel") return KeyPanelCommand::kCancel;
    if (name == "key_butt_prosave") return KeyPanelCommand::kWrite;
    if (name == "key_butt_clear") {
      ClearKeyboardField();
      return KeyPanelCommand::kApply;
    }
    // Other clicks inside the panel are taken but start no command.
    return KeyPanelCommand::kHandled;
  }
  if (msg.sType == "itemselect") {
    if (name == kFunctionCombo) {
      // Only the tab changes, its fields showing what they would build;
      // the keyboard tab starts empty.
      const KeyPanelTab tab = CurrentTab();
      // The keyboard tab starts with an empty key and no modifier option selected.
      if (tab == KeyPanelTab::kKeyboard) {
        SelectTab(tab);
        ClearKeyboardField();
        SelectModifierCheck(-1);
      } else {
        // Other tabs show what their current controls would build, clamped, without applying.
        ShowFields(ReadFields());
      }
      return KeyPanelCommand::kHandled;
    }
    if (name == kRepeatCombo) ShowRepeatCount(ComboSelection(kRepeatCombo) == key_panel::kCountedRepeatMode);
    // Only the combos listed in kApplyingCombos apply the panel at once.
    return NameIn(name, kApplyingCombos) ? KeyPanelCommand::kApply : KeyPanelCommand::kHandled;
  }
  if (msg.sType == "setfocus" && name == kKeyboardEdit) {
    // Focusing the keyboard field starts key capture.
    StartCapture();
    return KeyPanelCommand::kHandled;
  }
  if (msg.sType == "killfocus" && NameIn(name, kApplyingEdits)) {
    // What is applied is what the fields can hold: show it so.
    if (name != kKeyboardEdit) ShowFields(ReadFields());
    return KeyPanelCommand::kApply;
  }
  if (msg.sType == "keycapture") return KeyPanelCommand::kApply;
  if (msg.sType == "selectchanged" && name.startsWith(QLatin1String(kCheckPrefix)))
    return msg.wParam != 0 ? KeyPanelCommand::kApply : KeyPanelCommand::kHandled;
  return KeyPanelCommand::kHandled;
}

}  // namespace zodez
