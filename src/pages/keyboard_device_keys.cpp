// The keyboard page's keys: the picture's key labels, selecting a key, the
// key assignment panel and the key edits staged until "save to keyboard".
#include "dui/container.h"
#include "dui/label.h"
#include "dui/resource_manager.h"
#include "pages/keyboard_device.h"
#include "pages/page_message_box.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

using keyboard_layout::kKeyPositions;

constexpr const char* kKeyPanelName = "KeySetControlItem";
constexpr const char* kSaveFailedMessage = "keyset_save_failed_text";
constexpr DWORD kSelectedBorder = 0xFF3CC8B2;
constexpr DWORD kPlainBorder = 0x00000000;
constexpr DWORD kStagedText = 0xFFF2C94C;
constexpr DWORD kKeyText = 0xFFD8DEE6;

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }
CDuiString LabelText(std::string_view key) {
  return Text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

// The key panel's texts that name the mouse, and the keyboard's own.
constexpr std::pair<const char*, const char*> kKeyboardWords[] = {
    {"keyset_select_title", "keyboard_keyset_select_title"},
    {"keyset_select_hint", "keyboard_keyset_select_hint"},
    {"keyset_default_hint", "keyboard_keyset_default_hint"},
    {"keyset_staged_hint", "keyboard_keyset_staged_hint"},
    {"keyset_prosave_text", "keyboard_keyset_prosave_text"},
};

// The page's message box, for a page nobody gave other dialogs.
class PageMessageKeyDialogs : public IKeyDialogs {
 public:
  void Tell(const CDuiString& key) override { ShowPageMessage(key, true, PageMessageButtons::kOk); }
  bool Ask(const CDuiString& key) override { return ShowPageMessage(key, true, PageMessageButtons::kOkCancel) == 1; }
};

}  // namespace

void CHalvorenKeyboardDevice::InitKeyPanel() {
  static PageMessageKeyDialogs pageDialogs;
  if (!m_keyDialogs) m_keyDialogs = &pageDialogs;
  auto* panel = dynamic_cast<CContainerUI*>(FindInPage(kKeyPanelName));
  m_keyView = dynamic_cast<IKeyPanelView*>(panel);
  if (!m_keyView) return;
  m_keyView->InitKeyPanel(kDeviceKeyboard, GetKeyCount());
  // The panel speaks of the mouse; on this page its texts name the keyboard
  // (language keys, so a language switch still translates them).
  panel->Walk([](CControlUI* control) {
    for (const auto& [mouseKey, keyboardKey] : kKeyboardWords) {
      if (control->IsResourceText() && control->GetText() == Text(mouseKey)) control->SetText(keyboardKey);
    }
    return false;
  });
}

KeyAssignment CHalvorenKeyboardDevice::ShownCode(std::size_t position) const {
  const auto staged = m_stagedKeys.find(static_cast<int>(position));
  if (staged != m_stagedKeys.end()) return staged->second;
  // Before a profile is read the keys show their factory functions.
  if (position >= m_editor.Keys().size()) return KeyboardPositions()[position].factoryCode;
  return m_editor.Keys()[position].current;
}

// A key shows its own name while it keeps its factory function, else the
// name of its function; the tool tip says both for screen readers.
void CHalvorenKeyboardDevice::ShowKeyLabels() {
  const std::vector<std::string> macros = m_editor.MacroNames();
  const auto translate = [](std::string_view key) { return LabelText(key).toStdString(); };
  const auto positions = KeyboardPositions();
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    CDeviceKeyButtonUI* button = GetHotSpotButton(static_cast<int>(k));
    if (!button) continue;
    const KeyAssignment code = ShownCode(k);
    const CDuiString own = LabelText(positions[k].labelKey);
    CDuiString function;
    if (code == positions[k].factoryCode) {
      function = own;
    } else if (const std::optional<DisplayName> name = DisplayNameOf(code, macros)) {
      function = QString::fromStdString(DisplayText(*name, translate));
    } else {
      function = Text("keyboard_key_unassigned");
    }
    button->SetText(function);
    button->SetTextColor(m_stagedKeys.count(static_cast<int>(k)) ? kStagedText : kKeyText);
    button->SetToolTip(own + ": " + function);
    if (CDeviceKeyButtonUI* light = GetLightButton(static_cast<int>(k)))
      light->SetToolTip(Text("keyboard_light_of") + " " + own);
  }
}

