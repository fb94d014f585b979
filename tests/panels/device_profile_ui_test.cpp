// The profile manager in a host window over a scratch folder, driven by
// control name: every operation leaves the combo showing exactly what the
// list file holds, tells the page once when its profile changes, and says
// so when something could not be done.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QRegularExpression>
#include <QWidget>
#include <fstream>
#include <functional>
#include <memory>

#include "dui/combo.h"
#include "dui/ui_driver.h"
#include "dui_test_support.h"
#include "panel_host.h"
#include "platform/atomic_file.h"
#include "profile/json_file.h"
#include "profile/profile_list.h"
#include "profile/profile_paths.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;

// Default mouse profile: one device section whose first DPI stage holds 7, so the reset test can
// recognise a profile rebuilt from it by that value.
constexpr const char* kMouseDefault =
    R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[{"StageDPIX":7}]}}]})";

// Creates any missing parent folders first, so list and profile files can be written into folders
// that do not exist yet; binary mode stores the text byte for byte.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Each test gets a fresh scratch root holding the default profile and two import candidates, with
// the profile folder "zodez" under it; nothing is shown until a test calls Open.
class DeviceProfilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin();
    (void)TakeKeptDamagedFiles();
    // WriteFiles gives back the folder it wrote into, and that folder becomes the root for every
    // other path in the test.
    root_ = fs::path(WriteFiles({{"default.Json", kMouseDefault}}).toStdString());
    folder_ = root_ / "zodez";
    // Game.json carries a DPIStages section like the mouse default, and the import test accepts
    // it; Keyboard.Json carries a KeyList instead, and the same test expects it refused with
    // message_text_9.
    WriteText(root_ / "Game.json", R"({"profilename":"x","profileUUID":"y","Device":[{"DPIStages":{"StageDPIs":[1]}}]})");
    WriteText(root_ / "Keyboard.Json", R"({"profilename":"k","profileUUID":"k","Device":[{"KeyList":[]}]})");
  }
  // Order matters: the fault hook is cleared so it cannot reach later tests, the host is
  // destroyed, and pending Qt events are delivered before the folder the panel used is removed.
  void TearDown() override {
    SetWriteFaultHookForTesting({});
    host_.reset();
    QCoreApplication::processEvents();
    fs::remove_all(root_);
  }
  // Opens the host with the panel set up as a page of KIND sets it up.
  void Open(int kind = profile_kind::kMouse) {
    // Open replaces any earlier host, so the kinds test can call it once per case; resetting the
    // unique_ptr destroys the previous window first.
    host_ = std::make_unique<PanelHost>();
    ASSERT_NE(host_->Create(nullptr, "host", UI_WNDSTYLE_FRAME, 0), nullptr);
    host_->ShowWindow(true);
    panel_ = host_->Profile();
    ASSERT_NE(panel_, nullptr);
    panel_->SetOwner(&owner_);
    // The chooser is built over the fixture's answers_ and filters_, and the tests fill answers_
    // after Open and read filters_ afterwards; it returns the next queued path and records each
    // filter it is asked with.
    panel_->SetFileChooser(std::make_unique<FakeChooser>(answers_, filters_));
    // Kind and folders are set before InitProfileList, which loads the list the combo then shows.
    panel_->SetDeviceKind(kind);
    panel_->SetFolders(folder_, root_ / "default.Json");
    panel_->InitProfileList();
    // The key tab is selected here, and the kinds test expects it to stay selected for every kind.
    panel_->SelectOpTab(OpTab::kKey);
    // The driver finds controls by name through the host's paint manager, so it is created only
    // after the window is built.
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
  }
  // The cast gives null when the named control is not a combo; the callers use the result without
  // checking.
  CComboUI* Combo() { return dynamic_cast<CComboUI*>(ui_->Find("device_profile_combo")); }
  QStringList ComboTexts() {
    QStringList texts;
    for (int i = 0; i < Combo()->GetCount(); ++i) texts.append(Combo()->GetItemAt(i)->GetText());
    return texts;
  }
  // What zodezctl would see: the stored list, read afresh.
  ProfileList Stored() {
    // A second, independent ProfileList over the same folder and default file, always built as a
    // mouse list; it is EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a
    // function that returns a value.
    ProfileList list(folder_, root_ / "default.Json", profile_kind::kMouse);
    EXPECT_EQ(list.Init(), ProfileResult::kDone);
    return list;
  }
  QStringList StoredNames() {
    QStringList names;
    const ProfileList list = Stored();
    for (const ProfileEntry& e : list.Entries()) names.append(QString::fromStdString(e.name));
    return names;
  }
  // The combo shows the stored list, in order, with the stored selection,
  // and the page's profile is the selected one.
  void ExpectComboIsStoredList() {
    // One fresh read serves all four checks: names in order, selected index, the page's profile id
    // and the text in the name edit.
    const ProfileList stored = Stored();
    EXPECT_EQ(ComboTexts(), StoredNames());
    EXPECT_EQ(Combo()->GetCurSel(), static_cast<int>(stored.SelectedIndex()));
    EXPECT_EQ(panel_->GetCurrentProfileId(), stored.Selected().id);
    EXPECT_EQ(panel_->GetNameEditText(), QString::fromStdString(stored.Selected().name));
  }
  fs::path ProfilePath() { return ProfileFilePath(folder_, panel_->GetCurrentProfileId()); }
  // The spread button toggles the menu (the first test shows a second click hides it), so it is
  // clicked only while the menu is hidden; the result is whether the driver could click the named
  // control.
  bool ClickMenu(const QString& name) {
    if (!panel_->IsProfileMenuShown()) ui_->Click("profile_fun_spread_btn");
    return ui_->Click(name);
  }
  void Rename(const QString& name) {
    // Clicking the edit through the menu enters rename mode before the text is replaced and saved.
    ASSERT_TRUE(ClickMenu("device_profile_name_edit"));
    ui_->Find("device_profile_name_edit")->SetText("");  // the user clears the box
    ASSERT_TRUE(ui_->Type("device_profile_name_edit", name));
    ASSERT_TRUE(ui_->Click("device_profile_edit_save_btn"));
  }

  fs::path root_;
  fs::path folder_;
  // Collects the ids the panel activates and the message keys it reports; tests clear these lists
  // between steps so only what follows is counted, and its recording flag is read by
  // UpdateEnabled.
  FakeOwner owner_;
  // Paths the fake chooser returns in order; an empty path stands for a chooser closed without a
  // file.
  std::deque<fs::path> answers_;
  QStringList filters_;
  std::unique_ptr<PanelHost> host_;
  // Not owned: the panel lives inside host_ and is valid only while host_ is.
  CDeviceProfileUI* panel_ = nullptr;
  std::unique_ptr<CUiDriver> ui_;
};

