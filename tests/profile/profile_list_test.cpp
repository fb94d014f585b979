/*
 * Tests ProfileList, which keeps a folder's ProfileList.ini (a JSON list of profile names and ids
 * plus the selected index) and one "<id>.Json" profile file per entry, built from a default
 * document of one device kind. ParseProfileList checks and repairs stored list content. Init loads
 * it, rebuilds it from the profile files when it is damaged, or makes Profile1 on first start. The
 * naming helpers choose names for Add, Copy and Import and check renames. The remaining cases run
 * each operation against files on disk and check the returned ProfileResult and what is left in
 * the folder.
 */
#include "profile/profile_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro_test_files.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::ReadText;
using testing::WriteText;
namespace fs = std::filesystem;

// A default mouse document: one section with a DPI stage and a key.
constexpr const char* kMouseDefault =
    R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[{"StageDPIX":7}]},)"
    R"("KeyList":[{"Assignment":65536,"DefaultAssignment":65536}]}]})";

// "ProfileList.ini" listing (name, id) pairs with the given selection text.
std::string ListText(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& select = "0") {
  std::string list;
  for (const auto& [name, id] : entries) {
    if (!list.empty()) list += ",";
    list += R"({"profilename":")" + name + R"(","profileUUID":")" + id +
            R"(","profileislink":0,"profilelinkmame":""})";
  }
  // select is pasted unquoted, so callers pass JSON text: "9" becomes a number and "\"1\"" a
  // string.
  return R"({"profilelist":[)" + list + R"(],"profileselect":)" + select + "}";
}

std::vector<std::string> NamesOf(const std::vector<ProfileEntry>& entries) {
  std::vector<std::string> names;
  for (const ProfileEntry& e : entries) names.push_back(e.name);
  return names;
}

std::vector<ProfileEntry> EntriesNamed(const std::vector<std::string>& names) {
  std::vector<ProfileEntry> entries;
  // The id is taken from the size before the push, so the entries get ids id_0, id_1 and so on.
  for (const std::string& name : names) entries.push_back({name, "id_" + std::to_string(entries.size())});
  return entries;
}

class ProfileListTest : public ::testing::Test {
 protected:
  // Only the default document is written here; the profile folder is created by the helpers that
  // write into it.
  void SetUp() override { WriteText(default_, kMouseDefault); }
  // Clears the fault hook even when a test stops at a failed ASSERT, so an injected fault cannot
  // reach later tests.
  void TearDown() override { SetWriteFaultHookForTesting({}); }

  fs::path At(const std::string& name) const { return folder_ / name; }
  fs::path ProfileFile(const std::string& id) const { return At(id + ".Json"); }
  void WriteList(const std::string& text) {
    fs::create_directories(folder_);
    WriteText(At("ProfileList.ini"), text);
  }
  void WriteProfile(const std::string& id, const std::string& name, const std::string& extra = "") {
    fs::create_directories(folder_);
    WriteText(ProfileFile(id), R"({"profilename":")" + name + R"(","profileUUID":")" + id +
                                   R"(","Device":[{"Mark":")" + id + R"("}])" + extra + "}");
  }
  // Three listed profiles a, b, c with files, the given one selected.
  void ThreeProfiles(const std::string& select = "0") {
    WriteList(ListText({{"A", "a"}, {"B", "b"}, {"C", "c"}}, select));
    // id[0] - 32 turns each lowercase ASCII id into its uppercase name: a, b, c become A, B, C.
    for (const char* id : {"a", "b", "c"}) WriteProfile(id, std::string(1, static_cast<char>(id[0] - 32)));
  }
  Json::Value ListDocument() const { return ReadJsonDocument(At("ProfileList.ini")); }
  std::optional<ProfileListContent> StoredList() const { return ParseProfileList(ListDocument()); }
  std::size_t FilesIn() const {
    // Counts every entry in the profile folder, the list file included.
    // std::filesystem::directory_iterator throws if the folder is missing.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  TempFolder temp_;
  fs::path folder_ = temp_.path() / "zodez";
  fs::path default_ = temp_.path() / "zodez-default.Json";
  // Built from folder_ and default_, so it must be declared after them.
  ProfileList list_{folder_, default_, profile_kind::kMouse};
};

// --- reading the list file ---

struct ParseCase {
  const char* what;
  std::string text;
  std::vector<std::string> ids;  // empty: no usable list
  std::size_t selected;
  // Entries removed for an unusable or repeated id.
  std::size_t dropped;
  // Set when the stored selection had to be replaced.
  bool selectionRepaired;
};

