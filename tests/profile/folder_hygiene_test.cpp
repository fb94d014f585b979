// What a profile folder keeps tidy: the temporary files of writes that were
// killed half-way are swept on the next write, and a damaged file moved
// aside is reported once so the window and zodezctl can name it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro_test_files.h"
#include "platform/atomic_file.h"
#include "profile/profile_list.h"
#include "profile/profile_paths.h"
#include "profile/recoil_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::ReadText;
using testing::WriteText;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A name matches only when a non-empty target name is followed by exactly ".tmp-" in lower case
// and six letters or digits. "p.Json.tmp-Ab3xZ9" matches, while five or seven characters or an
// underscore do not.
TEST(AtomicTempNameTest, OnlyOurOwnTemporaryNamesMatch) {
  struct Case {
    const char* name;
    bool ours;
  } const cases[] = {
      {"ProfileList.ini.tmp-Ab3xZ9", true},
      {"2019_03_07_14_05_09_042.Json.tmp-000000", true},
      {".tmp-Ab3xZ9", false},            // no target name before it
      {"x.Json.tmp-Ab3xZ", false},       // five characters
      {"x.Json.tmp-Ab3xZ99", false},     // seven
      {"x.Json.tmp-Ab3x_9", false},      // not a letter or digit
      {"x.Json.TMP-Ab3xZ9", false},
      {"x.Json", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAtomicTempName(c.name), c.ours) << c.name;
}

class FolderHygieneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile folder sits inside the temporary folder, so a test can also name paths beside it
    // or a folder that does not exist.
    fs::create_directories(folder_);
    (void)TakeKeptDamagedFiles();  // notices of earlier tests
  }
  // A file in the folder last changed AGE ago.
  fs::path FileAged(const std::string& name, fs::file_time_type::duration age) {
    const fs::path path = folder_ / name;
    WriteText(path, "half a profile");
    // Backdates the modification time, so the sweep's age rule can be tested without waiting.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  }

  TempFolder temp_;
  fs::path folder_ = temp_.path() / "zodez";
};

TEST_F(FolderHygieneTest, SweepRemovesOnlyOurStaleTemporaryFiles) {
  // A leftover two minutes old is removed while one ten seconds old stays, so the age cut-off lies
  // between them. A foreign ".tmp-" name, a profile file and a directory with a matching name
  // survive even at an hour old, and exactly one file is counted.
  const fs::path stale = FileAged("a.Json.tmp-Qw12Er", 2min);
  const fs::path fresh = FileAged("b.Json.tmp-Qw12Er", 10s);  // a write may still be running
  const fs::path foreign = FileAged("notes.tmp-1234", 1h);
  const fs::path profile = FileAged("a.Json", 1h);
  fs::create_directories(folder_ / "dir.tmp-AAAAAA");
  fs::last_write_time(folder_ / "dir.tmp-AAAAAA", fs::file_time_type::clock::now() - 1h);

  EXPECT_EQ(SweepStaleTempFiles(folder_), 1u);
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& kept : {fresh, foreign, profile, folder_ / "dir.tmp-AAAAAA"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  // A folder that does not exist sweeps nothing and returns 0.
  EXPECT_EQ(SweepStaleTempFiles(temp_.path() / "missing"), 0u);
}

TEST_F(FolderHygieneTest, WritesToTheFolderSweepTheLeftoversOfKilledWrites) {
  const fs::path defaultDocument = temp_.path() / "default.Json";
  // The smallest default document, holding one DPI stage, is enough for ProfileList::Add to report
  // kDone.
  WriteText(defaultDocument, R"({"Device":[{"DPIStages":{"StageDPIs":[{"StageDPIX":7}]}}]})");
  struct Writer {
    const char* what;
    std::function<bool()> write;
  } const writers[] = {
      {"profile list", [&] {
         ProfileList list(folder_, defaultDocument, profile_kind::kMouse);
         return list.Init() == ProfileResult::kDone && list.Add() == ProfileResult::kDone;
       }},
      {"recoil save", [&] { return SaveRecoilBullet(folder_, 1, 0, RecoilBullet{}); }},
  };
  // Both ProfileList::Add and SaveRecoilBullet must sweep the folder. Each round plants a
  // five-minute-old leftover that must go and a one-second-old one that must stay; the test
  // deletes the fresh file before the next writer.
  for (const Writer& writer : writers) {
    const fs::path stale = FileAged("ProfileList.ini.tmp-k1LLed", 5min);
    const fs::path fresh = FileAged("ShootData_1.Shoot.tmp-runn1n", 1s);
    ASSERT_TRUE(writer.write()) << writer.what;
    EXPECT_FALSE(fs::exists(stale)) << writer.what;
    EXPECT_TRUE(fs::exists(fresh)) << writer.what;
    fs::remove(fresh);
  }
}

TEST_F(FolderHygieneTest, DamagedListIsReportedOnceWithTheFileItIsKeptIn) {
  WriteText(folder_ / "ProfileList.ini", "{ not json");
  ProfileList list(folder_, temp_.path() / "default.Json", profile_kind::kMouse);
  // Init still reports kDone on an unparsable list. The file is moved to ProfileList.ini.damaged
  // with its bytes unchanged and reported once.
  ASSERT_EQ(list.Init(), ProfileResult::kDone);
  const std::vector<KeptDamagedFile> kept = TakeKeptDamagedFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].original, folder_ / "ProfileList.ini");
  EXPECT_EQ(kept[0].kept, folder_ / "ProfileList.ini.damaged");
  EXPECT_EQ(ReadText(kept[0].kept), "{ not json");
  // Taking the notices clears them, so a second take is empty, and a later Init on the rebuilt
  // list adds no new notice.
  EXPECT_TRUE(TakeKeptDamagedFiles().empty());
  ASSERT_EQ(list.Init(), ProfileResult::kDone);  // the rebuilt list is sound
  EXPECT_TRUE(TakeKeptDamagedFiles().empty());
}

TEST_F(FolderHygieneTest, SecondDamagedCopyIsReportedUnderItsOwnName) {
  WriteText(folder_ / "ShootData_2.Shoot.damaged", "older");
  WriteText(folder_ / "ShootData_2.Shoot", "[1,");
  // SaveRecoilBullet succeeds despite the damaged file. Because ".damaged" is already taken, the
  // damaged file is kept as ".damaged-2" with its own bytes.
  ASSERT_TRUE(SaveRecoilBullet(folder_, 2, 0, RecoilBullet{}));
  const std::vector<KeptDamagedFile> kept = TakeKeptDamagedFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kept, folder_ / "ShootData_2.Shoot.damaged-2");
  EXPECT_EQ(ReadText(kept[0].kept), "[1,");
}

}  // namespace
}  // namespace zodez