// A missing list yields one stored profile named Profile1, and opening the panel activates
// nothing.
TEST_F(DeviceProfilePanelTest, FirstStartShowsProfile1AndActivatesNothing) {
  Open();
  EXPECT_EQ(ComboTexts(), QStringList({"Profile1"}));
  ExpectComboIsStoredList();
  EXPECT_TRUE(owner_.activated.empty()) << "the page loads the first profile itself";
  EXPECT_FALSE(panel_->IsProfileMenuShown());
  ASSERT_TRUE(ui_->Click("profile_fun_spread_btn"));
  EXPECT_TRUE(panel_->IsProfileMenuShown());
  ASSERT_TRUE(ui_->Click("profile_fun_spread_btn"));
  EXPECT_FALSE(panel_->IsProfileMenuShown());
}

// Each add and the copy activate the new selection once; deleting the copy selects the entry
// before it, activates it once more and removes the copy's file.
TEST_F(DeviceProfilePanelTest, AddCopyAndDeleteActivateEachNewSelectionOnce) {
  Open();
  ASSERT_TRUE(ClickMenu("device_add_btn"));
  ASSERT_TRUE(ClickMenu("device_add_btn"));
  EXPECT_EQ(ComboTexts(), QStringList({"Profile1", "Profile2", "Profile3"}));
  ExpectComboIsStoredList();
  const std::string third = panel_->GetCurrentProfileId();
  // Two adds give two activations, the last for Profile3.
  ASSERT_EQ(owner_.activated.size(), 2u);
  EXPECT_EQ(owner_.activated.back(), third);

  ASSERT_TRUE(ClickMenu("device_copy_btn"));
  EXPECT_EQ(ComboTexts().last(), "Profile3 copy");
  ExpectComboIsStoredList();
  const std::string copy = panel_->GetCurrentProfileId();
  EXPECT_EQ(owner_.activated.size(), 3u);

  ASSERT_TRUE(ClickMenu("device_sub_btn"));
  ExpectComboIsStoredList();
  EXPECT_EQ(ComboTexts(), QStringList({"Profile1", "Profile2", "Profile3"}));
  EXPECT_EQ(panel_->GetCurrentProfileId(), third) << "the previous profile takes over";
  // Four in total: two adds, the copy and the one activation after the delete.
  ASSERT_EQ(owner_.activated.size(), 4u) << "the device is written once";
  EXPECT_EQ(owner_.activated.back(), third);
  EXPECT_FALSE(fs::exists(ProfileFilePath(folder_, copy)));
  EXPECT_TRUE(owner_.messages.isEmpty()) << owner_.messages.join("|").toStdString();
}