TEST(ParseProfileListTest, DamagedAndForeignContent) {
  const std::string two = R"([{"profilename":"A","profileUUID":"a"},{"profilename":"B","profileUUID":"b"}])";
  const std::vector<ParseCase> cases = {
      {"null", "null", {}, 0, 0, false},
      {"array at top", "[1,2]", {}, 0, 0, false},
      {"list is an object", R"({"profilelist":{"a":1}})", {}, 0, 0, false},
      {"empty list", R"({"profilelist":[],"profileselect":0})", {}, 0, 0, false},
      {"plain", R"({"profilelist":)" + two + R"(,"profileselect":1})", {"a", "b"}, 1, 0, false},
      {"selection past the end is clamped to the last",
       R"({"profilelist":)" + two + R"(,"profileselect":7})", {"a", "b"}, 1, 0, true},
      {"negative selection is clamped to the first",
       R"({"profilelist":)" + two + R"(,"profileselect":-1})", {"a", "b"}, 0, 0, true},
      {"selection as text", R"({"profilelist":)" + two + R"(,"profileselect":"1"})", {"a", "b"}, 0, 0, true},
      {"selection missing", R"({"profilelist":)" + two + "}", {"a", "b"}, 0, 0, true},
      {"huge selection", R"({"profilelist":)" + two + R"(,"profileselect":1e300})", {"a", "b"}, 0, 0, true},
      {"ids that leave the folder or name no file",
       R"({"profilelist":[{"profileUUID":"../../x"},{"profileUUID":"a/b"},{"profileUUID":""},)"
       R"({"profileUUID":".."},{"profileUUID":"."},{"profileUUID":"c\\d"},{"profileUUID":5},)"
       R"("text",{"profilename":"ok","profileUUID":"ok"}],"profileselect":0})",
       {"ok"}, 0, 8, false},
      {"a repeated id is dropped so one file is not listed twice",
       R"({"profilelist":[{"profilename":"A","profileUUID":"a"},{"profilename":"B","profileUUID":"a"}],)"
       R"("profileselect":0})",
       {"a"}, 0, 1, false},
      {"nothing usable", R"({"profilelist":[{"profileUUID":null},{}],"profileselect":0})", {}, 0, 0, false},
  };
  // An integer selection out of range is clamped (7 to 1, -1 to 0), while a text, missing or 1e300
  // selection becomes 0; each of these sets selectionRepaired. The id case drops eight entries,
  // ../../x, a/b, empty, .., ., c\\d, the number 5 and the bare text, and keeps only ok.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ProfileListContent> content = ParseProfileList(ParseJsonText(c.text));
    if (c.ids.empty()) {
      // An unusable list gives no content at all rather than an empty one.
      EXPECT_FALSE(content);
      continue;
    }
    ASSERT_TRUE(content);
    std::vector<std::string> ids;
    for (const ProfileEntry& e : content->entries) ids.push_back(e.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(content->selected, c.selected);
    EXPECT_EQ(content->droppedEntries, c.dropped);
    EXPECT_EQ(content->selectionRepaired, c.selectionRepaired);
  }
}

TEST(ParseProfileListTest, NamesThatAreNotTextGetTheFirstFreeProfileName) {
  const auto content = ParseProfileList(ParseJsonText(
      R"({"profilelist":[{"profilename":"Profile1","profileUUID":"a"},{"profileUUID":"b"},)"
      R"({"profilename":7,"profileUUID":"c"}],"profileselect":0})"));
  ASSERT_TRUE(content);
  // Missing names are filled in list order. Profile1 is taken, so b gets Profile2 and c gets
  // Profile3, and namesRepaired records the change.
  EXPECT_EQ(NamesOf(content->entries), (std::vector<std::string>{"Profile1", "Profile2", "Profile3"}));
  EXPECT_TRUE(content->namesRepaired);
}

// --- Init ---

TEST_F(ProfileListTest, FirstStartMakesProfile1FromTheDefaultDocument) {
  // With no list file, Init makes one profile named Profile1 whose Device equals the default's,
  // with its name and id inside the file. It then writes the list with selection 0 and the two
  // link fields.
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  ASSERT_EQ(list_.Entries().size(), 1u);
  const ProfileEntry& first = list_.Selected();
  EXPECT_EQ(first.name, "Profile1");
  const Json::Value profile = ReadJsonDocument(ProfileFile(first.id));
  EXPECT_EQ(profile["profilename"], "Profile1");
  EXPECT_EQ(profile["profileUUID"], first.id);
  EXPECT_EQ(profile["Device"], ParseJsonText(kMouseDefault)["Device"]);

  const Json::Value stored = ListDocument();
  EXPECT_EQ(stored["profileselect"], 0);
  EXPECT_EQ(stored["profilelist"][0]["profileislink"], 0);
  EXPECT_EQ(stored["profilelist"][0]["profilelinkmame"], "");
}

