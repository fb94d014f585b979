// The default documents shipped in data/: every section the pages read is
// there, and a new profile made from one reads the same values.
#include <gtest/gtest.h>

#include <set>

#include "protocol/zodez_layout.h"
#include "profile/json_file.h"
#include "profile/keyboard_profiledata.h"
#include "protocol/keyboard_layout.h"
#include "profile/profile_paths.h"
#include "profile/re6533_profiledata.h"
#include "profile/zodez_profiledata.h"
#include "temp_folder.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

// Builds the path from the compile-time ZODEZ_SOURCE_DIR, so the tests read the files shipped in
// the source tree's data folder and not copies placed anywhere else.
fs::path DataFile(const char* name) { return fs::path(ZODEZ_SOURCE_DIR) / "data" / name; }

TEST(DefaultDataTest, EveryKindHasTheSharedSections) {
  // Five kinds of device share this check: each document must pass IsProfileDocument and hold
  // LightInfo as an object, with KeyList and LightList as arrays, in the first element of Device.
  for (const char* name : {"zodez.Json", "ZodezPad.Json", "HD.Json", "keyboard.Json", "keyboard8250.Json"}) {
    // SCOPED_TRACE labels each failure with the file name, because all five files share one loop
    // body.
    SCOPED_TRACE(name);
    const Json::Value doc = ReadJsonDocument(DataFile(name));
    // An ASSERT inside the loop returns from the whole test, so the files after a non-profile
    // document are not checked.
    ASSERT_TRUE(IsProfileDocument(doc));
    const Json::Value& section = doc["Device"][0];
    EXPECT_TRUE(section["LightInfo"].isObject());
    EXPECT_TRUE(section["KeyList"].isArray());
    EXPECT_TRUE(section["LightList"].isArray());
  }
}

TEST(DefaultDataTest, MouseDefaultsCoverEverySectionOfTheMousePage) {
  TempFolder folder;
  // The profile is first copied from the shipped default and then loaded from p.Json, so the
  // checks below cover the copy a user gets and not only the shipped file.
  ASSERT_TRUE(CreateProfileFromDefault(DataFile("zodez.Json"), folder.path(), "p", "Profile1"));
  CZodezProfiledata profile;
  profile.SetDefaultDocumentPath(DataFile("zodez.Json"));
  profile.LoadDeviceSection(folder.path() / "p.Json");

  const std::vector<DpiStage> stages = profile.ReadDpiStages();
  // There must be kDpiStageCount stages, each enabled and no higher than kMaxDpiIndex. The set of
  // RGB triples must be as large as the stage list, so no two stages share a colour.
  ASSERT_EQ(stages.size(), static_cast<std::size_t>(kDpiStageCount));
  std::set<std::tuple<int, int, int>> colours;
  for (const DpiStage& s : stages) {
    EXPECT_EQ(s.enabled, 1);
    EXPECT_LE(s.dpiX, kMaxDpiIndex);
    colours.insert({s.red, s.green, s.blue});
  }
  EXPECT_EQ(colours.size(), stages.size()) << "each stage has its own colour";
  // The active stage is an index into the stages, so it must stay below their count.
  EXPECT_LT(profile.GetActiveStage(), kDpiStageCount);

  const SystemSettings system = profile.ReadSystemSettings();
  EXPECT_LE(system.pollingIndex, 4);
  EXPECT_LE(system.liftOffIndex, 1);
  EXPECT_GE(system.pointerSpeed, 1);
  EXPECT_LE(system.pointerSpeed, 20);
  EXPECT_LE(system.doubleClickLevel, 10);

  const std::vector<KeyListEntry> keys = profile.ReadKeyList();
  const auto buttons = ZodezFactoryButtons();
  // The key list must follow ZodezFactoryButtons entry for entry, with the factory code as both
  // default and current assignment, so a fresh profile starts unremapped. Each mismatch is
  // labelled with the button's nameKey.
  ASSERT_EQ(keys.size(), buttons.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].defaultCode, buttons[i].defaultCode) << buttons[i].nameKey;
    EXPECT_EQ(keys[i].current, buttons[i].defaultCode) << buttons[i].nameKey;
  }

  const std::vector<CorrectionEntry> corrections = profile.ReadCorrectionList();
  // Exactly one correction entry may be selected.
  EXPECT_EQ(std::count_if(corrections.begin(), corrections.end(), [](const CorrectionEntry& c) { return c.selected; }), 1);
  EXPECT_LE(profile.ReadLightSettings().mode, 8);
}

