/*
 * Tests how light data is read. Default mode and area names are picked by a device kind index, and
 * library entries pair names with guids. Effect files are named by guid and looked up in the
 * profile folder before the default data, and library modes point to effect files. A list that is
 * absent or of the wrong type leaves its optional empty. A missing, damaged or out-of-folder
 * effect file yields no steps, and a wrongly typed member reads as empty, false or zero.
 */
#include "profile/light_library.h"

#include <gtest/gtest.h>

#include "macro_test_files.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::WriteText;
namespace fs = std::filesystem;

// Both lists are arrays indexed by kind, so kind 1 takes the second element of each. Mode names
// come back wide, paired with their visibility.
TEST(DefaultLightNamesTest, ReadsModesWithVisibilityAndAreasOfTheKind) {
  const Json::Value document = ParseJsonText(R"({
    "DefaultLightName": [[], [{"LightName": "a", "visible": true}, {"LightName": "b", "visible": false}]],
    "AreaLightName": [[], [{"LightName": "logo"}]]})");
  const DefaultLightNames names = ParseDefaultLightNames(document, 1);
  ASSERT_TRUE(names.modes);
  EXPECT_EQ(*names.modes, (std::vector<LightModeName>{{L"a", true}, {L"b", false}}));
  ASSERT_TRUE(names.areas);
  EXPECT_EQ(*names.areas, std::vector<std::wstring>{L"logo"});
}

TEST(DefaultLightNamesTest, AbsentOrWronglyTypedListsKeepThePreviousContent) {
  const struct {
    const char* name;
    const char* json;
    bool hasModes;
    bool hasAreas;
  } cases[] = {
      {"no areas", R"({"DefaultLightName": [[], [{"LightName": "a"}]]})", true, false},
      {"kind index past the end", R"({"DefaultLightName": [[]], "AreaLightName": [[]]})", false, false},
      {"kind entry not a list", R"({"DefaultLightName": [1, {"LightName": "a"}]})", false, false},
      {"top level not a list", R"({"DefaultLightName": {"1": []}, "AreaLightName": "x"})", false, false},
      {"not an object", R"([1, 2])", false, false},
      {"null document", "", false, false},
  };
  // The two optionals are judged separately. Each stays empty when its top-level list is missing
  // or not an array, when the kind index is past its end, or when the entry there is not a list.
  for (const auto& c : cases) {
    const DefaultLightNames names = ParseDefaultLightNames(ParseJsonText(c.json), 1);
    EXPECT_EQ(names.modes.has_value(), c.hasModes) << c.name;
    EXPECT_EQ(names.areas.has_value(), c.hasAreas) << c.name;
  }
}

TEST(DefaultLightNamesTest, WrongMemberTypesReadAsAbsent) {
  // A non-string name reads as empty and a non-bool visible as false. A non-object element such as
  // 3 still yields an entry, so the count follows the array.
  const DefaultLightNames names = ParseDefaultLightNames(
      ParseJsonText(R"({"DefaultLightName": [[{"LightName": 5, "visible": "yes"}, 3]]})"), 0);
  ASSERT_TRUE(names.modes);
  EXPECT_EQ(*names.modes, (std::vector<LightModeName>{{L"", false}, {L"", false}}));
}

TEST(DefaultLightNamesTest, ShippedFileNamesEveryKind) {
  // Each kind from 0 to 4 has both lists in the shipped data, and every mode has a label key. Kind
  // 1 has nine modes.
  for (std::size_t kind = 0; kind < 5; ++kind) {
    const DefaultLightNames names = ReadDefaultLightNames(fs::path(ZODEZ_SOURCE_DIR) / "data", kind);
    ASSERT_TRUE(names.modes) << kind;
    ASSERT_TRUE(names.areas) << kind;
    for (const LightModeName& mode : *names.modes) EXPECT_FALSE(mode.labelKey.empty()) << kind;
  }
  EXPECT_EQ(ReadDefaultLightNames(fs::path(ZODEZ_SOURCE_DIR) / "data", 1).modes->size(), 9u);
}

TEST(LightLibraryEntriesTest, ReadsNamesAndGuidsOfTheIndex) {
  const Json::Value library = ParseJsonText(
      R"({"LightInfo": [[{"LightName": "x", "Guid": "g0"}], [{"LightName": "caf\u00e9", "Guid": "g1"}, {}]]})");
  // The index selects an inner list, and a missing name or guid reads as empty. An index past the
  // end, or an inner entry that is not a list, gives no value.
  const auto entries = ParseLightLibraryEntries(library, 1);
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, (std::vector<LightLibraryEntry>{{L"caf\u00E9", "g1"}, {L"", ""}}));
  EXPECT_FALSE(ParseLightLibraryEntries(library, 2));
  EXPECT_FALSE(ParseLightLibraryEntries(ParseJsonText(R"({"LightInfo": [{"a": 1}]})"), 0));
}

class LightEffectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(profile_);
    fs::create_directory(defaults_);
  }
  TempFolder root_;
  fs::path profile_ = root_.path() / "profile";
  fs::path defaults_ = root_.path() / "DefaultData";
};