TEST_F(ProfileListTest, FirstStartOnAnUnwritableFolderStillHoldsAProfile) {
  // Every write step fails. Init reports kWriteFailed but still holds Profile1 in memory and
  // leaves no file in the folder.
  SetWriteFaultHookForTesting([](WriteStep) { return true; });
  EXPECT_EQ(list_.Init(), ProfileResult::kWriteFailed);
  SetWriteFaultHookForTesting({});
  ASSERT_EQ(list_.Entries().size(), 1u);
  EXPECT_EQ(list_.Selected().name, "Profile1");
  EXPECT_EQ(FilesIn(), 0u);
}

TEST_F(ProfileListTest, OutOfRangeSelectionIsClampedAndStored) {
  // Selection 9 on three entries is clamped to 2 and written back, so deleting the selected index
  // then removes c.
  ThreeProfiles("9");
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  EXPECT_EQ(list_.SelectedIndex(), 2u);
  EXPECT_EQ(list_.Selected().id, "c");
  EXPECT_EQ(ListDocument()["profileselect"], 2);
  // Operations on the selection then work on a real profile.
  EXPECT_EQ(list_.Delete(list_.SelectedIndex()), ProfileResult::kDone);
  EXPECT_EQ(NamesOf(list_.Entries()), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(fs::exists(ProfileFile("c")));
}

TEST_F(ProfileListTest, DamagedListIsKeptAsideAndRebuiltFromTheProfileFiles) {
  WriteList("{ not json");
  WriteProfile("2020_01_02_00_00_00_000", "Later");
  WriteProfile("2019_01_02_00_00_00_000", "Game");
  WriteProfile("2021_01_02_00_00_00_000", "game");                // same name in other case
  WriteText(ProfileFile("stray"), R"({"profileUUID":"other"})");  // id does not match its file
  WriteText(ProfileFile("broken"), "[");
  // Rebuilt entries are sorted by id. stray is skipped because its profileUUID does not match its
  // file name, and broken because it does not parse. The second "game" clashes, ignoring case,
  // with Game and becomes game(1), as Import naming would give.
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  EXPECT_EQ(NamesOf(list_.Entries()), (std::vector<std::string>{"Game", "Later", "game(1)"}));
  EXPECT_EQ(list_.Entries()[0].id, "2019_01_02_00_00_00_000");
  // The unreadable list is copied to ProfileList.ini.damaged before the rebuilt one is stored.
  EXPECT_EQ(ReadText(At("ProfileList.ini.damaged")), "{ not json");
  EXPECT_EQ(NamesOf(StoredList()->entries), NamesOf(list_.Entries()));
}

TEST_F(ProfileListTest, EmptyListWithoutProfileFilesStartsAfresh) {
  WriteList(R"({"profilelist":[],"profileselect":3,"Other":1})");
  // An empty profilelist counts as damaged. It is set aside and, with no profile files to rebuild
  // from, a fresh Profile1 is made.
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  EXPECT_EQ(NamesOf(list_.Entries()), (std::vector<std::string>{"Profile1"}));
  EXPECT_TRUE(fs::exists(ProfileFile(list_.Selected().id)));
  EXPECT_TRUE(fs::exists(At("ProfileList.ini.damaged")));
}

TEST_F(ProfileListTest, DroppedEntriesKeepTheOriginalListAside) {
  const std::string original =
      R"({"profilelist":[{"profilename":"Evil","profileUUID":"../../escape"},)"
      R"({"profilename":"A","profileUUID":"a"}],"profileselect":1})";
  WriteList(original);
  // Dropping the escaping entry moves A to index 0, so selection 1 becomes 0. The stored list
  // changes, so the original bytes are kept aside first.
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  EXPECT_EQ(NamesOf(list_.Entries()), (std::vector<std::string>{"A"}));
  EXPECT_EQ(list_.SelectedIndex(), 0u);
  EXPECT_EQ(ReadText(At("ProfileList.ini.damaged")), original);
}

TEST_F(ProfileListTest, RoundTripKeepsEntriesNamesAndForeignKeys) {
  WriteList(R"({"profilelist":[{"profilename":"Ünïcode","profileUUID":"u"}],"profileselect":0,"Extra":[1,2]})");
  WriteProfile("u", "Ünïcode");
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  // The unknown top-level key Extra must survive the rewrites done by Add, Rename and Select, and
  // a list that needed no repair leaves no .damaged copy.
  ASSERT_EQ(list_.Add(), ProfileResult::kDone);
  ASSERT_EQ(list_.Rename(1, L"Zweites_Profil"), ProfileResult::kDone);
  ASSERT_EQ(list_.Select(0), ProfileResult::kDone);
  EXPECT_EQ(list_.Entries()[0].DisplayName(), L"Ünïcode");

  ProfileList again(folder_, default_, profile_kind::kMouse);
  // A second ProfileList on the same folder reads back the same entries and selection.
  ASSERT_EQ(again.Init(), ProfileResult::kDone);
  EXPECT_EQ(again.Entries(), list_.Entries());
  EXPECT_EQ(again.SelectedIndex(), 0u);
  EXPECT_EQ(ListDocument()["Extra"], ParseJsonText("[1,2]"));
  EXPECT_FALSE(fs::exists(At("ProfileList.ini.damaged")));
}

TEST_F(ProfileListTest, ListThatIsNotUtf8ReadsAsLatin1AndKeepsItsBytes) {
  WriteList(std::string(R"({"profilelist":[{"profilename":"Caf)") + "\xE9" +
            R"(","profileUUID":"a"}],"profileselect":0})");
  // The lone byte 0xE9 is not valid UTF-8, so the name is shown through a Latin-1 reading.
  ASSERT_EQ(list_.Init(), ProfileResult::kDone);
  EXPECT_EQ(list_.Selected().DisplayName(), L"Caf\u00e9");
}

