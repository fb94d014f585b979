/*
 * Tests CBasicProfiledata against profile files in a temporary folder. The fixture writes a
 * default section and points the profile at that document and at p1's file. Each test writes a
 * profile file, loads a device section, and checks both the values read and the bytes on disk
 * after Save. The cases cover creation from defaults, padding of the Device array, bounds on the
 * device index, damaged files moved aside under .damaged names, keeping the changes of other
 * writers, parsing of light and key lists, lookup in the light library, and
 * CreateProfileFromDefault.
 */
#include "profile/basic_profiledata.h"

#include <gtest/gtest.h>

#include "profile/json_file.h"
#include "profile/profile_paths.h"
#include "profile_fixture.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::WriteFileText;

// The default document's section. Its Light value of 3 is how tests recognise that defaults were
// used.
constexpr const char* kDefaultSection =
    R"({"LightInfo":{"SelectItem":1,"Light":3,"Speed":2,"MultiColor":0,"Red":1,"Green":2,"Blue":3,"Fx":0},)"
    R"("KeyList":[{"Assignment":65536,"DefaultAssignment":65536},{"Assignment":65792,"DefaultAssignment":65792}]})";

class BasicProfileTest : public testing::ProfileFolderTest {
 protected:
  void SetUp() override {
    ProfileFolderTest::SetUp();
    WriteDefaultSection(kDefaultSection);
    profile_.SetDefaultDocumentPath(default_document_);
    // p1's file is not written here, so a test starts with no profile file unless it writes one.
    profile_.SetProfilePath(ProfileFile("p1"));
  }
  CBasicProfiledata profile_;
};

TEST_F(BasicProfileTest, MissingProfileIsCreatedFromTheDefaultSection) {
  // With no file present, loading creates p1 holding the default section at index 0 and no
  // profilename.
  const Json::Value section = profile_.LoadDeviceSection(ProfileFile("p1"));
  EXPECT_EQ(JsonInt(section["LightInfo"]["Light"]), 3);
  const Json::Value file = Document(ProfileFile("p1"));
  ASSERT_TRUE(file.isObject());
  EXPECT_EQ(file["Device"][0], section);
  EXPECT_FALSE(file.isMember("profilename"));
}

TEST_F(BasicProfileTest, ShortDeviceArrayIsExtendedAndFilledAtTheIndex) {
  WriteFileText(ProfileFile("p1"), R"({"Device":[{"x":1}],"profilename":"Mine","profileUUID":"p1","extra":7})");
  // Index 2 against a one-element array pads the array to three entries. Entries 1 and 2 stay null
  // because the default document has only section 0. Other top-level keys are kept.
  profile_.SetDeviceIndex(2);
  profile_.LoadDeviceSection(ProfileFile("p1"));
  const Json::Value file = Document(ProfileFile("p1"));
  ASSERT_EQ(file["Device"].size(), 3u);
  EXPECT_EQ(file["Device"][0]["x"].asInt(), 1);
  EXPECT_TRUE(file["Device"][1].isNull());
  EXPECT_TRUE(file["Device"][2].isNull());  // the default document has no section 2
  EXPECT_EQ(file["profilename"].asString(), "Mine");
  EXPECT_EQ(file["extra"].asInt(), 7);
}

TEST_F(BasicProfileTest, OutOfRangeDeviceIndexIsRefused) {
  // 3 is accepted. -1 and kMaxDeviceIndex + 1 are ignored, so the index stays 3.
  profile_.SetDeviceIndex(3);
  profile_.SetDeviceIndex(-1);
  profile_.SetDeviceIndex(CBasicProfiledata::kMaxDeviceIndex + 1);
  EXPECT_EQ(profile_.GetDeviceIndex(), 3);
}

