// The mouse page's keys: selecting a key hot-spot, the key assignment panel,
// and the key edits the editor keeps staged until "save to mouse".
#include "dui/label.h"
#include "pages/page_message_box.h"
#include "pages/zodez_device.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

// The keys function tab; every function tab's name ends in "_Op_tab".
constexpr const char* kKeyPanelName = "KeySetControlItem";
constexpr const char* kKeysTab = "key_Op_tab";
constexpr const char* kOnlyLeftClickMessage = "message_text_6";
constexpr const char* kDropStagedQuestion = "keyset_discard_text";
constexpr const char* kSaveFailedMessage = "keyset_save_failed_text";

// The page's message box, for a page nobody gave other dialogs.
class PageMessageKeyDialogs : public IKeyDialogs {
 public:
  // Ask is true only when the box returns 1, its OK.
  void Tell(const CDuiString& key) override { ShowPageMessage(key, true, PageMessageButtons::kOk); }
  bool Ask(const CDuiString& key) override { return ShowPageMessage(key, true, PageMessageButtons::kOkCancel) == 1; }
};

// A name such as "x_Op_tab" counts; kKeysTab and names without the suffix do not.
bool IsOtherFunctionTab(const CDuiString& name) {
  return name.endsWith(QLatin1String("_Op_tab")) && name != QLatin1String(kKeysTab);
}

}  // namespace

void CHalvorenZodezDevice::InitKeyPanel() {
  // One instance shared by every page. It is used only when no dialogs were set before
  // InitKeyPanel.
  static PageMessageKeyDialogs pageDialogs;
  if (!m_keyDialogs) m_keyDialogs = &pageDialogs;
  m_keyView = dynamic_cast<IKeyPanelView*>(FindInPage(kKeyPanelName));
  if (!m_keyView) return;
  // A device kind of 0 falls back to the mouse kind.
  m_keyView->InitKeyPanel(GetDeviceKind() != 0 ? GetDeviceKind() : kDeviceMouse, GetKeyCount());
}

bool CHalvorenZodezDevice::OnKeyNotify(TNotifyUI& msg) {
  if (!msg.pSender) return false;
  if (msg.sType == "click" && msg.pSender->GetClass() == "DeviceKeyButton") {
    const std::optional<HotSpot> spot =
        ParseHotSpotName(msg.pSender->GetName().toStdWString(), GetKeyCount(), GetLightCount());
    // Outside the keys function the click is not claimed, so the other handlers can use the
    // hot-spot.
    if (!spot || spot->kind != HotSpot::Kind::Key || GetFunctionState() != kFunctionKeys) return false;
    OnKeyHotSpot(spot->index);
    return true;
  }
  // A true result from KeepKeysTab stops the switch from reaching the other handlers and the base
  // class.
  if (msg.sType == "selectchanged" && msg.wParam != 0 && IsOtherFunctionTab(msg.pSender->GetName()))
    return KeepKeysTab();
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

void CHalvorenZodezDevice::OnKeyHotSpot(int index) {
  // The editor decides whether the key may be opened for editing.
  switch (Editor().CheckSelectKey(index)) {
    case MouseRule::kNone:
      SelectKey(index);
      return;
    case MouseRule::kLastLeftClick:
      // The mouse always keeps one left-click button.
      if (m_keyDialogs) m_keyDialogs->Tell(kOnlyLeftClickMessage);
      return;
    default:
      return;  // no such key in the profile (or no profile read)
  }
}

void CHalvorenZodezDevice::SelectKey(int index) {
  const std::vector<KeyListEntry>& keys = Editor().Keys();
  // An index outside the profile's keys changes nothing, not even the base selection.
  if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return;
  CHalvorenUSBDevice::SelectKey(index);
  for (int i = 0; i < GetKeyCount(); ++i) {
    // Only the selected key's image is shown (0); every other hot-spot's is hidden (1).
    if (CDeviceKeyButtonUI* button = GetHotSpotButton(i)) button->SetKeyImageHidden(i == index ? 0 : 1);
  }
  if (!m_keyView) return;
  // The macro library may have changed since (a macro deleted or renamed).
  m_keyView->SetMacroNames(Editor().MacroNames());
  m_keyView->ShowKeySet(true);
  m_keyView->ShowEntry(keys[static_cast<std::size_t>(index)]);
}

void CHalvorenZodezDevice::StageSelectedKey() {
  const int index = GetSelectedKey();
  if (!m_keyView || index < 0) return;
  const KeyListEntry entry = m_keyView->BuildEntry();
  const MouseEditResult result = Editor().StageKey(index, entry.current);
  // A refused key is not staged, and the panel is redrawn with the profile's code for the selected
  // key.
  if (result.status == MouseEditStatus::kRefused) {
    if (result.rule == MouseRule::kLastLeftClick && m_keyDialogs) m_keyDialogs->Tell(kOnlyLeftClickMessage);
    RefreshKeyPanel();
    return;
  }
  m_keyView->EnableSaveButtons(true);
  RebuildKeyInfoList();
}

void CHalvorenZodezDevice::CommitStagedKeys() {
  const MouseEditResult result = Editor().CommitKeys();
  if (result.status == MouseEditStatus::kSaveFailed) {
    // Nothing was sent; the edits stay staged and can be saved again.
    if (m_keyDialogs) m_keyDialogs->Tell(kSaveFailedMessage);
    return;
  }
  // The save buttons stay on only if the editor still holds staged keys.
  if (m_keyView) m_keyView->EnableSaveButtons(Editor().HasStagedKeys());
  RebuildKeyInfoList();
}

void CHalvorenZodezDevice::CancelStagedKeys() {
  Editor().DiscardStagedKeys();
  RefreshKeyPanel();
  RebuildKeyInfoList();
}

void CHalvorenZodezDevice::RefreshKeyPanel() {
  if (!m_keyView) return;
  const std::vector<KeyListEntry>& keys = Editor().Keys();
  const int index = GetSelectedKey();
  if (index >= 0 && static_cast<std::size_t>(index) < keys.size()) m_keyView->ShowEntry(keys[static_cast<std::size_t>(index)]);
  m_keyView->EnableSaveButtons(Editor().HasStagedKeys());
}

// True when nothing is staged. False only when the dialogs exist and the user declines. With no
// dialogs, the edits are dropped without asking.
bool CHalvorenZodezDevice::ConfirmDropStagedKeys() {
  if (!Editor().HasStagedKeys()) return true;
  if (m_keyDialogs && !m_keyDialogs->Ask(kDropStagedQuestion)) return false;
  Editor().DiscardStagedKeys();
  RefreshKeyPanel();
  RebuildKeyInfoList();
  return true;
}

// Returns false so the switch goes on, unless edits are staged, dialogs exist, the page is on the
// keys function and the user declines dropping. In that case the keys tab is selected again.
bool CHalvorenZodezDevice::KeepKeysTab() {
  // Without a way to ask, the edits stay staged (and the save buttons on).
  if (!Editor().HasStagedKeys() || !m_keyDialogs || GetFunctionState() != kFunctionKeys) return false;
  if (ConfirmDropStagedKeys()) return false;
  if (auto* keys = dynamic_cast<COptionUI*>(FindInPage(kKeysTab))) keys->Selected(true, false);
  return true;
}

}  // namespace zodez