TEST_F(DeviceProfilePanelTest, ChoosingInTheComboActivatesAndStoresTheSelection) {
  Open();
  ClickMenu("device_add_btn");
  // Cleared after the add, so only the activation caused by the choice is counted.
  owner_.activated.clear();
  ASSERT_TRUE(Combo()->SelectItem(0, false, true));  // the user's choice in the drop-down
  ExpectComboIsStoredList();
  EXPECT_EQ(Stored().SelectedIndex(), 0u);
  ASSERT_EQ(owner_.activated.size(), 1u);
  EXPECT_EQ(owner_.activated[0], Stored().Entries()[0].id);
}

TEST_F(DeviceProfilePanelTest, RenameRules) {
  Open();
  // Each case renames the selected Profile2: an empty name and "My Profile" are refused with their
  // own messages, another profile's name in any letter case is refused, the profile may change the
  // case of its own name, and non-ASCII text is kept.
  ClickMenu("device_add_btn");  // Profile1, Profile2 (selected)
  struct Case {
    QString name;
    QString message;  // empty: accepted
    QString stored;   // the selected profile's name afterwards
  } const cases[] = {
      {"", "key:message_text_5_1", "Profile2"},
      {"My Profile", "key:message_text_5_2", "Profile2"},
      {"PROFILE1", "key:message_text_5", "Profile2"},  // taken in another letter case
      {"PROFILE2", "", "PROFILE2"},                    // its own name in another case
      {QString::fromUtf8("游戏"), "", QString::fromUtf8("游戏")},
  };
  for (const Case& c : cases) {
    owner_.messages.clear();
    Rename(c.name);
    // Exactly one message for a refused name, none for an accepted one.
    EXPECT_EQ(owner_.messages, c.message.isEmpty() ? QStringList() : QStringList({c.message})) << c.name.toStdString();
    EXPECT_EQ(StoredNames().at(1), c.stored) << c.name.toStdString();
    ExpectComboIsStoredList();
  }
  // The one activation is the add before the loop.
  EXPECT_EQ(owner_.activated.size(), 1u) << "renaming activates nothing";
  const Json::Value file = ReadJsonDocument(ProfileFilePath(folder_, panel_->GetCurrentProfileId()));
  // The profile file's own name field follows the last accepted rename, not only the list.
  EXPECT_EQ(file["profilename"].asString(), "游戏");
}