TEST_F(LightEffectFileTest, ReadsEveryStepWithMissingMembersAsZero) {
  WriteText(profile_ / "g.light", R"({"LEDEffectList": [
      {"LEDREGMode": 4, "LEDDirection": 1, "LEDBrightness": 3, "LEDSpeed": 2, "LEDMultiColor": 1,
       "red": 258, "green": 20, "blue": 30, "Time": 5000000000, "Cyle": -2},
      {"LEDREGMode": "1", "Red": 9}]})");
  // In the first step, red 258 keeps its low byte 2, and Time keeps only its low 32 bits. The
  // second step's string mode and capitalised "Red" key are both ignored.
  const std::vector<LightEffect> effects = ReadLightEffectFile("g", profile_, defaults_);
  ASSERT_EQ(effects.size(), 2u);
  LightEffect first;
  first.mode = 4;
  first.direction = 1;
  first.brightness = 3;
  first.speed = 2;
  first.multiColor = 1;
  first.red = 2;  // low byte of 258
  first.green = 20;
  first.blue = 30;
  // 5000000000 minus 2^32 is 705032704, which fits in int32_t.
  first.time = static_cast<int32_t>(5000000000 & 0xFFFFFFFF);
  first.cycle = -2;
  EXPECT_EQ(effects[0], first);
  EXPECT_EQ(effects[1], LightEffect{});  // wrong type and wrong key case read as 0
}

TEST_F(LightEffectFileTest, LooksInTheProfileFolderThenTheDefaultData) {
  WriteText(defaults_ / "shared.light", R"({"LEDEffectList": [{"LEDREGMode": 5}]})");
  WriteText(defaults_ / "both.light", R"({"LEDEffectList": [{"LEDREGMode": 5}]})");
  WriteText(profile_ / "both.light", R"({"LEDEffectList": [{"LEDREGMode": 2}, {}]})");
  // A file only in the defaults is still found, but the profile copy wins when both exist:
  // both.light gives two steps starting with mode 2.
  EXPECT_EQ(ReadLightEffectFile("shared", profile_, defaults_).size(), 1u);
  EXPECT_EQ(ReadLightEffectFile("both", profile_, defaults_).size(), 2u);
  EXPECT_EQ(ReadLightEffectFile("both", profile_, defaults_)[0].mode, 2);
}

TEST_F(LightEffectFileTest, NoStepsWhenTheFileIsMissingDamagedEmptyOrOutsideTheFolders) {
  WriteText(profile_ / "empty.light", R"({"LEDEffectList": []})");
  WriteText(profile_ / "cut.light", R"({"LEDEffectList": [{"LEDREGMode": 1)");
  WriteText(profile_ / ".light", R"({"LEDEffectList": [{}]})");
  WriteText(root_.path() / "outside.light", R"({"LEDEffectList": [{}]})");
  WriteText(profile_ / "wrong.light", R"({"LEDEffectList": {"0": {}}})");
  // Empty, missing, cut-off and object-valued effect lists give nothing. So do an empty guid,
  // "..", and guids that climb out of the folders.
  for (const char* guid : {"empty", "cut", "", "missing", "../outside", "..", "wrong"}) {
    EXPECT_TRUE(ReadLightEffectFile(guid, profile_, defaults_).empty()) << guid;
  }
}

TEST_F(LightEffectFileTest, NotFoundThroughTheCurrentDirectory) {
  WriteText(root_.path() / "cwd.light", R"({"LEDEffectList": [{}]})");
  const fs::path previous = fs::current_path();
  fs::current_path(root_.path());
  // A bare guid is resolved only against the two folders, never the working directory. The
  // directory is restored right after the call, before the check.
  const bool found = !ReadLightEffectFile("cwd", profile_, defaults_).empty();
  fs::current_path(previous);
  EXPECT_FALSE(found);
}

TEST_F(LightEffectFileTest, LibraryEffectsOfAModeComeFromIndexZero) {
  WriteText(profile_ / "zentu_light.config",
            R"({"LightInfo": [[{"Guid": "m0"}, {"Guid": "m1"}], [{"Guid": "other"}]]})");
  WriteText(profile_ / "m1.light", R"({"LEDEffectList": [{"Time": 100}]})");
  const Json::Value library = ReadLightLibrary(profile_);
  // The mode indexes the first LightInfo list, so mode 1 names m1, whose file holds one step. Mode
  // 0 names m0, which has no file; mode 9 is past the end; and a null library gives nothing.
  ASSERT_EQ(ReadLibraryEffects(library, 1, profile_, defaults_).size(), 1u);
  EXPECT_EQ(ReadLibraryEffects(library, 1, profile_, defaults_)[0].time, 100);
  EXPECT_TRUE(ReadLibraryEffects(library, 0, profile_, defaults_).empty());
  EXPECT_TRUE(ReadLibraryEffects(library, 9, profile_, defaults_).empty());
  EXPECT_TRUE(ReadLibraryEffects(Json::Value(), 1, profile_, defaults_).empty());
}

}  // namespace
}  // namespace zodez
