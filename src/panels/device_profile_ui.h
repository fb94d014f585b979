#pragma once
// CDeviceProfileUI: the profile manager of a device page ("DeviceProfileItem",
// built from XML/CustomControlXML/DeviceProfile.xml). It shows the kind's
// profiles in "device_profile_combo", the selected one's name in
// "device_profile_name_edit", and carries out the buttons of the fold-out
// menu "profile_menu_layout" on the profile list (profile/profile_list.h).
//
// The panel handles its own controls' notifications. It acts by profile
// identifier, not by combo position: every operation re-reads the list
// file, finds the page's current profile in it, and refills the combo from
// what is stored afterwards, so a list changed meanwhile (by zodezctl) is
// shown as it is instead of being overwritten. Whenever the current profile
// changes the owner is told once, explicitly.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dui/container.h"
#include "dui/paint_manager.h"
#include "panels/file_chooser.h"
#include "panels/panel_owner.h"
#include "profile/profile_list.h"

namespace zodez {

class CComboUI;

// The option tabs of a page the panel shows or hides by device kind.
enum class OpTab { kLight, kKey, kMacro, kSystem, kCursor, kVoice, kMagic };

class CDeviceProfileUI : public CHorizontalLayoutUI, public INotifyUI {
 public:
  CDeviceProfileUI();
  ~CDeviceProfileUI() override;
  CDuiString GetClass() const override { return "DeviceProfile"; }
  void DoInit() override;

  // Set-up by the page, in this order, before InitProfileList.
  void SetOwner(IProfilePanelOwner* owner) { m_owner = owner; }
  // Null gives Qt's file dialogs.
  void SetFileChooser(std::unique_ptr<IFileChooser> chooser) { m_chooser = std::move(chooser); }
  void SetDeviceKind(int kind) { m_kind = kind; }
  void SetFolders(std::filesystem::path profileFolder, std::filesystem::path defaultDocument);

  // Reads (or makes) the list, fills the combo and hides the option tabs
  // the device kind does not have. The page then loads GetCurrentProfileId.
  void InitProfileList();
  // Selects exactly one option tab, without notification.
  void SelectOpTab(OpTab tab);
  // The page's current profile.
  const std::string& GetCurrentProfileId() const { return m_currentId; }
  // The combo's selection, -1 when none or without a combo.
  int GetSelectedIndex() const;
  CDuiString GetNameEditText() const;
  void SetNameEditText(const CDuiString& text);
  void ShowProfileMenu(bool show);
  bool IsProfileMenuShown() const;
  // Enables the panel's controls unless the owner records a macro.
  void UpdateEnabled();

  // The buttons' operations, on the current profile.
  void AddProfile();
  void CopyProfile();
  void DeleteProfile();
  void RenameProfile(const CDuiString& name);
  void ResetProfile();
  void ImportProfile(const std::filesystem::path& file);
  void ExportProfile(const std::filesystem::path& file);
  // The dialogs in front of the last two.
  void ChooseImport();
  void ChooseExport();
  // The user chose entry INDEX of the combo.
  void SelectProfile(int index);

  void Notify(TNotifyUI& msg) override;

 private:
  ProfileList& List();
  CComboUI* Combo();
  CControlUI* Control(const char* name);
  bool Busy() const;
  // Re-reads the list and returns where the current profile is in it; when
  // it is gone, shows the list as stored, activates its selection and
  // returns none.
  std::optional<std::size_t> CurrentIndex();
  // Shows the list as last read; true when the current profile changed.
  bool Refill();
  // After an operation: refill, tell the owner when the current profile
  // changed (or ALWAYS_ACTIVATE), then the messages the result calls for.
  void Finish(ProfileResult result, bool alwaysActivate = false);
  void Say(ProfileResult result);
  void HideTabsOfKind();
  void OnClick(const CDuiString& name);

  IProfilePanelOwner* m_owner = nullptr;
  std::unique_ptr<IFileChooser> m_chooser;
  int m_kind = 0;
  std::filesystem::path m_folder;
  std::filesystem::path m_defaultDocument;
  std::unique_ptr<ProfileList> m_list;
  std::string m_currentId;
  std::vector<std::string> m_shownIds;  // identifier of each combo entry
  bool m_refilling = false;
  bool m_notifierAdded = false;
};

}  // namespace zodez