TEST_F(DeviceProfilePanelTest, ResetRewritesTheProfileAndTheDevice) {
  Open();
  const fs::path file = ProfilePath();
  // The profile file is overwritten with a marker member, so the reset must replace the device
  // section rather than keep it.
  WriteText(file, R"({"profilename":"Profile1","profileUUID":")" + panel_->GetCurrentProfileId() +
                      R"(","Device":[{"Changed":1}]})");
  ASSERT_TRUE(ClickMenu("device_reset_btn"));
  const Json::Value document = ReadJsonDocument(file);
  EXPECT_FALSE(document["Device"][0].isMember("Changed"));
  EXPECT_EQ(document["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 7);
  EXPECT_EQ(document["profilename"].asString(), "Profile1");
  // Reset activates exactly once, for the current profile, so the rewritten profile reaches the
  // device.
  EXPECT_EQ(owner_.activated, std::vector<std::string>({panel_->GetCurrentProfileId()}));
}

TEST_F(DeviceProfilePanelTest, ImportNamesAfterTheFileAndRefusesOtherKinds) {
  Open();
  // Game three times, then the keyboard file, then no file: the names expected below show a taken
  // name gaining a numbered suffix on each collision, giving Game, Game(1), then Game(1)(2).
  answers_ = {root_ / "Game.json", root_ / "Game.json", root_ / "Game.json", root_ / "Keyboard.Json", {}};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ClickMenu("device_import_btn"));
  EXPECT_EQ(ComboTexts(), QStringList({"Profile1", "Game", "Game(1)", "Game(1)(2)"}));
  ExpectComboIsStoredList();
  EXPECT_EQ(owner_.messages, QStringList({"key:message_text_9"}));
  // Only the three accepted imports activate; the refused kind and the empty answer activate
  // nothing.
  EXPECT_EQ(owner_.activated.size(), 3u);
  // The chooser is asked on all five clicks, including the one answered with no file.
  ASSERT_EQ(filters_.size(), 5);
  EXPECT_EQ(filters_[0], ProfileFileFilter());
}

TEST_F(DeviceProfilePanelTest, ProfileFilterTakesJsonInAnyLetterCase) {
  // Needs no panel: only the free filter function is checked.
  const QString filter = ProfileFileFilter();
  EXPECT_TRUE(filter.startsWith("Profile Files(*.json)"));
  // Qt takes the patterns from the last parentheses.
  const QRegularExpression last(R"(\(([^()]*)\)$)");
  const QString patterns = last.match(filter).captured(1);
  ASSERT_FALSE(patterns.isEmpty());
  // The pattern made from the wildcard is anchored and case-sensitive, so each letter case below
  // matches only if the filter's own pattern admits it.
  const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(patterns));
  for (const char* name : {"a.json", "a.Json", "a.JSON", "a.jSoN"}) EXPECT_TRUE(pattern.match(name).hasMatch()) << name;
  for (const char* name : {"a.jsonx", "a.txt", "json"}) EXPECT_FALSE(pattern.match(name).hasMatch()) << name;
}

