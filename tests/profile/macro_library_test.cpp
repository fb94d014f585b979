/*
 * Tests MacroLibrary, which keeps a folder's macro list (a JSON file of MacroName and Guid pairs,
 * macro.config by default) and one .mac file per macro, named after its guid. The cases cover
 * naming and the 50-macro limit, setting aside a damaged list, and removal with the rewrite of
 * profile key assignments in the same folder. They also cover renaming, saving rows to a .mac file
 * and reading them back, export, import, and a second list file for read-only pages. Write
 * failures are injected with SetWriteFaultHookForTesting, whose hook makes a write step fail when
 * it returns true.
 */
#include "profile/macro_library.h"

#include <gtest/gtest.h>

#include "macro_test_files.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::MacroFileWithEvents;
using testing::ReadText;
using testing::WriteText;
namespace fs = std::filesystem;

class MacroLibraryTest : public ::testing::Test {
 protected:
  fs::path At(const std::string& name) const { return folder_.path() / name; }
  void WriteList(const std::string& json) { WriteText(At("macro.config"), json); }
  std::vector<std::wstring> Names() const { return library_.Names(); }

  TempFolder folder_;
  // Built from folder_, so it must be declared after folder_; members are constructed in
  // declaration order.
  MacroLibrary library_{folder_.path()};
};

TEST_F(MacroLibraryTest, NewMacroTakesTheFirstFreeNameIgnoringCase) {
  WriteList(R"({"MacroInfo":[{"MacroName":"macro_1","Guid":"a"},{"MacroName":"MACRO_2","Guid":"b"}]})");
  // macro_1 and MACRO_2 are both taken, ignoring case, so the first free name is macro_3.
  const std::optional<MacroInfo> macro = library_.NewMacro();
  ASSERT_TRUE(macro);
  EXPECT_EQ(macro->name, L"macro_3");
  EXPECT_FALSE(macro->guid.empty());
  // The new entry is appended to the stored list, but no .mac file exists until the macro is
  // saved.
  EXPECT_EQ(library_.Load().back(), *macro);
  EXPECT_FALSE(fs::exists(At(macro->guid + ".mac")));
}

TEST_F(MacroLibraryTest, NewMacroOnAMissingListCreatesIt) {
  // With no list file, NewMacro creates one, and each call gets a distinct guid.
  EXPECT_EQ(library_.NewMacro()->name, L"macro_1");
  EXPECT_EQ(library_.NewMacro()->name, L"macro_2");
  const std::vector<MacroInfo> macros = library_.Load();
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_NE(macros[0].guid, macros[1].guid);
}

TEST_F(MacroLibraryTest, NewMacroRefusesTheFiftyFirstAndChangesNothing) {
  // 50 macros is the limit; the 51st call fails without touching the list file.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(library_.NewMacro()) << i;
  const std::string before = ReadText(At("macro.config"));
  EXPECT_FALSE(library_.NewMacro());
  EXPECT_EQ(ReadText(At("macro.config")), before);
}

TEST_F(MacroLibraryTest, DamagedListIsKeptAsideBeforeANewOneIsWritten) {
  const std::string damaged = R"({"MacroInfo":[{"MacroName":"keep me")";
  // A list that does not parse reads as empty. The next write copies it to macro.config.damaged
  // before storing a new list.
  WriteList(damaged);
  EXPECT_TRUE(library_.Names().empty());
  ASSERT_TRUE(library_.NewMacro());
  EXPECT_EQ(ReadText(At("macro.config.damaged")), damaged);
  EXPECT_EQ(library_.Names().size(), 1u);
  // A second damage does not overwrite the first copy.
  WriteList(R"({"MacroInfo":"second")");
  // The second damaged list gets the suffix -2 because the first copy's name is taken.
  ASSERT_TRUE(library_.NewMacro());
  EXPECT_EQ(ReadText(At("macro.config.damaged")), damaged);
  EXPECT_EQ(ReadText(At("macro.config.damaged-2")), R"({"MacroInfo":"second")");
}

