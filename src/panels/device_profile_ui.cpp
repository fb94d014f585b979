/*
 * CDeviceProfileUI, the profile panel of a device page, turns button clicks, combo picks and the
 * name edit's return key into operations on a lazily built ProfileList. Each operation on the
 * current profile first re-reads the list and looks up m_currentId. It then runs one ProfileList
 * call and passes the result to Finish. Finish refills the combo and m_shownIds from the stored
 * list, activates the owner's profile when the current identifier changed, and shows the message
 * the result maps to. A weak life token is checked after each owner call, so nothing touches the
 * panel once it has been destroyed.
 */
#include "panels/device_profile_ui.h"

#include <algorithm>
#include <array>

#include "dui/combo.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/resource_manager.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

// Fixed height given to each profile entry added to the combo.
constexpr int kEntryHeight = 30;

// The option tabs, in OpTab order.
constexpr std::array<const char*, 7> kOpTabNames = {
    "deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab"};

// Which tabs a device kind hides and shows; kinds without a row change nothing.
struct KindTabs {
  // Device kind as set by SetDeviceKind; only the row whose kind equals m_kind is applied.
  int kind;
  std::vector<OpTab> hidden;
  std::vector<OpTab> shown;
};
// Per-kind tab visibility. A kind has its hidden tabs turned invisible first and its shown tabs
// turned visible afterwards, so kind 7 hides four tabs and reveals voice and magic. Kind 2's empty
// row, and any kind without a row, leaves every tab as laid out.
const std::vector<KindTabs>& KindTabTable() {
  using enum OpTab;
  static const std::vector<KindTabs> table = {
      // The keyboard and mouse pages hold the macro editor, and its tab is
      // the only way to it: both keep "macro_Op_tab".
      {1, {kCursor}, {}},
      {2, {}, {}},
      {3, {kCursor, kMacro, kSystem, kKey}, {}},
      {4, {kCursor, kMacro, kKey}, {}},
      {5, {kCursor, kMacro, kSystem, kKey}, {}},
      {7, {kCursor, kMacro, kSystem, kKey}, {kVoice, kMagic}},
  };
  return table;
}

// The language key of the message a result calls for, or empty.
CDuiString MessageFor(ProfileResult result) {
  // A key from MessageKeyOf takes precedence; only when it is empty are kWriteFailed and
  // kNoDefaultDocument mapped here, and every other result gives no message.
  const std::string_view key = MessageKeyOf(result);
  if (!key.empty()) return CDuiString(std::string(key));
  switch (result) {
    case ProfileResult::kWriteFailed: return "profile_write_failed_text";
    case ProfileResult::kNoDefaultDocument: return "profile_no_default_text";
    default: return {};
  }
}

}  // namespace

CDeviceProfileUI::CDeviceProfileUI() = default;