TEST_F(DeviceProfilePanelTest, FiftyProfilesStopAddButNotCopyOrImport) {
  std::string list;
  // Writes fifty list entries p1 to p50 and their profile files directly, with the first one
  // selected.
  for (int i = 1; i <= 50; ++i) {
    const std::string id = "p" + std::to_string(i);
    // Every entry after the first is preceded by a comma, giving a valid JSON array.
    list += (i > 1 ? "," : "") + std::string(R"({"profilename":"P)") + std::to_string(i) + R"(","profileUUID":")" + id + R"("})";
    WriteText(ProfileFilePath(folder_, id), R"({"profilename":"P)" + std::to_string(i) + R"(","profileUUID":")" + id + R"(","Device":[]})");
  }
  WriteText(folder_ / "ProfileList.ini", R"({"profilelist":[)" + list + R"(],"profileselect":0})");
  Open();
  ClickMenu("device_add_btn");
  // At fifty entries add stores nothing and activates nothing, while the copy and the import below
  // still add, giving 52.
  EXPECT_EQ(Stored().Entries().size(), 50u);
  EXPECT_TRUE(owner_.activated.empty());
  ClickMenu("device_copy_btn");
  answers_ = {root_ / "Game.json"};
  ClickMenu("device_import_btn");
  EXPECT_EQ(Stored().Entries().size(), 52u);
  ExpectComboIsStoredList();
}

TEST_F(DeviceProfilePanelTest, ListChangedByAnotherProgramIsShownNotOverwritten) {
  Open();
  ClickMenu("device_add_btn");  // Profile1, Profile2 (current)
  const std::string first = Stored().Entries()[0].id;
  {
    // zodezctl meanwhile: adds Profile3 (selected there), then deletes Profile1.
    ProfileList other = Stored();
    // Add selects the new Profile3 in the other list; Delete(0) then removes Profile1 and its
    // file.
    ASSERT_EQ(other.Add(), ProfileResult::kDone);
    ASSERT_EQ(other.Delete(0), ProfileResult::kDone);
  }
  owner_.activated.clear();
  ClickMenu("device_copy_btn");  // copies the page's profile, Profile2
  // The copy is appended to the list as stored now, not the panel's older view, so the outside
  // changes are kept.
  EXPECT_EQ(StoredNames(), QStringList({"Profile2", "Profile3", "Profile2 copy"}));
  EXPECT_FALSE(fs::exists(ProfileFilePath(folder_, first))) << "the deleted profile stays deleted";
  ExpectComboIsStoredList();
  ASSERT_EQ(owner_.activated.size(), 1u);

  // The page's profile deleted meanwhile: the panel shows what is stored,
  // activates its selection, and re-creates nothing.
  const std::string current = panel_->GetCurrentProfileId();
  { ProfileList other = Stored(); ASSERT_EQ(other.Delete(*other.IndexOfId(current)), ProfileResult::kDone); }
  owner_.activated.clear();
  Rename("Renamed");
  EXPECT_EQ(StoredNames(), QStringList({"Profile2", "Profile3"}));
  EXPECT_FALSE(fs::exists(ProfileFilePath(folder_, current)));
  ExpectComboIsStoredList();
  // After rename finds its profile gone, exactly one activation follows, for whatever the stored
  // list has selected.
  EXPECT_EQ(owner_.activated, std::vector<std::string>({Stored().Selected().id}));
}

TEST_F(DeviceProfilePanelTest, FailedWritesSaySoAndKeepShowingWhatIsStored) {
  Open();
  // The hook returns true for the Rename step of the atomic write, so every file write made while
  // it is set fails at that step.
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Rename; });
  answers_ = {root_ / "Game.json"};
  ClickMenu("device_add_btn");
  ClickMenu("device_import_btn");
  SetWriteFaultHookForTesting({});
  // One message per failed operation, the add and the import.
  EXPECT_EQ(owner_.messages, QStringList({"key:profile_write_failed_text", "key:profile_write_failed_text"}));
  EXPECT_EQ(ComboTexts(), QStringList({"Profile1"}));
  ExpectComboIsStoredList();
  EXPECT_TRUE(owner_.activated.empty());

  owner_.messages.clear();
  answers_ = {root_ / "no-such-folder" / "out.json", root_ / "out.json"};
  // The hook is already cleared, so this first export fails only because its target folder does
  // not exist.
  ClickMenu("device_export_btn");
  EXPECT_EQ(owner_.messages, QStringList({"key:profile_write_failed_text"}));
  ClickMenu("device_export_btn");
  // The second export produces a document equal to the current profile file.
  EXPECT_EQ(ReadJsonDocument(root_ / "out.json"), ReadJsonDocument(ProfilePath()));
}

TEST_F(DeviceProfilePanelTest, DamagedListIsShownOnceNamingTheKeptFile) {
  // The list file is not valid JSON when the panel first reads it.
  WriteText(folder_ / "ProfileList.ini", "{ not json");
  Open();
  ASSERT_EQ(owner_.messages.size(), 1);
  EXPECT_TRUE(owner_.messages[0].contains("ProfileList.ini"));
  // The message names both the list and the copy kept beside it with a ".damaged" suffix.
  EXPECT_TRUE(owner_.messages[0].contains(QString::fromStdString((folder_ / "ProfileList.ini.damaged").string())));
  ClickMenu("device_add_btn");
  // Reported once: the add after loading brings no second message.
  EXPECT_EQ(owner_.messages.size(), 1);
}