// --- naming rules ---

TEST(ProfileNamingTest, AddTakesTheFirstFreeProfileNameIgnoringCase) {
  const std::vector<std::pair<std::vector<std::string>, std::wstring>> cases = {
      {{}, L"Profile1"},
      {{"Profile1", "profile2"}, L"Profile3"},
      {{"PROFILE2", "Profile1", "profile3"}, L"Profile4"},
      {{"Profile2"}, L"Profile1"},
  };
  // The smallest free number wins, compared without case: {Profile2} gives Profile1, while
  // PROFILE2, Profile1 and profile3 give Profile4.
  for (const auto& [names, expected] : cases) {
    EXPECT_EQ(FirstFreeProfileName(EntriesNamed(names)), expected);
  }
}

TEST(ProfileNamingTest, CopyAppendsCopyUntilFree) {
  const std::vector<std::pair<std::vector<std::string>, std::wstring>> cases = {
      {{"Profile1"}, L"Profile1 copy"},
      {{"Profile1", "PROFILE1 COPY"}, L"Profile1 copy copy"},
      {{"Profile1", "Profile1 copy", "Profile1 copy copy"}, L"Profile1 copy copy copy"},
  };
  // " copy" is appended again until the result differs from every name, ignoring case.
  for (const auto& [names, expected] : cases) {
    EXPECT_EQ(CopyProfileName(EntriesNamed(names), L"Profile1"), expected);
  }
}

TEST(ProfileNamingTest, ImportAppendsNumbersInTurn) {
  const std::vector<std::tuple<std::vector<std::string>, std::wstring, std::wstring>> cases = {
      {{"Profile1"}, L"Game", L"Game"},
      {{"Game"}, L"Game", L"Game(1)"},
      {{"Game", "Game(1)"}, L"Game", L"Game(1)(2)"},
      {{"game", "GAME(1)", "Game(1)(2)"}, L"Game", L"Game(1)(2)(3)"},
      {{"Profile1"}, L"", L"Profile2"},
  };
  // Each clash appends the next number to the last attempt rather than replacing it: with Game and
  // Game(1) taken, the result is Game(1)(2). An empty base falls back to the first free ProfileN.
  for (const auto& [names, base, expected] : cases) {
    EXPECT_EQ(ImportProfileName(EntriesNamed(names), base), expected);
  }
}

TEST(ProfileNamingTest, RenameChecks) {
  const std::vector<ProfileEntry> entries = EntriesNamed({"Profile1", "Profile2"});
  const std::vector<std::tuple<std::size_t, std::wstring, ProfileResult>> cases = {
      {0, L"", ProfileResult::kEmptyName},
      {0, L"My Profile", ProfileResult::kNameHasSpace},
      {0, L"PROFILE2", ProfileResult::kNameTaken},
      {0, L"PROFILE1", ProfileResult::kDone},  // its own name in other case
      {0, L"Game", ProfileResult::kDone},
      {2, L"Game", ProfileResult::kNoSuchProfile},
  };
  // Unlike a macro rename, a profile may take its own name in another case. A name with a space is
  // refused, and an index past the end gives kNoSuchProfile.
  for (const auto& [index, name, expected] : cases) {
    EXPECT_EQ(CheckProfileName(entries, index, name), expected) << NarrowText(name);
  }
  // Each refusal maps to the key of its user message.
  EXPECT_EQ(MessageKeyOf(ProfileResult::kEmptyName), "message_text_5_1");
  EXPECT_EQ(MessageKeyOf(ProfileResult::kNameHasSpace), "message_text_5_2");
  EXPECT_EQ(MessageKeyOf(ProfileResult::kNameTaken), "message_text_5");
  EXPECT_EQ(MessageKeyOf(ProfileResult::kWrongDeviceKind), "message_text_9");
}