TEST_F(MacroLibraryTest, RemoveDeletesTheFileAndMovesLaterMacrosUp) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"ga"},{"MacroName":"b","Guid":"gb"},)"
            R"({"MacroName":"c","Guid":"gc"}]})");
  WriteText(At("gb.mac"), MacroFileWithEvents(1));
  WriteText(At("gc.mac"), MacroFileWithEvents(2));
  // Removing position 1 deletes gb.mac and shifts c into position 1, so LoadMacroFile(1) now reads
  // gc.mac with its 2 events and position 2 no longer exists.
  ASSERT_TRUE(library_.RemoveMacro(1));
  EXPECT_FALSE(fs::exists(At("gb.mac")));
  EXPECT_TRUE(fs::exists(At("gc.mac")));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a", L"c"}));
  EXPECT_EQ(library_.LoadMacroFile(1).size(), 2u);  // the former third macro
  EXPECT_FALSE(library_.RemoveMacro(2));
}

TEST_F(MacroLibraryTest, RemoveReportsAProfileItCouldNotRewrite) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"ga"},{"MacroName":"b","Guid":"gb"}]})");
  // 7340288 is 0x700100, a key on position 1 that moves to 0 when position 0 is removed, so this
  // profile needs a rewrite.
  const std::string profile = R"({"Device":[{"KeyList":[{"Assignment":7340288,"DefaultAssignment":1}]}]})";
  WriteText(At("p.Json"), profile);
  int writes = 0;  // the list is written first, the profile second
  // Failing the second temporary-file creation hits the profile rewrite only. RemoveMacro still
  // succeeds, counts the profile as failed and leaves its bytes as they were.
  SetWriteFaultHookForTesting([&writes](WriteStep step) { return step == WriteStep::CreateTemp && ++writes == 2; });
  const std::optional<MacroRemapSummary> summary = library_.RemoveMacro(0);
  SetWriteFaultHookForTesting({});
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->profilesRewritten, 0u);
  EXPECT_EQ(summary->profilesFailed, 1u);
  EXPECT_EQ(ReadText(At("p.Json")), profile);
}

TEST_F(MacroLibraryTest, RemoveKeepsAFileThatAnotherEntryStillNames) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"g"},{"MacroName":"b","Guid":"g"}]})");
  WriteText(At("g.mac"), MacroFileWithEvents(3));
  // Both entries share guid g. Removing the first must keep g.mac, because the remaining entry
  // still reads it.
  ASSERT_TRUE(library_.RemoveMacro(0));
  EXPECT_EQ(library_.LoadMacroFile(0).size(), 3u);
}

TEST_F(MacroLibraryTest, RemoveWhoseListCannotBeWrittenKeepsTheMacro) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"ga"}]})");
  WriteText(At("ga.mac"), MacroFileWithEvents(1));
  // Failing the list's final rename makes RemoveMacro fail, and both the .mac file and the entry
  // remain.
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Rename; });
  EXPECT_FALSE(library_.RemoveMacro(0));
  SetWriteFaultHookForTesting({});
  EXPECT_TRUE(fs::exists(At("ga.mac")));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a"}));
}

TEST_F(MacroLibraryTest, RemoveRewritesMacroAssignmentsOfTheFolderProfiles) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"ga"},{"MacroName":"b","Guid":"gb"},)"
            R"({"MacroName":"c","Guid":"gc"}]})");
  // Key 0 starts macro 1 (removed), key 1 macro 2 repeated 10 times.
  WriteText(At("p.Json"),
            R"({"Device":[{"KeyList":[{"Assignment":7340288,"DefaultAssignment":1048832},)"
            R"({"Assignment":7406090,"DefaultAssignment":1049088}]}]})");
  WriteText(At("untouched.Json"), R"({"Device":[{"KeyList":[{"Assignment":65536}]}]})");
  // 7340288 is 0x700100; it named the removed position, so it takes its DefaultAssignment 1048832
  // (0x100100). 7406090 is 0x71020A; it moves to position 1 and keeps 0x0A. untouched.Json has no
  // macro key and is not counted.
  const std::optional<MacroRemapSummary> summary = library_.RemoveMacro(1);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->profilesRewritten, 1u);
  EXPECT_EQ(summary->profilesFailed, 0u);
  const Json::Value keys = ReadJsonDocument(At("p.Json"))["Device"][0]["KeyList"];
  EXPECT_EQ(keys[0]["Assignment"].asInt(), 0x100100);  // its default code
  EXPECT_EQ(keys[1]["Assignment"].asInt(), 0x71010A);  // macro 1 now
}

