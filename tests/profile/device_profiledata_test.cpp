// Keyboard and headset/hub profile documents.
#include <gtest/gtest.h>

#include "profile/json_file.h"
#include "profile/keyboard_profiledata.h"
#include "profile/re6533_profiledata.h"
#include "profile_fixture.h"

namespace zodez {
namespace {

using testing::WriteFileText;

// One fixture serves both keyboard and headset tests. Each test writes its own Device section into
// p.Json with Load. Reloaded saves, then reads the file with a fresh object, so a round trip
// passes only if the data reached the file.
template <typename Profile>
class SectionTest : public testing::ProfileFolderTest {
 protected:
  void SetUp() override {
    ProfileFolderTest::SetUp();
    WriteDefaultSection("{}");
    profile_.SetDefaultDocumentPath(default_document_);
    profile_.SetProfilePath(ProfileFile("p"));
  }
  void Load(const std::string& sectionJson) {
    // Wraps the given section as the only element of a Device array, the shape that
    // LoadDeviceSection reads.
    WriteFileText(ProfileFile("p"), R"({"Device":[)" + sectionJson + "]}");
    profile_.LoadDeviceSection(ProfileFile("p"));
  }
  // A second object reading what the first saved.
  Profile Reloaded() {
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; a
    // failed save is still reported and the reload goes on.
    EXPECT_TRUE(profile_.Save());
    Profile other;
    // The fresh object gets no default or profile path; it only loads what was saved.
    other.LoadDeviceSection(ProfileFile("p"));
    return other;
  }
  Profile profile_;
};

using KeyboardProfileTest = SectionTest<CKeyboardProfiledata>;
using HeadsetProfileTest = SectionTest<CRe6533Profiledata>;

TEST_F(KeyboardProfileTest, SystemSettingsRoundTripAndReadZeroWithoutTheirSection) {
  Load("{}");
  // Without a SystemStages member, all three words read zero.
  EXPECT_EQ(profile_.ReadKeyboardSystemSettings(), (KeyboardSystemWords{}));
  // Word 0 packs RepeatDelay << 16 | Repeat, and word 1 packs PollingRate << 16 | WinFlag: here 2
  // and 25, then 3 and 1, as the member checks below confirm.
  const KeyboardSystemWords words = {(2u << 16) | 25u, (3u << 16) | 1u, (1u << 16) | 0u};
  profile_.SaveKeyboardSystemSettings(words);
  const Json::Value& s = profile_.Section()["SystemStages"];
  EXPECT_EQ(s["Repeat"].asInt(), 25);
  EXPECT_EQ(s["RepeatDelay"].asInt(), 2);
  EXPECT_EQ(s["PollingRate"].asInt(), 3);
  EXPECT_EQ(s["WinFlag"].asInt(), 1);
  EXPECT_EQ(Reloaded().ReadKeyboardSystemSettings(), words);
}

TEST_F(KeyboardProfileTest, RunningKeyRepeatReplacesOnlyRepeatAndDelay) {
  Load(R"({"SystemStages":{"Repeat":5,"RepeatDelay":3,"Key6Flag":1,"PollingRate":2,"WFlag":1,"WinFlag":"1"}})");
  // Only the repeat word takes the running values: {31, 1} becomes (1 << 16) | 31, that is delay 1
  // and repeat 31. The other words still come from the section, and the stored Repeat of 5 is left
  // as it was.
  const KeyboardSystemWords words = profile_.ReadKeyboardSystemSettingsFromWindows({31, 1});
  EXPECT_EQ(words, (KeyboardSystemWords{(1u << 16) | 31u, (2u << 16) | 1u, 1u}));
  EXPECT_EQ(profile_.Section()["SystemStages"]["Repeat"].asInt(), 5);
}

TEST_F(KeyboardProfileTest, MissingGroupIsCreatedWithTheEightRedKeysAndReadsAsZero) {
  // Only groups 0 and 1 exist, so group 2 is missing.
  Load(R"({"CustomLightMode":{"LightColorInfo":[[],[]]}})");
  const std::vector<KeyLightEntry> group = profile_.ReadKeyLightGroup(2, 126);
  ASSERT_EQ(group.size(), 126u);
  // The read that creates the missing group still returns all-zero entries.
  for (const KeyLightEntry& e : group) EXPECT_EQ(e, KeyLightEntry{});

  // The second read sees the group the first one created. Keys 44, 64–66, 96 and 113–115 hold
  // {255, 0, 0, 255} and all others zero, and the reload shows the group was stored.
  const std::vector<KeyLightEntry> again = profile_.ReadKeyLightGroup(2, 126);
  for (int i = 0; i < 126; ++i) {
    const bool red = i == 44 || i == 64 || i == 65 || i == 66 || i == 96 || (i >= 113 && i <= 115);
    EXPECT_EQ(again[static_cast<std::size_t>(i)], (red ? KeyLightEntry{255, 0, 0, 255} : KeyLightEntry{})) << i;
  }
  EXPECT_EQ(Reloaded().ReadKeyLightGroup(2, 126), again);
}

TEST_F(KeyboardProfileTest, GroupsRoundTripAndOutOfRangeGroupsChangeNothing) {
  Load("{}");
  const std::vector<KeyLightEntry> entries = {{1, 2, 3, 4}, {255, 0, 128, 9}};
  EXPECT_TRUE(profile_.SaveKeyLightGroup(entries, 1));
  profile_.SetKeyLightGroupIndex(1);
  CKeyboardProfiledata other = Reloaded();
  EXPECT_EQ(other.ReadKeyLightGroup(1, 2), entries);
  EXPECT_EQ(other.GetKeyLightGroupIndex(), 1);

  const Json::Value before = profile_.Section();
  // Index kMaxKeyLightGroups is refused, so the limit is exclusive. Negative or huge indices and a
  // count of 1 << 30 return empty, and none of these refused calls alters the section.
  EXPECT_FALSE(profile_.SaveKeyLightGroup(entries, CKeyboardProfiledata::kMaxKeyLightGroups));
  EXPECT_TRUE(profile_.ReadKeyLightGroup(-1, 10).empty());
  EXPECT_TRUE(profile_.ReadKeyLightGroup(2000000000, 10).empty());
  EXPECT_TRUE(profile_.ReadKeyLightGroup(0, 1 << 30).empty());
  EXPECT_EQ(profile_.Section(), before);

  // A stored group index beyond the limit reads as 0.
  Load(R"({"CustomLightMode":{"CustomLightModeGroupIndex":99999999}})");
  EXPECT_EQ(profile_.GetKeyLightGroupIndex(), 0);
}

TEST_F(HeadsetProfileTest, SystemSettingsRoundTripAndMissingMembersReadZero) {
  // Missing members read 0, and so does MicInValue stored as the text "80". EqType 13 is kept as
  // stored even though it selects no preset.
  Load(R"({"SystemSetStages":{"EqType":13,"MicInValue":"80"}})");
  EXPECT_EQ(profile_.ReadHeadsetSystemSettings(), (HeadsetSystemSettings{0, 0, 13, 0, 0, 0, 0, 0}));
  // The fourth field is saved as CustomEqSeletIndex and the last as MicMoniterValue, the spellings
  // the section uses.
  const HeadsetSystemSettings s{1, 4, 13, 2, 1, 80, 0, 55};
  profile_.SaveHeadsetSystemSettings(s);
  EXPECT_EQ(profile_.Section()["SystemSetStages"]["MicMoniterValue"].asInt(), 55);
  EXPECT_EQ(profile_.Section()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 2);
  EXPECT_EQ(Reloaded().ReadHeadsetSystemSettings(), s);
}

TEST_F(HeadsetProfileTest, EqTypesChooseTheirPresetElement) {
  // Types 1 to 12 select their own element and 13 selects none (-1). Type 0, anything above 13,
  // and negative types fall back to element 1.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {7, 7}, {12, 12}, {13, -1}, {14, 1}, {20, 1}, {-3, 1}};
  for (auto [type, element] : cases) EXPECT_EQ(CRe6533Profiledata::PresetElementOf(type), element) << type;

  Load("{}");
  const EqCurve curve = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10};
  // Type 20 maps to element 1, so types 0 and 1 both read back this curve.
  profile_.SaveEqCurve(20, curve);
  EXPECT_EQ(profile_.ReadEqCurve(0), curve);
  EXPECT_EQ(profile_.ReadEqCurve(1), curve);
  EXPECT_TRUE(profile_.ReadEqCurve(13).empty());
  // A save for type 13 has no element and is dropped, so element 1 still holds the first curve
  // after the reload.
  profile_.SaveEqCurve(13, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  EXPECT_EQ(Reloaded().ReadEqCurve(1), curve);
}

TEST_F(HeadsetProfileTest, MissingBandsAreStoredAsZero) {
  Load(R"({"EQHzValueInfo":[null,null,[{"value":4},{"value":"x"},{}]]})");
  // Only the numeric band counts. The string, the empty object and the seven absent bands all read
  // 0.
  EXPECT_EQ(profile_.ReadEqCurve(2), (EqCurve{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Json::Value& bands = profile_.Section()["EQHzValueInfo"][2];
  // Reading also writes the section: the stored list is filled out to ten bands with integer
  // values.
  ASSERT_EQ(bands.size(), 10u);
  for (Json::ArrayIndex b = 1; b < 10; ++b) EXPECT_TRUE(bands[b]["value"].isIntegral()) << b;
}

TEST_F(HeadsetProfileTest, UserEqualisersRoundTripWithNonAsciiNames) {
  Load("{}");
  // The names include characters beyond Latin-1 and an empty name, which must come back as its own
  // entry.
  const std::vector<std::wstring> names = {L"Bass \u00fcber alles", L"\u4e2d\u6587", L""};
  profile_.SaveCustomEqNames(names);
  const EqCurve curve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  profile_.SaveCustomEqCurve(1, curve);
  CRe6533Profiledata other = Reloaded();
  EXPECT_EQ(other.ReadCustomEqNames(), names);
  EXPECT_EQ(other.ReadCustomEqCurve(1), curve);
  // A slot that was never saved reads as ten zero bands.
  EXPECT_EQ(other.ReadCustomEqCurve(0), EqCurve(10, 0));
}

// A selected slot from a damaged file used to grow the document to that size.
TEST_F(HeadsetProfileTest, UserCurveSlotsOutsideTheLimitReadNothingAndWriteNothing) {
  Load("{}");
  const Json::Value before = profile_.Section();
  // Slots -1, kCustomEqSlots and 2000000000 lie outside the valid range: reads return empty, and
  // saves leave the section equal to its earlier copy.
  for (int slot : {-1, CRe6533Profiledata::kCustomEqSlots, 2000000000}) {
    EXPECT_TRUE(profile_.ReadCustomEqCurve(slot).empty()) << slot;
    profile_.SaveCustomEqCurve(slot, EqCurve(10, 1));
  }
  EXPECT_EQ(profile_.Section(), before);
}

}  // namespace
}  // namespace zodez