// --- operations ---

TEST_F(ProfileListTest, AddMakesANamedProfileFromTheDefaultAndSelectsIt) {
  ThreeProfiles();
  // Add appends after A, B and C and selects the new entry at index 3. Profile1 is free, so that
  // is its name.
  ASSERT_EQ(list_.Add(), ProfileResult::kDone);
  EXPECT_EQ(list_.SelectedIndex(), 3u);
  const ProfileEntry& added = list_.Selected();
  EXPECT_EQ(added.name, "Profile1");
  const Json::Value profile = ReadJsonDocument(ProfileFile(added.id));
  EXPECT_EQ(profile["profilename"], "Profile1");
  EXPECT_EQ(profile["profileUUID"], added.id);
  EXPECT_EQ(StoredList()->selected, 3u);
}

TEST_F(ProfileListTest, FiftyProfilesStopAddButNotCopyOrImport) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 50; ++i) entries.push_back({"P" + std::to_string(i), "id" + std::to_string(i)});
  WriteList(ListText(entries));
  const std::string before = ReadText(At("ProfileList.ini"));
  // At 50 entries Add refuses and the list stays byte-for-byte. Copy and Import have no such limit
  // and take the count to 52; none of these entries has a file, so Copy builds from the default.
  EXPECT_EQ(list_.Add(), ProfileResult::kLimitReached);
  EXPECT_EQ(ReadText(At("ProfileList.ini")), before);

  EXPECT_EQ(list_.Copy(0), ProfileResult::kDone);
  WriteText(temp_.path() / "Game.json", R"({"profilename":"x","profileUUID":"y","Device":[)"
                                        R"({"DPIStages":{"StageDPIs":[{}]}}]})");
  EXPECT_EQ(list_.Import(temp_.path() / "Game.json"), ProfileResult::kDone);
  EXPECT_EQ(list_.Entries().size(), 52u);
}

TEST_F(ProfileListTest, CopyCarriesEverySettingUnderNewNames) {
  ThreeProfiles();
  // The copy gets the name "B copy" and a new id, carries b's Device content (Mark), and becomes
  // the selection.
  ASSERT_EQ(list_.Copy(1), ProfileResult::kDone);
  EXPECT_EQ(list_.SelectedIndex(), 3u);
  const ProfileEntry& copy = list_.Selected();
  EXPECT_EQ(copy.name, "B copy");
  const Json::Value profile = ReadJsonDocument(ProfileFile(copy.id));
  EXPECT_EQ(profile["Device"][0]["Mark"], "b");
  EXPECT_EQ(profile["profilename"], "B copy");
  EXPECT_EQ(profile["profileUUID"], copy.id);
}

TEST_F(ProfileListTest, CopyOfAProfileWithoutFileCopiesTheDefault) {
  WriteList(ListText({{"A", "a"}}));
  // Entry a has no file, so the copy is built from the default document.
  ASSERT_EQ(list_.Copy(0), ProfileResult::kDone);
  const Json::Value profile = ReadJsonDocument(ProfileFile(list_.Selected().id));
  EXPECT_EQ(profile["Device"], ParseJsonText(kMouseDefault)["Device"]);
}

TEST_F(ProfileListTest, CopyOfADamagedProfileChangesNothing) {
  WriteList(ListText({{"A", "a"}}));
  WriteText(ProfileFile("a"), "{ damaged");
  const std::string before = ReadText(At("ProfileList.ini"));
  // An unparsable source gives kNotAProfile; the list and the two files, list and damaged profile,
  // stay as they were.
  EXPECT_EQ(list_.Copy(0), ProfileResult::kNotAProfile);
  EXPECT_EQ(ReadText(At("ProfileList.ini")), before);
  EXPECT_EQ(FilesIn(), 2u);
}

struct DeleteCase {
  std::size_t count;
  std::size_t selected;
  std::size_t index;
  ProfileResult result;
  std::vector<std::string> left;
  std::size_t selectedAfter;
};