bool CHalvorenKeyboardDevice::OnKeyNotify(TNotifyUI& msg) {
  if (!msg.pSender) return false;
  if (msg.sType == "click" && msg.pSender->GetClass() == "DeviceKeyButton") {
    const std::optional<HotSpot> spot =
        ParseHotSpotName(msg.pSender->GetName().toStdWString(), GetKeyCount(), GetLightCount());
    if (!spot) return false;
    if (GetFunctionState() == kFunctionKeys) {
      OnKeyHotSpot(spot->index);
    } else if (GetFunctionState() == kFunctionLighting) {
      ToggleKeyLight(spot->index);
    }
    return true;
  }
  if (!m_keyView) return false;
  switch (m_keyView->HandleNotify(msg)) {
    case KeyPanelCommand::kNone: return false;
    case KeyPanelCommand::kHandled: break;
    case KeyPanelCommand::kApply: StageSelectedKey(); break;
    case KeyPanelCommand::kCancel: CancelStagedKeys(); break;
    case KeyPanelCommand::kWrite: CommitStagedKeys(); break;
  }
  return true;
}

void CHalvorenKeyboardDevice::OnKeyHotSpot(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_editor.Keys().size()) return;
  SelectKey(index);
}

void CHalvorenKeyboardDevice::SelectKey(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_editor.Keys().size()) return;
  CHalvorenUSBDevice::SelectKey(index);
  ShowKeySelection();
  ShowSelectedKey();
  if (!m_keyView) return;
  // The macro library may have changed since (a macro deleted or renamed).
  m_keyView->SetMacroNames(m_editor.MacroNames());
  m_keyView->ShowKeySet(true);
  KeyListEntry entry = m_editor.Keys()[static_cast<std::size_t>(index)];
  entry.current = ShownCode(static_cast<std::size_t>(index));
  m_keyView->ShowEntry(entry);
}

// The selected key is outlined while the keys tab is shown.
void CHalvorenKeyboardDevice::ShowKeySelection() {
  const int outlined = GetFunctionState() == kFunctionKeys ? GetSelectedKey() : -1;
  for (int i = 0; i < GetKeyCount(); ++i) {
    if (CDeviceKeyButtonUI* button = GetHotSpotButton(i)) {
      button->SetBorderColor(i == outlined ? kSelectedBorder : kPlainBorder);
      button->SetBorderSize(i == outlined ? 2 : 1);
    }
  }
}

void CHalvorenKeyboardDevice::ShowSelectedKey() {
  auto* label = Ctl<CLabelUI>("keyboard_selected_key");
  if (!label) return;
  const int index = GetSelectedKey();
  CDeviceKeyButtonUI* button = GetHotSpotButton(index);
  label->SetText(button ? Text("keyboard_selected_key_text") + " " + button->GetToolTip() : CDuiString());
}

void CHalvorenKeyboardDevice::StageSelectedKey() {
  const int index = GetSelectedKey();
  if (!m_keyView || index < 0) return;
  const KeyListEntry entry = m_keyView->BuildEntry();
  if (entry.current == m_editor.Keys()[static_cast<std::size_t>(index)].current) {
    m_stagedKeys.erase(index);
  } else {
    m_stagedKeys[index] = entry.current;
  }
  m_keyView->EnableSaveButtons(!m_stagedKeys.empty());
  ShowKeyLabels();
  ShowSelectedKey();
}

// The staged keys go to the profile one by one, then the key table (and the
// macro area, when a key plays a macro) to the keyboard in one write.
void CHalvorenKeyboardDevice::CommitStagedKeys() {
  bool kept = true;
  for (auto it = m_stagedKeys.begin(); it != m_stagedKeys.end();) {
    const KeyboardEditResult result = m_editor.SetKey(static_cast<std::size_t>(it->first), it->second);
    if (!result.Kept()) {
      kept = false;
      ++it;
      continue;
    }
    it = m_stagedKeys.erase(it);
  }
  // Nothing unsaved is sent; what could not be saved stays staged.
  if (!kept && m_keyDialogs) m_keyDialogs->Tell(kSaveFailedMessage);
  SubmitWrite(kWriteMacros | kWriteKeys);
  RefreshKeyPanel();
  ShowKeyLabels();
  ShowSelectedKey();
}

void CHalvorenKeyboardDevice::CancelStagedKeys() {
  m_stagedKeys.clear();
  RefreshKeyPanel();
  ShowKeyLabels();
  ShowSelectedKey();
}

void CHalvorenKeyboardDevice::RefreshKeyPanel() {
  if (!m_keyView) return;
  const int index = GetSelectedKey();
  if (index >= 0 && static_cast<std::size_t>(index) < m_editor.Keys().size()) {
    KeyListEntry entry = m_editor.Keys()[static_cast<std::size_t>(index)];
    entry.current = ShownCode(static_cast<std::size_t>(index));
    m_keyView->ShowEntry(entry);
  }
  m_keyView->EnableSaveButtons(!m_stagedKeys.empty());
}

}  // namespace zodez
