/*
 * Tests how CZodezProfiledata reads and saves the DPI stages, system settings and correction list
 * of a profile's Device section, and how ConvertZodezProfile turns a loaded profile into a
 * settings record with keys and a macro image. Each test writes a section as JSON into a profile
 * file under the fixture's folder, loads it, and checks the readers. Saved values are checked by
 * loading the same file into a second object. Wrong JSON types are expected to read as zero or
 * absent rather than throw.
 */
#include "profile/zodez_profiledata.h"

#include <gtest/gtest.h>

#include <climits>

#include "profile/json_file.h"
#include "profile/profile_conversion.h"
#include "macro_test_files.h"
#include "profile_fixture.h"

namespace zodez {
namespace {

using testing::WriteFileText;

// One stage object whose X and Y DPI both get dpi and whose green and blue are zero; StageJson(1,
// 52, 20) gives StageActive 1, DPI 52 on both axes and red 20.
std::string StageJson(int enabled, int dpi, int r) {
  return R"({"StageActive":)" + std::to_string(enabled) + R"(,"StageXY":0,"StageDPIX":)" + std::to_string(dpi) +
         R"(,"StageDPIY":)" + std::to_string(dpi) + R"(,"StageColorR":)" + std::to_string(r) +
         R"(,"StageColorG":0,"StageColorB":0})";
}

// Builds count enabled stages, where stage i has DPI dpiBase + i and red 10 * i, and wraps them
// with the outer StageActive. For example, StagesJson(2, 4, 50) holds DPIs 50 to 53, which is why
// stages[3].dpiX is 53 below.
std::string StagesJson(int active, int count, int dpiBase) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + StageJson(1, dpiBase + i, 10 * i);
  return R"({"StageActive":)" + std::to_string(active) + R"(,"StageDPIs":[)" + list + "]}";
}

class ZodezProfileTest : public testing::ProfileFolderTest {
 protected:
  // Every test gets an empty default section and a default document path before its first Load.
  void SetUp() override {
    ProfileFolderTest::SetUp();
    WriteDefaultSection("{}");
    profile_.SetDefaultDocumentPath(default_document_);
  }
  // The section goes inside an array under "Device". Loading the same id again overwrites the
  // file, so each Load replaces what the previous one wrote.
  void Load(const std::string& id, const std::string& sectionJson) {
    WriteFileText(ProfileFile(id), R"({"Device":[)" + sectionJson + "]}");
    profile_.SetProfilePath(ProfileFile(id));
    profile_.LoadDeviceSection(ProfileFile(id));
  }
  CZodezProfiledata profile_;
};

// Stages of an earlier profile used to survive into the next one.
TEST_F(ZodezProfileTest, StagesAreExactlyThoseOfTheLoadedProfile) {
  Load("six", R"({"DPIStages":)" + StagesJson(5, 6, 10) + "}");
  ASSERT_EQ(profile_.ReadDpiStages().size(), 6u);
  EXPECT_EQ(profile_.GetActiveStage(), 5);

  // The second load has fewer stages than the first, so any stage kept from the six-stage load
  // would show as a size above 4.
  Load("four", R"({"DPIStages":)" + StagesJson(2, 4, 50) + "}");
  const std::vector<DpiStage> stages = profile_.ReadDpiStages();
  ASSERT_EQ(stages.size(), 4u);
  EXPECT_EQ(stages[3].dpiX, 53);
  EXPECT_EQ(profile_.GetActiveStage(), 2);

  // A section without DPIStages gives no stages and active stage 0.
  Load("none", "{}");
  EXPECT_TRUE(profile_.ReadDpiStages().empty());
  EXPECT_EQ(profile_.GetActiveStage(), 0);
}

TEST_F(ZodezProfileTest, StageFieldsReadTheirLowBitsAndWrongTypesAsZero) {
  // Worked values: StageDPIX 65695 is 65536 + 159 and reads as 159; red 300 reads as 44; green 1.0
  // reads as 1; the string "159", the array, the outer string "1", null and 7 all read as zero or
  // as a default stage.
  Load("p", R"({"DPIStages":{"StageActive":"1","StageDPIs":[)"
            R"({"StageActive":1,"StageXY":2,"StageDPIX":65695,"StageDPIY":"159","StageColorR":300,"StageColorG":1.0,"StageColorB":[]},)"
            R"(null,7]}})");
  const std::vector<DpiStage> stages = profile_.ReadDpiStages();
  ASSERT_EQ(stages.size(), 3u);
  // The DpiStage fields run active, XY, DPI X, DPI Y, red, green, blue.
  EXPECT_EQ(stages[0], (DpiStage{1, 2, 159, 0, 44, 1, 0}));
  EXPECT_EQ(stages[1], DpiStage{});
  EXPECT_EQ(stages[2], DpiStage{});
  EXPECT_EQ(profile_.GetActiveStage(), 0);
}

TEST_F(ZodezProfileTest, SavedStagesAndActiveStageRoundTrip) {
  // Six stages are loaded but only two are saved. Stages 2 to 5 keep their loaded values, so
  // read[2].dpiX is 1 + 2 = 3.
  Load("p", R"({"DPIStages":)" + StagesJson(0, 6, 1) + "}");
  const std::vector<DpiStage> saved = {{1, 0, 159, 159, 1, 2, 3}, {0, 1, 0, 3, 4, 5, 6}};
  profile_.SaveDpiStages(saved);
  profile_.SetActiveStage(1);
  ASSERT_TRUE(profile_.Save());

  // This object reads the file alone, so every value it sees must have come from Save.
  CZodezProfiledata other;
  other.LoadDeviceSection(ProfileFile("p"));
  const std::vector<DpiStage> read = other.ReadDpiStages();
  ASSERT_EQ(read.size(), 6u);  // elements past the saved list stay in the file
  EXPECT_EQ(read[0], saved[0]);
  EXPECT_EQ(read[1], saved[1]);
  EXPECT_EQ(read[2].dpiX, 3);
  EXPECT_EQ(other.GetActiveStage(), 1);
}

TEST_F(ZodezProfileTest, SystemSettingsReadOnlyWithSystemStages) {
  struct Case {
    const char* name;
    const char* section;
    SystemSettings expected;
  };
  // HeightStages StageActive 257 reads back as 1. Polling and lift-off come through only in the
  // first case, because they are read only when SystemStages is present.
  const Case cases[] = {
      {"all sections",
       R"({"SystemStages":{"DoubleClickTime":6,"ZodezSpeed":10,"PointerPrecision":1,"ScorllPage":1,"WheelScorlllinse":3},)"
       R"("ReportStages":{"StageActive":3},"HeightStages":{"StageActive":257}})",
       {6, 10, 1, 1, 3, 3, 1}},
      {"no system stages ignores polling and lift-off",
       R"({"ReportStages":{"StageActive":3},"HeightStages":{"StageActive":1}})", {}},
      {"wrong types read as zero",
       R"({"SystemStages":{"DoubleClickTime":"6","ZodezSpeed":true},"ReportStages":[3]})", {}},
  };
  for (const Case& c : cases) {
    // All cases load the same file id, so each Load overwrites the previous case's section.
    SCOPED_TRACE(c.name);
    Load("p", c.section);
    EXPECT_EQ(profile_.ReadSystemSettings(), c.expected);
  }
}

TEST_F(ZodezProfileTest, SystemSettingsWordsRoundTrip) {
  Load("p", "{}");
  // ToWords packs two 16-bit fields per word, the second field in the high half: speed 12 and
  // double-click 7 give (12 << 16) | 7.
  const SystemSettings s{7, 12, 1, 0, 5, 4, 1};
  const std::array<uint32_t, 4> w = s.ToWords();
  EXPECT_EQ(w[0], (12u << 16) | 7u);
  EXPECT_EQ(w[2], (4u << 16) | 5u);
  // SaveSystemSettings takes the packed words, and the second object must unpack them back to the
  // same settings.
  profile_.SaveSystemSettings(w[0], w[1], w[2], w[3]);
  ASSERT_TRUE(profile_.Save());
  CZodezProfiledata other;
  other.LoadDeviceSection(ProfileFile("p"));
  EXPECT_EQ(other.ReadSystemSettings(), s);
}

TEST_F(ZodezProfileTest, RunningPointerSettingsReplaceOnlyThePointerValues) {
  Load("p", R"({"SystemStages":{"DoubleClickTime":1,"ZodezSpeed":2,"WheelScorlllinse":7},)"
            R"("ReportStages":{"StageActive":4},"HeightStages":{"StageActive":1}})");
  PointerValues running;
  // 500 ms maps to level 6. Speed 13 and precision replace the profile's values. Wheel lines -1
  // sets the page-scroll field while the profile's line count 7 is kept.
  running.doubleClickMs = 500, running.speed = 13, running.precision = true, running.wheelLines = -1;
  const SystemSettings s = profile_.ReadWindowsSystemSettings(running);
  // A page scroll keeps the profile's line count for when it is cleared.
  EXPECT_EQ(s, (SystemSettings{6, 13, 1, 1, 7, 4, 1}));
  // Reading the running values leaves the loaded section unchanged, so the stored speed is still
  // 2.
  EXPECT_EQ(JsonInt(profile_.Section()["SystemStages"]["ZodezSpeed"]), 2);  // nothing written
}

// A value the desktop cannot report keeps the profile's value instead of a
// placeholder.
TEST_F(ZodezProfileTest, UnknownRunningValuesKeepTheProfiles) {
  // The section has no ReportStages or HeightStages, so the last two fields stay 0.
  Load("p", R"({"SystemStages":{"DoubleClickTime":3,"ZodezSpeed":2,"PointerPrecision":1,"WheelScorlllinse":7}})");
  PointerValues running;
  running.speed = 15;
  // Only speed is set, so it alone replaces the profile's value; an all-default PointerValues
  // keeps every profile value.
  EXPECT_EQ(profile_.ReadWindowsSystemSettings(running), (SystemSettings{3, 15, 1, 0, 7, 0, 0}));
  EXPECT_EQ(profile_.ReadWindowsSystemSettings({}), (SystemSettings{3, 2, 1, 0, 7, 0, 0}));
}

// Reading and applying used two formulas that were not inverse, so every
// connect and re-apply moved 400 ms one level further (400, 300, 200, 100).
TEST(DoubleClickLevelTest, LevelsAndTimesAreOneMappingBothWays) {
  // Every level from 0 to kDoubleClickLevelMax must survive a trip to milliseconds and back.
  for (uint16_t level = 0; level <= kDoubleClickLevelMax; ++level)
    EXPECT_EQ(DoubleClickLevelOf(DoubleClickMsOf(level)), level) << level;
  unsigned ms = 400;
  // Five read-and-apply trips starting at 400 ms must leave it at 400 ms.
  for (int trip = 0; trip < 5; ++trip) ms = DoubleClickMsOf(DoubleClickLevelOf(ms));
  EXPECT_EQ(ms, 400u);
  // Levels step 100 ms down from 1100 ms at level 0. A time rounds to the nearest step, and a half
  // step goes to the longer time: 449 is level 7 and 450 is level 6. Times outside the range
  // clamp: 0 gives level 10, while 5000 and UINT_MAX give level 0.
  const std::pair<unsigned, uint16_t> cases[] = {{100, 10}, {1100, 0}, {500, 6},  {400, 7},  {449, 7},
                                                 {450, 6},  {0, 10},   {5000, 0}, {UINT_MAX, 0}};
  for (auto [time, level] : cases) EXPECT_EQ(DoubleClickLevelOf(time), level) << time;
  EXPECT_EQ(DoubleClickMsOf(10), 100u);
  EXPECT_EQ(DoubleClickMsOf(0), 1100u);
  EXPECT_EQ(DoubleClickMsOf(99), 100u);  // a level past the slider is its maximum
}

TEST_F(ZodezProfileTest, CorrectionListReadsEntriesAndNonAsciiNames) {
  // The first entry's escaped u-umlaut must reach the wide-string name. An entry whose name is a
  // number, and an element that is not an object, each still take a slot as a default entry.
  Load("p", R"({"CorrectInfo":[{"CorrectPixThresh":4,"CorrectMinSq":16,"CorrectSelect":1,"CorrectName":"Gr\u00fcn"},)"
            R"({"CorrectName":5},"x"]})");
  const std::vector<CorrectionEntry> list = profile_.ReadCorrectionList();
  ASSERT_EQ(list.size(), 3u);
  // CorrectionEntry fields run pixel threshold, minimum square, select flag, name.
  EXPECT_EQ(list[0], (CorrectionEntry{4, 16, 1, L"Gr\u00fcn"}));
  EXPECT_EQ(list[1], CorrectionEntry{});
  EXPECT_EQ(list[2], CorrectionEntry{});
}

TEST_F(ZodezProfileTest, ConversionCarriesTheProfileIntoTheSettingsRecordValues) {
  // The stages have DPIs 7, 8 and 9. Only the correction entry with CorrectSelect 1 is carried.
  // Assignment 65536 is 0x010000, which puts class 1 with zero parameters.
  Load("p", R"({"DPIStages":)" + StagesJson(2, 3, 7) +
                R"(,"SystemStages":{},"ReportStages":{"StageActive":4},"HeightStages":{"StageActive":1},)"
                R"("LightInfo":{"SelectItem":3,"Red":10,"Green":20,"Blue":30},)"
                R"("CorrectInfo":[{"CorrectSelect":0,"CorrectMinSq":9},{"CorrectSelect":1,"CorrectMinSq":16,"CorrectPixThresh":4}],)"
                R"("KeyList":[{"Assignment":65536}]})");
  // The folder holds no macro.config, so no library is found. 4096 is the byte limit for the macro
  // image.
  const ZodezProfileConversion c = ConvertZodezProfile(profile_, folder_, 4096);
  const ZodezSettingsValues& v = c.values.settings;
  ASSERT_EQ(v.stages.size(), 3u);
  EXPECT_EQ(v.stages[2].dpiX, 9);
  EXPECT_EQ(v.activeStage, 2);
  EXPECT_EQ(v.pollingIndex, 4);
  EXPECT_EQ(v.liftOffIndex, 1);
  EXPECT_EQ(v.light.red, 10);  // the stored colour reaches the record
  EXPECT_EQ(v.light.blue, 30);
  ASSERT_TRUE(v.correction.has_value());
  EXPECT_EQ(v.correction->minimumSquare, 16);
  EXPECT_EQ(v.correction->pixelThreshold, 4);
  ASSERT_EQ(c.values.keys.size(), 1u);
  EXPECT_EQ(c.values.keys[0].current, (KeyAssignment{1, 0, 0}));
  EXPECT_EQ(c.macroStatus, MacroImageStatus::kNoLibrary);
  EXPECT_TRUE(c.values.macros.empty());
}

TEST_F(ZodezProfileTest, ConversionCarriesTheMacroLibraryOnlyWhenItFits) {
  // The library lists macros a and b, but only a.mac exists.
  WriteFileText(folder_ / "macro.config", testing::MacroListOf({"a", "b"}));
  WriteFileText(folder_ / "a.mac", testing::MacroFileWithEvents(3));
  Load("p", "{}");
  const std::size_t length = 16 + 6 * 2 + 4 * 3;  // header, two macros, three events
  // A limit equal to the 40-byte image builds it exactly. One byte less gives kTooLarge and no
  // macro bytes at all.
  const ZodezProfileConversion fits = ConvertZodezProfile(profile_, folder_, length);
  EXPECT_EQ(fits.macroStatus, MacroImageStatus::kBuilt);
  EXPECT_EQ(fits.values.macros.size(), length);
  const ZodezProfileConversion tooLarge = ConvertZodezProfile(profile_, folder_, length - 1);
  EXPECT_EQ(tooLarge.macroStatus, MacroImageStatus::kTooLarge);
  EXPECT_TRUE(tooLarge.values.macros.empty());
}

TEST_F(ZodezProfileTest, ConversionKeepsAnActiveStageOutsideTheRecordAtZero) {
  // Active stage 9 is outside the six stages, so the record gets 0.
  Load("p", R"({"DPIStages":)" + StagesJson(9, 6, 1) + "}");
  EXPECT_EQ(ConvertZodezProfile(profile_, folder_, 4096).values.settings.activeStage, 0);
  // An empty correction list has no selected entry.
  EXPECT_FALSE(SelectedCorrection({}).has_value());
}

// An imported profile may hold anything; every reader takes a wrong type as
// absent instead of throwing.
TEST_F(ZodezProfileTest, ImportedDocumentOfWrongTypesReadsAsAbsent) {
  // The four sections are: top-level members of the wrong type, nested members of the wrong type,
  // a whole section that is an array, and a whole section that is a string.
  for (const char* section :
       {R"({"DPIStages":[1,2],"KeyList":{"a":1},"LightInfo":"red","LightList":7,"LightEffects":true,)"
        R"("SystemSetting":[],"CorrectionList":"x"})",
        R"({"DPIStages":{"StageDPIs":{"0":1}},"KeyList":[1,"two",null,[]],"LightList":[{"Red":"ff"}],)"
        R"("SystemSetting":{"PollingRate":"1000"},"CorrectionList":[{"Name":5}]})",
        R"([1,2,3])", R"("text")"}) {
    Load("imported", section);
    // All seven readers run inside one no-throw check, and the failing section text is printed.
    EXPECT_NO_THROW({
      profile_.ReadDpiStages();
      profile_.ReadSystemSettings();
      profile_.ReadCorrectionList();
      profile_.ReadLightSettings();
      profile_.ReadLightList();
      profile_.ReadLightEffects();
      profile_.ReadKeyList();
    }) << section;
  }
}

}  // namespace
}  // namespace zodez
