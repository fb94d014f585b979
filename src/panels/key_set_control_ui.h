#pragma once
// CKeySetControlUI: the key assignment panel ("KeySetControlItem", built
// from XML/CustomControlXML/KeySetControl.xml). It shows the function of
// one key in one of thirteen function tabs and turns its controls back into
// a code word when asked. It never talks to the device or the profile: the
// page stores what the panel builds.
//
// The page hands the panel every notification first (HandleNotify); the
// panel takes care of its own controls (tab switching, the repeat-count
// row, clamping what was typed) and answers what the page has to do.
//
// While "keyset_keyboard_text_edit" has the focus it takes the keys the
// window itself receives (no global grab): the edit's overlay passes each
// key press to the panel, which names it by its native scan code (the
// xkb keycode, evdev code + 8) and notifies "keycapture" from the edit.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "dui/container.h"
#include "dui/paint_manager.h"
#include "pages/key_panel_view.h"
#include "protocol/key_panel_fields.h"

class QKeyEvent;
class QLineEdit;

namespace zodez {

class CComboUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;

class CKeySetControlUI : public CHorizontalLayoutUI, public IKeyPanelView {
 public:
  CKeySetControlUI();
  ~CKeySetControlUI() override;
  CDuiString GetClass() const override { return "KeySetControl"; }
  // Hides what the device kind does not offer and the repeat-count row.
  void Init();
  void InitKeyPanel(int deviceKind, int keyCount) override;

  // 1 keyboard, 2 mouse: a keyboard page is not offered DPI and gun keys.
  void SetDeviceKind(int kind);
  void SetKeyCount(int count) { m_keyCount = count; }
  void SetMacroNames(const std::vector<std::string>& names) override;
  void SelectMacro(int index);
  void RenameMacro(int index, const std::string& name);

  // Stores ENTRY and shows its current code.
  void ShowEntry(const KeyListEntry& entry) override;
  // Shows the working entry's default code (not stored).
  void ShowDefault();
  // Shows the working entry's current code again.
  void ShowCurrent();
  // The working entry with its current code rebuilt from the controls;
  // the working entry takes it too.
  KeyListEntry BuildEntry() override;
  void SetCurrent(const KeyListEntry& entry) { m_entry = entry; }
  const KeyListEntry& Entry() const { return m_entry; }
  void ClearKeyboardField();
  // Enables "key_butt_keycancel" and "key_butt_prosave" (true: there are
  // edits the mouse has not got). "key_butt_keysave" stays usable: picking
  // a function tab alone applies nothing.
  void EnableSaveButtons(bool enable) override;
  bool SaveButtonsEnabled() const;
  // The editing area while a key is selected, the hint otherwise.
  void ShowKeySet(bool show) override;
  bool KeySetShown() const;

  // What the controls hold now (clamped as they are shown).
  KeyPanelFields ReadFields();
  // Shows FIELDS in the controls and selects their tab.
  void ShowFields(const KeyPanelFields& fields);
  KeyPanelTab CurrentTab() const;

  // The panel's part of a notification (see KeyPanelCommand).
  KeyPanelCommand HandleNotify(TNotifyUI& msg) override;

  // A key pressed while the keyboard field has the focus: true when the
  // event was a key the panel took (every key press and release is taken
  // from the field's overlay, so nothing is typed into it).
  bool CaptureKeyEvent(const QKeyEvent& event);

 private:
  class CaptureFilter;
  CControlUI* Find(const char* name);
  CComboUI* Combo(const char* name);
  CEditUI* Edit(const char* name);
  int ComboSelection(const char* name);
  void SelectComboItem(const char* name, int index);
  int EditNumber(const char* name);
  void SetEditNumber(const char* name, int value);
  void SelectTab(KeyPanelTab tab);
  void SelectModifierCheck(int check);
  int ModifierCheck();
  void ShowKeyboardKey(uint8_t usage);
  void ShowRepeatCount(bool show);
  void Display(KeyAssignment code);
  void StartCapture();
  bool IsOwnControl(const CControlUI* control);

  KeyListEntry m_entry;
  int m_kind = 2;
  int m_keyCount = 0;
  std::vector<std::string> m_macroNames;
  // The key the keyboard field holds (0: empty).
  uint8_t m_keyUsage = 0;
  std::unique_ptr<CaptureFilter> m_filter;
  QPointer<QLineEdit> m_captureEdit;
};

}  // namespace zodez