TEST_F(ProfileListTest, DeleteKeepsTheLastProfileAndMovesTheSelection) {
  const std::vector<DeleteCase> cases = {
      {1, 0, 0, ProfileResult::kLastProfile, {"A"}, 0},
      {3, 0, 3, ProfileResult::kNoSuchProfile, {"A", "B", "C"}, 0},
      {3, 0, 0, ProfileResult::kDone, {"B", "C"}, 0},  // the first: selection stays at 0
      {3, 1, 1, ProfileResult::kDone, {"A", "C"}, 0},  // the selected one: the one before it
      {3, 2, 0, ProfileResult::kDone, {"B", "C"}, 1},  // before the selection: still on C
      {3, 0, 2, ProfileResult::kDone, {"A", "B"}, 0},  // after the selection: unchanged
  };
  const std::vector<std::pair<std::string, std::string>> all = {{"A", "a"}, {"B", "b"}, {"C", "c"}};
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << " selected " << c.selected << " delete " << c.index);
    // Each case starts from an empty folder. list_ is reused with no Init, so each Delete is
    // expected to act on the list exactly as this case stored it.
    fs::remove_all(folder_);
    WriteList(ListText({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.count)},
                       std::to_string(c.selected)));
    for (std::size_t i = 0; i < c.count; ++i) WriteProfile(all[i].second, all[i].first);
    // Deleting the last profile, or an index past the end, is refused; in both cases every file
    // stays.
    EXPECT_EQ(list_.Delete(c.index), c.result);
    EXPECT_EQ(NamesOf(StoredList()->entries), c.left);
    EXPECT_EQ(StoredList()->selected, c.selectedAfter);
    EXPECT_EQ(FilesIn(), c.left.size() + 1);  // the profiles and the list
  }
}

TEST_F(ProfileListTest, DeleteWhoseListCannotBeWrittenKeepsTheProfileFile) {
  ThreeProfiles();
  // The list write fails at its rename. Delete reports kWriteFailed and b's file still exists, so
  // the stored list never names a missing profile.
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Rename; });
  EXPECT_EQ(list_.Delete(1), ProfileResult::kWriteFailed);
  SetWriteFaultHookForTesting({});
  EXPECT_TRUE(fs::exists(ProfileFile("b")));
  EXPECT_EQ(StoredList()->entries.size(), 3u);
}

TEST_F(ProfileListTest, RenameChangesTheListAndTheProfileFile) {
  ThreeProfiles();
  // Rename writes the new name to the list and to the profilename field of the profile file,
  // leaving Device as it was.
  ASSERT_EQ(list_.Rename(1, L"Spiel\u00e9"), ProfileResult::kDone);
  EXPECT_EQ(StoredList()->entries[1].DisplayName(), L"Spiel\u00e9");
  const Json::Value profile = ReadJsonDocument(ProfileFile("b"));
  EXPECT_EQ(profile["profilename"], NarrowText(L"Spiel\u00e9"));
  EXPECT_EQ(profile["Device"][0]["Mark"], "b");

  // "spielé" clashes with "Spielé" ignoring case; neither refusal changes A.
  EXPECT_EQ(list_.Rename(0, L"spiel\u00e9"), ProfileResult::kNameTaken);
  EXPECT_EQ(list_.Rename(0, L"My Profile"), ProfileResult::kNameHasSpace);
  EXPECT_EQ(StoredList()->entries[0].name, "A");
}

TEST_F(ProfileListTest, RenameLeavesADamagedProfileFileForTheLoader) {
  ThreeProfiles();
  WriteText(ProfileFile("b"), "{ damaged");
  // A damaged profile file is left byte-for-byte, while the list still takes the new name.
  EXPECT_EQ(list_.Rename(1, L"New"), ProfileResult::kDone);
  EXPECT_EQ(ReadText(ProfileFile("b")), "{ damaged");
  EXPECT_EQ(StoredList()->entries[1].name, "New");
}

TEST_F(ProfileListTest, ResetTakesTheDefaultUnderTheProfilesNames) {
  ThreeProfiles();
  // Reset replaces the whole file with the default, keeping only the entry's name and id, so c's
  // Mark is gone.
  ASSERT_EQ(list_.Reset(2), ProfileResult::kDone);
  Json::Value expected = ParseJsonText(kMouseDefault);
  expected["profilename"] = "C";
  expected["profileUUID"] = "c";
  EXPECT_EQ(ReadJsonDocument(ProfileFile("c")), expected);
}

TEST_F(ProfileListTest, ResetWithoutDefaultDocumentKeepsTheProfile) {
  ThreeProfiles();
  const std::string before = ReadText(ProfileFile("a"));
  // An empty, unparsable or array default gives kNoDefaultDocument and leaves the profile
  // untouched.
  for (const char* defaultText : {"", "{ damaged", "[]"}) {
    WriteText(default_, defaultText);
    EXPECT_EQ(list_.Reset(0), ProfileResult::kNoDefaultDocument) << defaultText;
    EXPECT_EQ(ReadText(ProfileFile("a")), before);
  }
}