TEST_F(MacroLibraryTest, RenameResults) {
  WriteList(R"({"MacroInfo":[{"MacroName":"Fire","Guid":"ga"},{"MacroName":"jump","Guid":"gb"}]})");
  const struct {
    std::size_t position;
    std::wstring name;
    MacroRenameResult expected;
  } cases[] = {
      {5, L"x", MacroRenameResult::kNoSelection},
      {0, L"", MacroRenameResult::kEmptyName},
      {0, L"JUMP", MacroRenameResult::kNameTaken},
      {0, L"fire", MacroRenameResult::kNameTaken},  // its own name in other case
      {0, L"Sprüng", MacroRenameResult::kRenamed},
  };
  // The cases run in order on one library, so the rename to Sprüng comes last. A name held by any
  // entry is refused in any case, even the entry's own name, and a position past the end gives
  // kNoSelection.
  for (const auto& c : cases) {
    EXPECT_EQ(library_.RenameMacro(c.position, c.name), c.expected);
  }
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Sprüng", L"jump"}));
  EXPECT_NE(ReadText(At("macro.config")).find("Spr\xC3\xBCng"), std::string::npos);  // UTF-8
}

TEST_F(MacroLibraryTest, NamesThatAreNotUtf8ReadAsLatin1) {
  // The lone byte 0xE9 is not valid UTF-8, so the name falls back to a Latin-1 reading.
  WriteList("{\"MacroInfo\":[{\"MacroName\":\"caf\xE9\",\"Guid\":\"g\"}]}");
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"caf\u00E9"}));
}

TEST_F(MacroLibraryTest, SaveWritesRowsInOrderWithTheirDelays) {
  const MacroInfo macro = *library_.NewMacro();
  // Each row is event JSON text plus a delay. The row's delay replaces any Delay in the JSON, so
  // the first event is stored with 120, not 1.
  const MacroRow rows[] = {
      {R"({"Action":"down","Button":4,"Type":10,"Delay":"1"})", 120},
      {"not json", 5},                                            // left out
      {R"({"Action":"up","Button":4,"Type":10})", 70000},        // held at 65535
      {"", 0},                                                    // ends the list
      {R"({"Action":"down","Button":5,"Type":10})", 1},
  };
  // Of five rows only two are written: the non-JSON row is skipped, and the empty row ends the
  // list before the last one.
  ASSERT_TRUE(library_.SaveMacroFile(0, rows));
  const Json::Value document = ReadJsonDocument(At(macro.guid + ".mac"));
  EXPECT_EQ(document["MacroName"].asString(), "macro_1");
  EXPECT_EQ(document["Guid"].asString(), macro.guid);
  // Besides the events, the file gets the list's name, the guid and Version 64.
  EXPECT_EQ(document["Version"].asInt(), 64);
  ASSERT_EQ(document["Events"].size(), 2u);
  EXPECT_EQ(document["Events"][0]["Delay"].asString(), "120");
  EXPECT_EQ(document["Events"][1]["Delay"].asString(), "65535");

  const std::vector<LoadedMacroEvent> loaded = library_.LoadMacroFile(0);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].delay, 120);
  EXPECT_EQ(loaded[1].event["Action"].asString(), "up");
}

TEST_F(MacroLibraryTest, LoadShowsLongAndMalformedDelaysWithinRange) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"g"}]})");
  WriteText(At("g.mac"), R"({"Events":[{"Delay":"70000"},{"Delay":"x1"},{"Delay":true},7]})");
  // Loading keeps every event, even the bare 7, and clamps delays as saving does: 70000 becomes
  // 65535, and text that is not a number, a boolean or a missing Delay becomes 0.
  const std::vector<LoadedMacroEvent> loaded = library_.LoadMacroFile(0);
  ASSERT_EQ(loaded.size(), 4u);
  EXPECT_EQ(loaded[0].delay, 65535);
  EXPECT_EQ(loaded[1].delay, 0);
  EXPECT_EQ(loaded[2].delay, 0);
  EXPECT_EQ(loaded[3].delay, 0);
}