// Damaged files used to be overwritten, losing the profile's name; now the
// bytes are kept aside and the repaired file keeps name and identifier.
TEST_F(BasicProfileTest, DamagedProfileIsKeptAsideAndRepairedWithItsListIdentity) {
  // Truncated JSON, text that is not JSON, a top-level array, a Device that is not an array, and
  // an empty file.
  const std::string damaged[] = {"{\"Device\":[", "not json", "[1,2,3]", "{\"Device\":5}", ""};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    TempFolder scratch;
    const fs::path file = scratch.path() / "2020_01_01_00_00_00_001.Json";
    WriteFileText(scratch.path() / "ProfileList.ini",
                  R"({"profilelist":[{"profilename":"Caf\u00e9 \u00fcber","profileUUID":"2020_01_01_00_00_00_001"}]})");
    WriteFileText(file, bytes);

    const Json::Value section = profile_.LoadDeviceSection(file);
    EXPECT_EQ(JsonInt(section["LightInfo"]["Light"]), 3);
    EXPECT_EQ(FileText(fs::path(file.string() + ".damaged")), bytes);
    const Json::Value repaired = Document(file);
    // The literal is split so that the greedy \xBC escape does not take the hex digits b and e
    // from "ber".
    EXPECT_EQ(repaired["profilename"].asString(), "Caf\xC3\xA9 \xC3\xBC" "ber");
    EXPECT_EQ(repaired["profileUUID"].asString(), "2020_01_01_00_00_00_001");
    EXPECT_EQ(repaired["Device"][0], section);
  }
}

TEST_F(BasicProfileTest, SecondDamageDoesNotOverwriteTheFirstKeptCopy) {
  WriteFileText(ProfileFile("p1"), "first damage");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  WriteFileText(ProfileFile("p1"), "second damage");
  // .damaged already exists, so the second damaged copy goes to .damaged-2.
  profile_.LoadDeviceSection(ProfileFile("p1"));
  EXPECT_EQ(FileText(folder_ / "p1.Json.damaged"), "first damage");
  EXPECT_EQ(FileText(folder_ / "p1.Json.damaged-2"), "second damage");
}

TEST_F(BasicProfileTest, DamagedProfileIsNotWrittenOverWhenItCannotBeKeptAside) {
  // Every name the damaged copy could take is already used.
  const std::string base = ProfileFile("p1").string() + ".damaged";
  WriteFileText(base, "older");
  // Occupies .damaged and every name from .damaged-2 through .damaged-999.
  for (int n = 2; n < 1000; ++n) WriteFileText(base + "-" + std::to_string(n), "older");
  WriteFileText(ProfileFile("p1"), "damaged");

  const Json::Value section = profile_.LoadDeviceSection(ProfileFile("p1"));
  EXPECT_EQ(JsonInt(section["LightInfo"]["Light"]), 3);  // the page still gets defaults
  // With nowhere to keep the damaged bytes, Save refuses, and the file keeps its damaged contents.
  EXPECT_FALSE(profile_.Save());
  EXPECT_EQ(FileText(ProfileFile("p1")), "damaged");
}

TEST_F(BasicProfileTest, SaveKeepsOtherTopLevelKeysAndNeverWritesTheDefaultDocument) {
  WriteFileText(ProfileFile("p1"), R"({"Device":[{"KeyList":[]}],"profilename":"A","profileUUID":"p1"})");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  profile_.SaveLightSettings({.mode = 2, .red = 9});
  ASSERT_TRUE(profile_.Save());
  const Json::Value file = Document(ProfileFile("p1"));
  EXPECT_EQ(file["profilename"].asString(), "A");
  EXPECT_EQ(file["Device"][0]["LightInfo"]["Red"].asInt(), 9);

  const std::string defaults = FileText(default_document_);
  // Loading the default document and pointing the profile path at it: Save must return false and
  // leave the defaults byte for byte.
  profile_.LoadDeviceSection(default_document_);
  profile_.SetProfilePath(default_document_);
  EXPECT_FALSE(profile_.Save());
  EXPECT_EQ(FileText(default_document_), defaults);
}

// Saves reuse the document they last wrote while the file is unchanged; a
// file replaced in between (zodezctl, another page, a rename) is read again
// so its changes survive the next save.
TEST_F(BasicProfileTest, SaveAfterAnotherWriterKeepsTheOtherWritersChanges) {
  WriteFileText(ProfileFile("p1"), R"({"Device":[{"KeyList":[]}],"profilename":"A","profileUUID":"p1"})");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  profile_.SaveLightSettings({.mode = 2, .red = 9});
  ASSERT_TRUE(profile_.Save());

  // Acts as another writer: renames the profile and adds a Device[1] section. The next save must
  // build on this file rather than on the document the profile last wrote.
  Json::Value other = Document(ProfileFile("p1"));
  other["profilename"] = "Renamed";
  other["Device"][1]["LightInfo"]["Red"] = 44;
  WriteFileText(ProfileFile("p1"), RenderJson(other));

  profile_.SaveLightSettings({.mode = 2, .red = 10});
  ASSERT_TRUE(profile_.Save());
  const Json::Value file = Document(ProfileFile("p1"));
  EXPECT_EQ(file["profilename"].asString(), "Renamed");
  EXPECT_EQ(file["Device"][1]["LightInfo"]["Red"].asInt(), 44);
  EXPECT_EQ(file["Device"][0]["LightInfo"]["Red"].asInt(), 10);

  // Removed behind its back: the next save starts a new document.
  fs::remove(ProfileFile("p1"));
  // After the file is removed, Save writes a fresh document that lacks profilename.
  ASSERT_TRUE(profile_.Save());
  EXPECT_FALSE(Document(ProfileFile("p1")).isMember("profilename"));
}