TEST_F(ProfileListTest, HeadsetResetKeepsTheCustomEqualiser) {
  ProfileList headset(folder_, default_, profile_kind::kHeadset);
  WriteText(default_, R"({"Device":[{"EQ":1,"CustomEQNameInfo":["d"]}]})");
  WriteList(ListText({{"H", "h"}}));
  WriteText(ProfileFile("h"), R"({"profilename":"H","profileUUID":"h","Device":[{"EQ":5,)"
                              R"("CustomEQNameInfo":["mine"],"CustomEQHzValueInfo":[1,2]}]})");
  // For a headset, Reset takes EQ from the default but keeps the profile's own CustomEQNameInfo
  // and CustomEQHzValueInfo, even though the default has no Hz list.
  ASSERT_EQ(headset.Reset(0), ProfileResult::kDone);
  const Json::Value section = ReadJsonDocument(ProfileFile("h"))["Device"][0];
  EXPECT_EQ(section["EQ"], 1);
  EXPECT_EQ(section["CustomEQNameInfo"], ParseJsonText(R"(["mine"])"));
  EXPECT_EQ(section["CustomEQHzValueInfo"], ParseJsonText("[1,2]"));

  // Another kind takes everything from the default.
  ASSERT_EQ(list_.Reset(0), ProfileResult::kDone);
  EXPECT_EQ(ReadJsonDocument(ProfileFile("h"))["Device"][0]["CustomEQNameInfo"], ParseJsonText(R"(["d"])"));
}

struct ImportCase {
  const char* what;
  // A profile_kind value, passed to the ProfileList constructor.
  int kind;
  std::string text;
  ProfileResult result;
};

TEST_F(ProfileListTest, ImportRefusesDocumentsThatAreNotProfilesOfTheKind) {
  const std::string names = R"("profilename":"x","profileUUID":"y",)";
  const std::string mouse = "{" + names + R"("Device":[{"DPIStages":{"StageDPIs":[{"StageDPIX":1}]}}]})";
  const std::string keyboard = "{" + names + R"("Device":[{"KeyList":[]}]})";
  // Per these cases, a mouse list refuses a document without a StageDPIs array and a keyboard list
  // refuses the mouse document, while a mouse-pad list takes the mouse document. Unparsable input,
  // missing or null profileUUID or profilename, a text Device and 100-deep nesting give
  // kNotAProfile.
  const std::vector<ImportCase> cases = {
      {"empty file", profile_kind::kMouse, "", ProfileResult::kNotAProfile},
      {"not json", profile_kind::kMouse, "{\"profilename\":", ProfileResult::kNotAProfile},
      {"an array", profile_kind::kMouse, "[]", ProfileResult::kNotAProfile},
      {"no profileUUID", profile_kind::kMouse,
       R"({"profilename":"x","Device":[{"DPIStages":{"StageDPIs":[{}]}}]})", ProfileResult::kNotAProfile},
      {"null profilename", profile_kind::kMouse,
       R"({"profilename":null,"profileUUID":"y","Device":[{"DPIStages":{"StageDPIs":[{}]}}]})",
       ProfileResult::kNotAProfile},
      {"Device is text", profile_kind::kKeyboard, "{" + names + R"("Device":"x"})", ProfileResult::kNotAProfile},
      {"too deep", profile_kind::kMousePad, std::string(100, '[') + std::string(100, ']'),
       ProfileResult::kNotAProfile},
      {"mouse profile on a keyboard", profile_kind::kKeyboard, mouse, ProfileResult::kWrongDeviceKind},
      {"keyboard profile on a mouse", profile_kind::kMouse, keyboard, ProfileResult::kWrongDeviceKind},
      {"stages of the wrong type on a mouse", profile_kind::kMouse,
       "{" + names + R"("Device":[{"DPIStages":{"StageDPIs":"many"}}]})", ProfileResult::kWrongDeviceKind},
      {"mouse profile on a mouse", profile_kind::kMouse, mouse, ProfileResult::kDone},
      {"keyboard profile on a keyboard", profile_kind::kKeyboard, keyboard, ProfileResult::kDone},
      {"anything on a mouse pad", profile_kind::kMousePad, mouse, ProfileResult::kDone},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds the three profiles. On success there are five files, the list and four
    // profiles; on refusal the list is unchanged and four files remain.
    fs::remove_all(folder_);
    ThreeProfiles();
    const std::string before = ReadText(At("ProfileList.ini"));
    WriteText(temp_.path() / "In.json", c.text);
    ProfileList list(folder_, default_, c.kind);
    EXPECT_EQ(list.Import(temp_.path() / "In.json"), c.result);
    if (c.result == ProfileResult::kDone) {
      EXPECT_EQ(StoredList()->entries.size(), 4u);
      EXPECT_EQ(FilesIn(), 5u);
    } else {
      EXPECT_EQ(ReadText(At("ProfileList.ini")), before);
      EXPECT_EQ(FilesIn(), 4u);
    }
  }
}