TEST_F(MacroLibraryTest, SaveRefusesAGuidThatIsNotAPlainFileName) {
  WriteList(R"({"MacroInfo":[{"MacroName":"a","Guid":"../x"},{"MacroName":"b","Guid":""}]})");
  const MacroRow rows[] = {{R"({"Action":"down"})", 1}};
  // A guid with a path part, or an empty guid, is refused, so nothing is written outside the
  // folder.
  EXPECT_FALSE(library_.SaveMacroFile(0, rows));
  EXPECT_FALSE(library_.SaveMacroFile(1, rows));
  EXPECT_FALSE(fs::exists(folder_.path().parent_path() / "x.mac"));
}

TEST_F(MacroLibraryTest, ExportThenImportGivesTheSameFileUnderANewNameAndGuid) {
  const MacroInfo original = *library_.NewMacro();
  const MacroRow rows[] = {{R"({"Action":"down","Button":4,"Type":10})", 30}};
  ASSERT_TRUE(library_.SaveMacroFile(0, rows));
  const fs::path exported = At("exported.mac");
  ASSERT_TRUE(library_.ExportMacroFile(0, exported));
  EXPECT_EQ(ReadText(exported), ReadText(At(original.guid + ".mac")));

  // Import stores the file's bytes unchanged, its inner MacroName included, but lists it under the
  // next free name and a fresh guid.
  const std::optional<MacroInfo> imported = library_.ImportMacroFile(exported);
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->name, L"macro_2");
  EXPECT_NE(imported->guid, original.guid);
  EXPECT_EQ(ReadText(At(imported->guid + ".mac")), ReadText(exported));
}

TEST_F(MacroLibraryTest, ExportOfAMacroWithoutFileWritesAnEmptyMacro) {
  ASSERT_TRUE(library_.NewMacro());
  const fs::path exported = At("empty.mac");
  // A listed macro with no .mac file exports as an empty document with Version 64; a position past
  // the end fails.
  ASSERT_TRUE(library_.ExportMacroFile(0, exported));
  const Json::Value document = ReadJsonDocument(exported);
  EXPECT_EQ(document["Events"].size(), 0u);
  EXPECT_EQ(document["Version"].asInt(), 64);
  EXPECT_FALSE(library_.ExportMacroFile(3, exported));
}

TEST_F(MacroLibraryTest, ImportChangesNothingWhenFullOrUnreadable) {
  WriteText(At("source.mac"), MacroFileWithEvents(1));
  // Empty, truncated, array and non-JSON files, and then a missing path, are all refused before
  // any list file is created.
  for (const char* bad : {"", "{\"Events\":[", "[]", "not json"}) {
    WriteText(At("bad.mac"), bad);
    EXPECT_FALSE(library_.ImportMacroFile(At("bad.mac"))) << bad;
  }
  EXPECT_FALSE(library_.ImportMacroFile(At("missing.mac")));
  EXPECT_FALSE(fs::exists(At("macro.config")));

  for (int i = 0; i < 50; ++i) ASSERT_TRUE(library_.NewMacro());
  const std::string before = ReadText(At("macro.config"));
  // With 50 macros, even a valid import is refused and the list stays byte-for-byte the same.
  EXPECT_FALSE(library_.ImportMacroFile(At("source.mac")));
  EXPECT_EQ(ReadText(At("macro.config")), before);
}

TEST_F(MacroLibraryTest, ReadOnlyPagesReadTheirOwnList) {
  WriteText(At("zentu_macro.config"), R"({"MacroInfo":[{"MacroName":"pad","Guid":"g"}]})");
  WriteList(R"({"MacroInfo":[{"MacroName":"mouse","Guid":"h"}]})");
  // The second constructor argument picks the list file. With kReadOnlyMacroListFileName the
  // library lists the entry written to zentu_macro.config, while the default library still reads
  // macro.config in the same folder.
  const MacroLibrary padLibrary(folder_.path(), kReadOnlyMacroListFileName);
  EXPECT_EQ(padLibrary.Names(), (std::vector<std::wstring>{L"pad"}));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"mouse"}));
}

}  // namespace
}  // namespace zodez