// The notifier is removed only if DoInit actually registered it.
CDeviceProfileUI::~CDeviceProfileUI() {
  if (m_notifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
}

void CDeviceProfileUI::DoInit() {
  // m_notifierAdded keeps the panel from registering twice when DoInit runs again.
  if (m_pManager && !m_notifierAdded) m_notifierAdded = m_pManager->AddNotifier(this);
}

void CDeviceProfileUI::SetFolders(std::filesystem::path profileFolder, std::filesystem::path defaultDocument) {
  m_folder = std::move(profileFolder);
  m_defaultDocument = std::move(defaultDocument);
  // Dropping the list makes the next List() build one on the new folders. The kind is read only at
  // that point, so SetDeviceKind must come before the first List() call.
  m_list.reset();
}

ProfileList& CDeviceProfileUI::List() {
  if (!m_list) m_list = std::make_unique<ProfileList>(m_folder, m_defaultDocument, m_kind);
  return *m_list;
}

CControlUI* CDeviceProfileUI::Control(const char* name) { return FindInside(this, name); }

CComboUI* CDeviceProfileUI::Combo() { return dynamic_cast<CComboUI*>(Control("device_profile_combo")); }

bool CDeviceProfileUI::Busy() const { return m_owner && m_owner->IsMacroRecording(); }

// The read result is reported only after the combo is filled and the tabs are hidden.
// ReportKeptDamagedFiles runs only if the panel survived Say.
void CDeviceProfileUI::InitProfileList() {
  const ProfileResult read = List().Init();
  Refill();
  HideTabsOfKind();
  const auto alive = LifeToken();
  Say(read);
  if (!alive.expired()) ReportKeptDamagedFiles(m_owner);
}

void CDeviceProfileUI::HideTabsOfKind() {
  for (const KindTabs& row : KindTabTable()) {
    if (row.kind != m_kind) continue;
    for (OpTab tab : row.hidden) {
      // The OpTab value indexes kOpTabNames, so the enum order must match the array's seven names.
      if (CControlUI* c = FindNearest(this, kOpTabNames[static_cast<int>(tab)])) c->SetVisible(false);
    }
    for (OpTab tab : row.shown) {
      if (CControlUI* c = FindNearest(this, kOpTabNames[static_cast<int>(tab)])) c->SetVisible(true);
    }
  }
}

void CDeviceProfileUI::SelectOpTab(OpTab tab) {
  for (std::size_t i = 0; i < kOpTabNames.size(); ++i) {
    if (auto* option = dynamic_cast<COptionUI*>(FindNearest(this, kOpTabNames[i]))) {
      // Exactly the option at index tab is selected and every other one is cleared; the false
      // argument keeps this from raising notifications.
      option->Selected(i == static_cast<std::size_t>(tab), false);
    }
  }
}

int CDeviceProfileUI::GetSelectedIndex() const {
  // FindInside takes a non-const container, hence the const_cast in these const getters.
  auto* combo = dynamic_cast<CComboUI*>(FindInside(const_cast<CDeviceProfileUI*>(this), "device_profile_combo"));
  return combo ? combo->GetCurSel() : -1;
}

CDuiString CDeviceProfileUI::GetNameEditText() const {
  const CControlUI* edit = FindInside(const_cast<CDeviceProfileUI*>(this), "device_profile_name_edit");
  return edit ? edit->GetText() : CDuiString();
}

void CDeviceProfileUI::SetNameEditText(const CDuiString& text) {
  if (CControlUI* edit = Control("device_profile_name_edit")) {
    edit->SetText(text);
    // The edit shows the name; its tool tip names it for screen readers.
    edit->SetToolTip(CResourceManager::GetInstance().GetText("profile_name_tip"));
  }
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
  if (CControlUI* menu = Control("profile_menu_layout")) menu->SetVisible(show);
}

bool CDeviceProfileUI::IsProfileMenuShown() const {
  const CControlUI* menu = FindInside(const_cast<CDeviceProfileUI*>(this), "profile_menu_layout");
  return menu && menu->IsVisible();
}

void CDeviceProfileUI::UpdateEnabled() {
  const bool enabled = !Busy();
  Walk([this, enabled](CControlUI* c) {
    // Every descendant is set, and the panel itself is left as it is, so recording a macro
    // disables all its controls.
    if (c != this) c->SetEnabled(enabled);
    return false;
  });
}

bool CDeviceProfileUI::Refill() {
  const ProfileList& list = List();
  m_shownIds.clear();
  // m_shownIds is rebuilt even when there is no combo, so SelectProfile can map combo positions to
  // identifiers.
  for (const ProfileEntry& entry : list.Entries()) m_shownIds.push_back(entry.id);
  if (CComboUI* combo = Combo()) {
    // m_refilling makes Notify ignore the itemselect events caused by clearing and refilling the
    // combo.
    m_refilling = true;
    combo->CloseDropDown();
    combo->RemoveAll();
    for (const ProfileEntry& entry : list.Entries()) {
      auto* item = new CListLabelElementUI();
      const CDuiString name(entry.DisplayName());
      item->SetFixedHeight(kEntryHeight);
      item->SetText(name);
      item->SetUserData(name);
      combo->Add(item);
    }
    combo->SelectItem(static_cast<int>(list.SelectedIndex()), false, false);
    m_refilling = false;
  }
  SetNameEditText(CDuiString(list.Selected().DisplayName()));
  // Compares against the previous identifier. With "a" current and the stored list now selecting
  // "b", this returns true and m_currentId becomes "b".
  const bool changed = list.Selected().id != m_currentId;
  m_currentId = list.Selected().id;
  return changed;
}

std::optional<std::size_t> CDeviceProfileUI::CurrentIndex() {
  (void)List().Init();  // a list that cannot be repaired on disk fails the operation's own write
  if (const std::optional<std::size_t> index = List().IndexOfId(m_currentId)) return index;
  // The current profile is gone: Finish shows the stored list and, since the identifier changed,
  // activates its selection. The caller gets none and skips its operation.
  Finish(ProfileResult::kDone);
  return std::nullopt;
}

void CDeviceProfileUI::Finish(ProfileResult result, bool alwaysActivate) {
  const bool changed = Refill();
  const auto alive = LifeToken();
  // ActivateProfile may destroy the panel, so the token is taken before the call and checked right
  // after it.
  if ((changed || alwaysActivate) && m_owner) m_owner->ActivateProfile(m_currentId);
  if (alive.expired()) return;
  Say(result);
  if (!alive.expired()) ReportKeptDamagedFiles(m_owner);
}

void CDeviceProfileUI::Say(ProfileResult result) {
  const CDuiString key = MessageFor(result);
  if (!key.isEmpty() && m_owner) m_owner->ShowMessage(key, true);
}

void CDeviceProfileUI::AddProfile() {
  // Adding needs no current index, so it skips the re-read that CurrentIndex does.
  if (!Busy()) Finish(List().Add());
}

void CDeviceProfileUI::CopyProfile() {
  if (Busy()) return;
  if (const auto index = CurrentIndex()) Finish(List().Copy(*index));
}

void CDeviceProfileUI::DeleteProfile() {
  if (Busy()) return;
  if (const auto index = CurrentIndex()) Finish(List().Delete(*index));
}

void CDeviceProfileUI::RenameProfile(const CDuiString& name) {
  if (Busy()) return;
  if (const auto index = CurrentIndex()) Finish(List().Rename(*index, name.toStdWString()));
}

void CDeviceProfileUI::ResetProfile() {
  if (Busy()) return;
  if (const auto index = CurrentIndex()) {
    const ProfileResult result = List().Reset(*index);
    // A reset keeps the same identifier, so Refill reports no change; alwaysActivate makes the
    // owner reload the profile anyway when the reset succeeded.
    Finish(result, result == ProfileResult::kDone);  // the page reloads the reset profile
  }
}

void CDeviceProfileUI::ImportProfile(const std::filesystem::path& file) {
  if (Busy() || file.empty()) return;
  Finish(List().Import(file));
}

void CDeviceProfileUI::ExportProfile(const std::filesystem::path& file) {
  if (Busy() || file.empty()) return;
  if (const auto index = CurrentIndex()) {
    const ProfileResult result = List().Export(*index, file);
    // On export, kNotAProfile is reported as kWriteFailed, so it shows the write-failure message.
    Finish(result == ProfileResult::kNotAProfile ? ProfileResult::kWriteFailed : result);
  }
}

void CDeviceProfileUI::ChooseImport() {
  if (Busy()) return;
  // The chooser is created on first use, with the host widget as parent when the manager has a
  // target and a null parent otherwise. A chooser set through SetFileChooser is kept.
  if (!m_chooser) m_chooser = MakeQtFileChooser(m_pManager && m_pManager->GetTarget() ? m_pManager->GetTarget()->HostWidget() : nullptr);
  const CDuiString title = CResourceManager::GetInstance().GetText("profile_import_title");
  // A cancelled dialog gives an empty path, which ImportProfile ignores.
  ImportProfile(m_chooser->OpenFile(title, ProfileFileFilter()));
}

void CDeviceProfileUI::ChooseExport() {
  if (Busy()) return;
  if (!m_chooser) m_chooser = MakeQtFileChooser(m_pManager && m_pManager->GetTarget() ? m_pManager->GetTarget()->HostWidget() : nullptr);
  const CDuiString title = CResourceManager::GetInstance().GetText("profile_export_title");
  // "Json" is the suffix the dialog adds when the user gives no extension.
  ExportProfile(m_chooser->SaveFile(title, ProfileFileFilter(), "Json"));
}

void CDeviceProfileUI::SelectProfile(int index) {
  // Positions outside the last refill are ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= m_shownIds.size()) return;
  if (Busy()) {
    // The combo keeps showing the page's profile.
    const auto shown = std::find(m_shownIds.begin(), m_shownIds.end(), m_currentId);
    // While busy, the combo is put back on the current profile's position, if that profile is
    // still shown.
    if (CComboUI* combo = Combo(); combo && shown != m_shownIds.end()) {
      combo->SelectItem(static_cast<int>(shown - m_shownIds.begin()), false, false);
    }
    return;
  }
  // The identifier is copied before Init re-reads the list, and then remapped to its stored index,
  // which may differ from the combo position.
  const std::string id = m_shownIds[static_cast<std::size_t>(index)];
  (void)List().Init();
  const std::optional<std::size_t> stored = List().IndexOfId(id);
  // A profile deleted meanwhile: show the list as it is now.
  Finish(stored ? List().Select(*stored) : ProfileResult::kDone);
}

void CDeviceProfileUI::OnClick(const CDuiString& name) {
  if (name == "device_add_btn") {
    AddProfile();
  } else if (name == "device_sub_btn") {
    DeleteProfile();
  } else if (name == "device_copy_btn") {
    CopyProfile();
  } else if (name == "device_import_btn") {
    ChooseImport();
  } else if (name == "device_export_btn") {
    ChooseExport();
  } else if (name == "device_reset_btn") {
    ResetProfile();
  } else if (name == "device_profile_edit_save_btn") {
    RenameProfile(GetNameEditText());
  } else if (name == "profile_fun_spread_btn") {
    ShowProfileMenu(!IsProfileMenuShown());
  }
}

void CDeviceProfileUI::Notify(TNotifyUI& msg) {
  // The notifier receives the whole manager's notifications; those from controls outside this
  // panel are dropped.
  if (!msg.pSender || !IsInside(msg.pSender, this)) return;
  if (msg.sType == "click") {
    OnClick(msg.pSender->GetName());
  } else if (msg.sType == "itemselect" && msg.pSender == Combo()) {
    if (!m_refilling) SelectProfile(static_cast<int>(msg.wParam));
  } else if (msg.sType == "return" && msg.pSender->GetName() == "device_profile_name_edit") {
    // Pressing return in the name edit renames, the same as the save button.
    RenameProfile(GetNameEditText());
  }
}

}  // namespace zodez