TEST_F(DeviceProfilePanelTest, NothingHappensWhileAMacroRecords) {
  Open();
  ClickMenu("device_add_btn");  // Profile1, Profile2 (current)
  owner_.activated.clear();
  owner_.recording = true;
  // The panel reads the owner's recording flag in UpdateEnabled, so it is called after each change
  // of the flag.
  panel_->UpdateEnabled();
  // The driver refuses clicks on controls that are not usable, so both return false.
  EXPECT_FALSE(ui_->Click("device_copy_btn"));
  EXPECT_FALSE(ui_->Click("device_profile_combo"));
  // Calls that bypass the disabled controls must still change neither the stored list nor the
  // selection.
  panel_->AddProfile();  // notifications that arrive anyway
  Combo()->SelectItem(0, false, true);
  EXPECT_EQ(Stored().Entries().size(), 2u);
  EXPECT_EQ(Stored().SelectedIndex(), 1u);
  EXPECT_EQ(Combo()->GetCurSel(), 1) << "the combo keeps showing the page's profile";
  EXPECT_TRUE(owner_.activated.empty());
  owner_.recording = false;
  panel_->UpdateEnabled();
  // Once recording stops the same click works and the copy is stored.
  EXPECT_TRUE(ui_->Click("device_copy_btn"));
  EXPECT_EQ(Stored().Entries().size(), 3u);
}

TEST_F(DeviceProfilePanelTest, OptionTabsFollowTheDeviceKind) {
  struct Case {
    int kind;
    QStringList shown;
  } const cases[] = {
      {1, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"}},
      {2, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}},
      {3, {"deng_Op_tab"}},
      {4, {"deng_Op_tab", "system_Op_tab"}},
      {7, {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab"}},
      {6, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}},
  };
  for (const Case& c : cases) {
    // Each kind gets its own profile folder, so lists of different kinds never share a file.
    folder_ = root_ / ("kind" + std::to_string(c.kind));
    Open(c.kind);
    QStringList shown;
    for (const char* tab : {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
                            "6533_voice_Op_tab", "magic_Op_tab"}) {
      if (ui_->Find(tab)->IsVisible()) shown.append(tab);
    }
    EXPECT_EQ(shown, c.shown) << "kind " << c.kind;
    auto* key = dynamic_cast<COptionUI*>(ui_->Find("key_Op_tab"));
    // The key tab is selected for every kind, even where it is hidden, and the lighting tab is
    // selected for none.
    EXPECT_TRUE(key->IsSelected());
    EXPECT_FALSE(dynamic_cast<COptionUI*>(ui_->Find("deng_Op_tab"))->IsSelected());
  }
}

// Every control of the panel a user works is reachable by the keyboard and
// has a name a screen reader can say.
TEST_F(DeviceProfilePanelTest, EveryControlIsNamedForScreenReaders) {
  Open();
  // The check below stops the test if the host cannot find its screenshot controls.
  ASSERT_TRUE(host_->Shoot()->FindShootControls());
  // Opens the profile menu so its buttons are visible and counted, then lays out at the initial
  // size so the menu is placed.
  ui_->Click("profile_fun_spread_btn");
  host_->GetPaintManager().Layout(host_->GetPaintManager().GetInitSize());
  QStringList unnamed;
  int checked = 0;
  // std::function lets the lambda call itself while walking the accessibility tree depth first.
  const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
    const QAccessible::Role role = iface->role();
    const bool interactive = role == QAccessible::PushButton || role == QAccessible::ComboBox ||
                             role == QAccessible::EditableText || role == QAccessible::RadioButton ||
                             role == QAccessible::CheckBox;
    // Only controls a user works and that are visible are counted; each lacking a spoken name or
    // keyboard focus adds an entry to the report.
    if (interactive && !iface->state().invisible) {
      ++checked;
      if (iface->text(QAccessible::Name).trimmed().isEmpty()) unnamed.append(QString::number(role));
      if (!iface->state().focusable) unnamed.append("not focusable: " + iface->text(QAccessible::Name));
    }
    for (int i = 0; i < iface->childCount(); ++i) visit(iface->child(i));
  };
  visit(QAccessible::queryAccessibleInterface(host_->GetHWND()));
  // At least ten checked, so a walk that finds no controls cannot pass.
  EXPECT_GE(checked, 10);
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

}  // namespace
}  // namespace zodez::test