TEST(DefaultDataTest, HeadsetDefaultsHoldTwelvePresetCurvesAndTheAudioSettings) {
  CRe6533Profiledata profile;
  profile.SetDefaultDocumentPath(DataFile("HD.Json"));
  profile.LoadDeviceSection(DataFile("HD.Json"));
  const HeadsetSystemSettings s = profile.ReadHeadsetSystemSettings();
  EXPECT_GE(s.eqType, 1);
  EXPECT_LE(s.eqType, 12);
  EXPECT_GE(s.magicType, 1);
  EXPECT_LE(s.magicType, 4);
  // The list holds 13 entries for the twelve presets selected by types 1 to 12.
  EXPECT_EQ(profile.Section()["EQHzValueInfo"].size(), 13u);
  EXPECT_EQ(profile.ReadEqCurve(5), EqCurve(10, 0));  // the flat preset
  // Curves are compared as whole ten-band vectors, so a shifted or shortened shipped curve fails.
  EXPECT_EQ(profile.ReadEqCurve(1), (EqCurve{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  EXPECT_EQ(profile.ReadEqCurve(12), (EqCurve{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
  // The shipped headset file holds no user equaliser names.
  EXPECT_TRUE(profile.ReadCustomEqNames().empty());
}

TEST(DefaultDataTest, KeyboardDefaultsHoldTheFactoryKeysOptionsAndAColourGroup) {
  for (const char* name : {"keyboard.Json", "keyboard8250.Json"}) {
    SCOPED_TRACE(name);
    CKeyboardProfiledata profile;
    profile.SetDefaultDocumentPath(DataFile(name));
    profile.LoadDeviceSection(DataFile(name));
    const std::vector<KeyListEntry> keys = profile.ReadKeyList();
    // The list holds one entry per keyboard_layout::kKeyPositions position, in KeyboardPositions()
    // order.
    ASSERT_EQ(keys.size(), keyboard_layout::kKeyPositions);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(keys[k].defaultCode, KeyboardPositions()[k].factoryCode) << k;
      EXPECT_EQ(keys[k].current, keys[k].defaultCode) << k;
    }
    const KeyboardSystemWords words = profile.ReadKeyboardSystemSettings();
    // Each system word packs two 16-bit fields, an option in the upper half and a value in the
    // lower. For example, (2 << 16) | 25 holds delay step 2 and repeat 25.
    EXPECT_LE(words[1] >> 16, 3u);             // polling option
    EXPECT_LE(words[0] >> 16, 3u);             // repeat delay step
    EXPECT_LE(words[0] & 0xFFFF, 31u);         // repeat on the speed scale
    // The group chosen by GetKeyLightGroupIndex is read with 126 entries. Every key in
    // kNewGroupRedKeys must have alpha 255.
    const std::vector<KeyLightEntry> group = profile.ReadKeyLightGroup(profile.GetKeyLightGroupIndex(), 126);
    ASSERT_EQ(group.size(), 126u);
    for (int k : CKeyboardProfiledata::kNewGroupRedKeys) EXPECT_EQ(group[static_cast<std::size_t>(k)].alpha, 255) << k;
    // The shipped light mode must be below kModeCount.
    EXPECT_LT(profile.ReadLightSettings().mode, keyboard_layout::kModeCount);
  }
}

}  // namespace
}  // namespace zodez