TEST_F(BasicProfileTest, FactoryValuesReachTheProfileOnlyWithTheNextSave) {
  WriteFileText(ProfileFile("p1"), R"({"Device":[{"LightInfo":{"Light":1}}]})");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  // Loading the default document's section changes only what is held in memory; p1 keeps Light 1
  // until Save.
  profile_.LoadDeviceSection(default_document_);
  EXPECT_EQ(Document(ProfileFile("p1"))["Device"][0]["LightInfo"]["Light"].asInt(), 1);
  ASSERT_TRUE(profile_.Save());
  EXPECT_EQ(Document(ProfileFile("p1"))["Device"][0]["LightInfo"]["Light"].asInt(), 3);
}

// The stored colour used to be replaced by white; it is read now.
TEST_F(BasicProfileTest, LightSettingsReadTheirStoredColour) {
  struct Case {
    const char* info;
    LightSettings expected;
  };
  // MultiColor 2 reads as 1. Without colour keys each channel reads 255. Light 258 keeps its low
  // byte, 2. String-typed values read as absent. A LightInfo that is not an object gives a default
  // LightSettings.
  const Case cases[] = {
      {R"({"SelectItem":4,"Light":2,"Speed":3,"Fx":1,"MultiColor":2,"Red":10,"Green":20,"Blue":30})",
       {.mode = 4, .brightness = 2, .speed = 3, .effect = 1, .multiColor = 1, .red = 10, .green = 20, .blue = 30}},
      // Older files without a colour keep showing white.
      {R"({"SelectItem":1})", {.mode = 1, .red = 255, .green = 255, .blue = 255}},
      // Wrong types read as absent; integers keep their low byte.
      {R"({"SelectItem":"4","Light":258,"MultiColor":"yes","Red":"10","Green":null,"Blue":-1})",
       {.brightness = 2, .red = 255, .green = 255, .blue = 255}},
      {R"("not an object")", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    WriteFileText(ProfileFile("p1"), std::string(R"({"Device":[{"LightInfo":)") + c.info + "}]}");
    profile_.LoadDeviceSection(ProfileFile("p1"));
    EXPECT_EQ(profile_.ReadLightSettings(), c.expected);
  }
}

TEST_F(BasicProfileTest, LightSettingsRoundTripThroughTheFile) {
  profile_.LoadDeviceSection(ProfileFile("p1"));
  const LightSettings saved{.mode = 7, .brightness = 4, .speed = 1, .effect = 2, .multiColor = 1,
                            .red = 0x12, .green = 0x34, .blue = 0x56};
  profile_.SaveLightSettings(saved);
  ASSERT_TRUE(profile_.Save());
  // A separate instance reads the file, which proves the values were written and not just cached.
  CBasicProfiledata other;
  other.LoadDeviceSection(ProfileFile("p1"));
  EXPECT_EQ(other.ReadLightSettings(), saved);
}

TEST_F(BasicProfileTest, LightListReadsPresentAndNullElements) {
  WriteFileText(ProfileFile("p1"),
                R"({"Device":[{"LightList":[{"LEDREGMode":2,"LEDBrightness":3,"LEDSpeed":4,"LEDDirection":5,)"
                R"("LEDMultiColor":true,"red":256,"green":"x","blue":7},null]}]})");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  const std::vector<LightListEntry> list = profile_.ReadLightList();
  // The null element still counts, giving a default-constructed entry, so the list matches the
  // file array's length.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (LightListEntry{2, 3, 4, 1, 1, 0, 0, 7, {0, 0}, 1}));
  EXPECT_EQ(list[1], LightListEntry{});
}

TEST_F(BasicProfileTest, KeyListKeepsLow24BitsAndSavesOnlyTheAssignment) {
  WriteFileText(ProfileFile("p1"),
                R"({"Device":[{"KeyList":[{"Assignment":4278255873,"DefaultAssignment":66051},{"Assignment":"1"}]}]})");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  std::vector<KeyListEntry> keys = profile_.ReadKeyList();
  ASSERT_EQ(keys.size(), 2u);
  // 66051 is 0x010203, so the default code splits into 1, 2, 3. The string "1" reads as an empty
  // assignment, and keyIndex comes from the list position.
  EXPECT_EQ(keys[0].current, (KeyAssignment{0x01, 0x01, 0x01}));  // 0xFF010101 & 0xFFFFFF
  EXPECT_EQ(keys[0].defaultCode, (KeyAssignment{0x01, 0x02, 0x03}));
  EXPECT_EQ(keys[1].current, KeyAssignment{});
  EXPECT_EQ(keys[1].keyIndex, 1);

  keys[1].current = {0x70, 0x00, 0x02};
  keys[1].keyIndex = 9;  // the list position decides, not the stored number
  // Save packs the three bytes into Assignment, so {0x70, 0, 2} becomes 0x700002. It adds no
  // DefaultAssignment to an entry that lacked one, and keeps the one on entry 0.
  profile_.SaveKeyList(keys);
  ASSERT_TRUE(profile_.Save());
  const Json::Value list = Document(ProfileFile("p1"))["Device"][0]["KeyList"];
  EXPECT_EQ(list[1]["Assignment"].asUInt(), 0x700002u);
  EXPECT_FALSE(list[1].isMember("DefaultAssignment"));
  EXPECT_EQ(list[0]["DefaultAssignment"].asInt(), 66051);
}

TEST_F(BasicProfileTest, LightEffectsComeFromTheLibraryEntryOfTheCurrentMode) {
  // SelectItem 1 picks the second Guid of the first LightInfo row, "b", and b.light in the
  // defaults folder holds its effect list.
  WriteFileText(folder_ / "zentu_light.config", R"({"LightInfo":[[{"Guid":"a"},{"Guid":"b"}]]})");
  WriteFileText(defaults_ / "b.light", R"({"LEDEffectList":[{"LEDREGMode":1,"red":5,"Time":100}]})");
  WriteFileText(ProfileFile("p1"), R"({"Device":[{"LightInfo":{"SelectItem":1}}]})");
  profile_.SetLightLibraryPath(folder_ / "zentu_light.config");
  profile_.LoadDeviceSection(ProfileFile("p1"));
  profile_.ReadLightSettings();
  profile_.LoadLightLibrary(profile_.GetLightLibraryPath());
  const std::vector<LightEffect> effects = profile_.ReadLightEffects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].red, 5);
  EXPECT_EQ(effects[0].time, 100);
}

