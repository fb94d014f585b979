/*
 * Tests the recoil pattern files, in which each gun's bullets live in a JSON document under
 * "Events", four events per bullet, with bullet b at events 4b to 4b+3. Each fixture test gets a
 * fresh temporary root holding a profile folder and a defaults folder, saves bullets with
 * SaveRecoilBullet, and checks the result either through ReadRecoilBullet or by reading the raw
 * JSON. The cases cover clamping, keeping unrelated members, padding short lists, tolerating and
 * setting aside damaged files, resetting from the defaults folder, and the shape of the shipped
 * data files.
 */
#include "profile/recoil_file.h"

#include <gtest/gtest.h>

#include "macro_test_files.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::ReadText;
using testing::WriteText;
namespace fs = std::filesystem;

// Holds the four event members the tests compare; the defaulted operator== lets EXPECT_EQ compare
// a whole event at once.
struct EventFields {
  std::string action;
  int button;
  int delay;
  int type;
  friend bool operator==(const EventFields&, const EventFields&) = default;
};

// jsoncpp reads a missing member as null, so an absent "Action" gives "" and an absent number
// gives 0 rather than failing.
EventFields FieldsOf(const Json::Value& event) {
  return {event["Action"].asString(), event["Button"].asInt(), event["Delay"].asInt(),
          event["Type"].asInt()};
}

class RecoilFileTest : public ::testing::Test {
 protected:
  // create_directory makes only the last path level, so this relies on root_ already existing.
  void SetUp() override {
    fs::create_directory(profile_);
    fs::create_directory(defaults_);
  }
  // root_ must stay declared first, because profile_ and defaults_ are initialised from its path
  // in declaration order.
  TempFolder root_;
  fs::path profile_ = root_.path() / "zodez";
  fs::path defaults_ = root_.path() / "DefaultData";
};

// The gun index is clamped into 0 to 3 and the bullet index into 0 to 29: gun 7 names file 3, and
// gun -1 or bullet -1 becomes 0.
TEST(RecoilFileNameTest, NamesTheClampedGun) {
  EXPECT_EQ(RecoilFileName(2), "ShootData_2.Shoot");
  EXPECT_EQ(RecoilFileName(7), "ShootData_3.Shoot");
  EXPECT_EQ(RecoilFileName(-1), "ShootData_0.Shoot");
  EXPECT_EQ(ClampRecoilBullet(30), 29);
  EXPECT_EQ(ClampRecoilBullet(-1), 0);
}

TEST_F(RecoilFileTest, SavedBulletWritesItsFourEventsAndReadsBack) {
  const RecoilBullet bullet{true, 3, false, 5, 90};
  // Bullet 0 occupies events 0 to 3; the first pair is the fixed down/up of button 1, and the
  // bullet's own fields go into events 2 and 3.
  ASSERT_TRUE(SaveRecoilBullet(profile_, 2, 0, bullet));
  const Json::Value events = ReadJsonDocument(profile_ / "ShootData_2.Shoot")["Events"];
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(FieldsOf(events[0]), (EventFields{"down", 1, 10, 1}));
  EXPECT_EQ(FieldsOf(events[1]), (EventFields{"up", 1, 0, 1}));
  EXPECT_EQ(FieldsOf(events[2]), (EventFields{"down", 3, 5, 4}));
  EXPECT_EQ(FieldsOf(events[3]), (EventFields{"up", 5, 90, 5}));
  // Checks that the delay is stored as a JSON integer and not as a string or a real.
  EXPECT_TRUE(events[3]["Delay"].isIntegral());
  EXPECT_EQ(ReadRecoilBullet(profile_, 2, 0), bullet);
}

TEST_F(RecoilFileTest, SaveKeepsOtherBulletsAndMembers) {
  WriteText(profile_ / "ShootData_0.Shoot", R"({"Note": "mine", "Events": [
      {}, {}, {"Action": "DOWN", "Button": 7}, {"Action": "down", "Button": 8, "Delay": "40"},
      {}, {}, {}, {}]})");
  // Saving bullet 1 rewrites only events 4 to 7 and keeps the top-level "Note" member.
  ASSERT_TRUE(SaveRecoilBullet(profile_, 0, 1, {false, 1, true, 2, 3}));
  EXPECT_EQ(ReadRecoilBullet(profile_, 0, 0), (RecoilBullet{true, 7, true, 8, 40}));
  EXPECT_EQ(ReadRecoilBullet(profile_, 0, 1), (RecoilBullet{false, 1, true, 2, 3}));
  EXPECT_EQ(ReadJsonDocument(profile_ / "ShootData_0.Shoot")["Note"].asString(), "mine");
}

// A bullet saved into a short list fills the bullets before it with still
// bullets rather than null elements.
TEST_F(RecoilFileTest, SaveIntoAMissingFileFillsEarlierBullets) {
  // Bullet 2 needs events 8 to 11, so a missing file grows to 12 events, and bullets 0 and 1 are
  // filled with objects that read back as zeros.
  ASSERT_TRUE(SaveRecoilBullet(profile_, 1, 2, {false, 4, false, 6, 80}));
  const Json::Value events = ReadJsonDocument(profile_ / "ShootData_1.Shoot")["Events"];
  ASSERT_EQ(events.size(), 12u);
  for (Json::ArrayIndex i = 0; i < 12; ++i) EXPECT_TRUE(events[i].isObject()) << i;
  EXPECT_EQ(ReadRecoilBullet(profile_, 1, 0), RecoilBullet{});
  EXPECT_EQ(ReadRecoilBullet(profile_, 1, 2), (RecoilBullet{false, 4, false, 6, 80}));
}