TEST_F(ProfileListTest, ImportNamesTheProfileAfterItsFileWithANewId) {
  ThreeProfiles();
  // The extra Keep key checks that an imported file's other content is carried over.
  WriteProfile("game-id", "Inner name", R"(,"Keep":true)");
  fs::copy_file(ProfileFile("game-id"), temp_.path() / "A.tar.json");
  fs::remove(ProfileFile("game-id"));
  ProfileList pad(folder_, default_, profile_kind::kMousePad);  // takes profiles without stages
  // The name is the file name minus its last extension, A.tar; the second import of the same file
  // clashes and gets (1). Each import gets a fresh id rather than game-id.
  for (const char* expected : {"A.tar", "A.tar(1)"}) {
    ASSERT_EQ(pad.Import(temp_.path() / "A.tar.json"), ProfileResult::kDone);
    const ProfileEntry& added = pad.Selected();
    EXPECT_EQ(added.name, expected);
    EXPECT_NE(added.id, "game-id");
    const Json::Value profile = ReadJsonDocument(ProfileFile(added.id));
    EXPECT_EQ(profile["profilename"], expected);
    EXPECT_EQ(profile["profileUUID"], added.id);
    EXPECT_EQ(profile["Keep"], true);
  }
  // Two imports after three profiles leave the last import selected at index 4.
  EXPECT_EQ(pad.SelectedIndex(), 4u);
}

TEST_F(ProfileListTest, ImportWhoseListCannotBeWrittenLeavesNoProfileFile) {
  ThreeProfiles();
  WriteText(temp_.path() / "Game.json", R"({"profilename":"x","profileUUID":"y","Device":[)"
                                        R"({"DPIStages":{"StageDPIs":[{}]}}]})");
  int writes = 0;  // the profile file is written first, the list second
  // The profile file is written first, so the second temporary file belongs to the list. The
  // failed Import leaves no profile file behind: four files remain.
  SetWriteFaultHookForTesting([&writes](WriteStep step) { return step == WriteStep::CreateTemp && ++writes == 2; });
  EXPECT_EQ(list_.Import(temp_.path() / "Game.json"), ProfileResult::kWriteFailed);
  SetWriteFaultHookForTesting({});
  EXPECT_EQ(StoredList()->entries.size(), 3u);
  EXPECT_EQ(FilesIn(), 4u);
}

TEST_F(ProfileListTest, ExportWritesTheDocumentAsRendered) {
  ThreeProfiles();
  const fs::path target = temp_.path() / "out.json";
  ASSERT_EQ(list_.Export(1, target), ProfileResult::kDone);
  // Export writes RenderJson of the stored document followed by a newline.
  EXPECT_EQ(ReadText(target), RenderJson(ReadJsonDocument(ProfileFile("b"))) + "\n");

  // Export then import gives the same settings under a new name and id.
  ProfileList pad(folder_, default_, profile_kind::kMousePad);
  // Importing the export on a mouse-pad list names it "out" after the file and keeps the Device
  // content.
  ASSERT_EQ(pad.Import(target), ProfileResult::kDone);
  EXPECT_EQ(pad.Selected().name, "out");
  EXPECT_EQ(ReadJsonDocument(ProfileFile(pad.Selected().id))["Device"],
            ReadJsonDocument(ProfileFile("b"))["Device"]);
}

TEST_F(ProfileListTest, ExportOfMissingOrDamagedProfiles) {
  WriteList(ListText({{"A", "a"}, {"B", "b"}}));
  WriteText(ProfileFile("b"), "{ damaged");
  const fs::path target = temp_.path() / "out.json";
  // a has no file, so Export writes the default document under the name A. Then the damaged b is
  // refused and index 2 does not exist, and neither failure leaves a target file.
  ASSERT_EQ(list_.Export(0, target), ProfileResult::kDone);
  const Json::Value exported = ReadJsonDocument(target);
  EXPECT_EQ(exported["profilename"], "A");
  EXPECT_EQ(exported["Device"], ParseJsonText(kMouseDefault)["Device"]);

  fs::remove(target);
  EXPECT_EQ(list_.Export(1, target), ProfileResult::kNotAProfile);
  EXPECT_EQ(list_.Export(2, target), ProfileResult::kNoSuchProfile);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(ProfileListTest, SelectStoresTheIndexAndRefusesOthers) {
  ThreeProfiles();
  // Select stores the index at once, and SelectedProfilePath follows it; an out-of-range index
  // keeps the stored 2.
  EXPECT_EQ(list_.Select(2), ProfileResult::kDone);
  EXPECT_EQ(StoredList()->selected, 2u);
  EXPECT_EQ(list_.SelectedProfilePath(), ProfileFile("c"));
  EXPECT_EQ(list_.Select(3), ProfileResult::kNoSuchProfile);
  EXPECT_EQ(StoredList()->selected, 2u);
}

}  // namespace
}  // namespace zodez