TEST(ProfilePathsTest, CreatedProfileCarriesTheDefaultSectionsAndItsIdentity) {
  TempFolder root;
  testing::WriteFileText(root.path() / "d.Json", R"({"Device":[{"a":1}],"profilename":"x"})");
  // The copy keeps the default document's Device sections and replaces profilename with the given
  // name and profileUUID with the given identifier.
  ASSERT_TRUE(CreateProfileFromDefault(root.path() / "d.Json", root.path(), "id1", "N\xC3\xA4me"));
  const Json::Value doc = ReadJsonDocument(root.path() / "id1.Json");
  EXPECT_EQ(doc["Device"][0]["a"].asInt(), 1);
  EXPECT_EQ(doc["profilename"].asString(), "N\xC3\xA4me");
  EXPECT_EQ(doc["profileUUID"].asString(), "id1");
  // An identifier containing a path component is refused.
  EXPECT_FALSE(CreateProfileFromDefault(root.path() / "d.Json", root.path(), "../x", "n"));
  // A missing default document still yields a file whose Device is an array.
  ASSERT_TRUE(CreateProfileFromDefault(root.path() / "missing.Json", root.path(), "id2", "n"));
  EXPECT_TRUE(ReadJsonDocument(root.path() / "id2.Json")["Device"].isArray());
}

}  // namespace
}  // namespace zodez