TEST_F(RecoilFileTest, SaveLimitsValuesToWhatAMacroEventCarries) {
  ASSERT_TRUE(SaveRecoilBullet(profile_, 0, 0, {true, 300, true, -4, 70000}));
  // A button is limited to 0 to 255 and a delay to 0 to 65535, so 300 becomes 255, -4 becomes 0
  // and 70000 becomes 65535.
  EXPECT_EQ(ReadRecoilBullet(profile_, 0, 0), (RecoilBullet{true, 255, true, 0, 65535}));
}

TEST_F(RecoilFileTest, MissingOrDamagedFileReadsAsZeros) {
  EXPECT_EQ(ReadRecoilBullet(profile_, 3, 29), RecoilBullet{});
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"truncated", R"({"Events": [{"Action": "down")"},
      {"events not a list", R"({"Events": {"2": {"Button": 5}}})"},
      {"wrong member types", R"({"Events": [{}, {}, {"Action": 1, "Button": "5"}, {"Delay": [1]}]})"},
      {"not utf-8", "{\"Events\": [{}, {}, {\"Action\": \"d\xF6wn\"}, {}]}"},
  };
  // The same file name is rewritten for each case, so every read sees only that case's text.
  for (const auto& c : cases) {
    WriteText(profile_ / "ShootData_3.Shoot", c.text);
    EXPECT_EQ(ReadRecoilBullet(profile_, 3, 0), RecoilBullet{}) << c.name;
  }
}

TEST_F(RecoilFileTest, SaveKeepsADamagedFileAside) {
  const std::string damaged = R"({"Events": [{"Action": "down")";
  WriteText(profile_ / "ShootData_0.Shoot", damaged);
  ASSERT_TRUE(SaveRecoilBullet(profile_, 0, 0, {true, 1, true, 1, 1}));
  EXPECT_EQ(ReadText(profile_ / "ShootData_0.Shoot.damaged"), damaged);
  EXPECT_EQ(ReadRecoilBullet(profile_, 0, 0), (RecoilBullet{true, 1, true, 1, 1}));
  // A second damage does not overwrite the first copy.
  WriteText(profile_ / "ShootData_0.Shoot", "[");
  // Because ".damaged" already exists, the second broken text is copied to ".damaged-2".
  ASSERT_TRUE(SaveRecoilBullet(profile_, 0, 0, {}));
  EXPECT_EQ(ReadText(profile_ / "ShootData_0.Shoot.damaged"), damaged);
  EXPECT_EQ(ReadText(profile_ / "ShootData_0.Shoot.damaged-2"), "[");
}

TEST_F(RecoilFileTest, ResetCopiesTheFactoryFile) {
  const std::string factory = ReadText(fs::path(ZODEZ_SOURCE_DIR) / "data" / "ShootData_2.Shoot");
  ASSERT_FALSE(factory.empty());
  WriteText(defaults_ / "ShootData_2.Shoot", factory);
  ASSERT_TRUE(SaveRecoilBullet(profile_, 2, 0, {true, 99, true, 99, 99}));
  ASSERT_TRUE(ResetRecoilGun(profile_, defaults_, 2));
  // The reset copies the factory file byte for byte, so the earlier saved bullet is gone.
  EXPECT_EQ(ReadText(profile_ / "ShootData_2.Shoot"), factory);
}

// Without a factory file the user's pattern is kept instead of being emptied.
TEST_F(RecoilFileTest, ResetWithoutFactoryFileKeepsTheUserFile) {
  ASSERT_TRUE(SaveRecoilBullet(profile_, 1, 0, {true, 9, true, 9, 9}));
  const std::string before = ReadText(profile_ / "ShootData_1.Shoot");
  // With no factory file, the reset reports failure and leaves the saved pattern untouched.
  EXPECT_FALSE(ResetRecoilGun(profile_, defaults_, 1));
  EXPECT_EQ(ReadText(profile_ / "ShootData_1.Shoot"), before);
}

TEST(ShippedRecoilFilesTest, EveryGunHasThirtyWellFormedBullets) {
  for (int gun = 0; gun < kRecoilGunCount; ++gun) {
    const Json::Value document =
        ReadJsonDocument(fs::path(ZODEZ_SOURCE_DIR) / "data" / RecoilFileName(gun));
    const Json::Value& events = document["Events"];
    ASSERT_EQ(events.size(), static_cast<Json::ArrayIndex>(kRecoilBulletCount * kRecoilEventsPerBullet))
        << gun;
    for (Json::ArrayIndex b = 0; b < kRecoilBulletCount; ++b) {
      // The first event of every shipped bullet is the fixed button-1 down with delay 10, and the
      // bullet's own events carry types 4 and 5.
      EXPECT_EQ(FieldsOf(events[4 * b]), (EventFields{"down", 1, 10, 1})) << gun << "/" << b;
      EXPECT_EQ(events[4 * b + 2]["Type"].asInt(), 4);
      EXPECT_EQ(events[4 * b + 3]["Type"].asInt(), 5);
    }
  }
}

}  // namespace
}  // namespace zodez
