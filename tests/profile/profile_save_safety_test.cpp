// A profile save that is interrupted anywhere leaves the old or the new
// file, never a mixture: failed write steps, and a saving process killed at
// random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "profile/json_file.h"
#include "profile/zodez_profiledata.h"
#include "profile_fixture.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

// Two versions of a mouse profile that differ in size and content, so any
// mixture of them is visible.
std::vector<DpiStage> Stages(uint8_t colour, std::size_t count) {
  return std::vector<DpiStage>(count, DpiStage{1, 0, colour, colour, colour, colour, colour});
}

class SaveSafetyTest : public testing::ProfileFolderTest {
 protected:
  void SetUp() override {
    ProfileFolderTest::SetUp();
    WriteDefaultSection(R"({"DPIStages":{"StageActive":0,"StageDPIs":[]}})");
    profile_.SetDefaultDocumentPath(default_document_);
    profile_.SetProfilePath(ProfileFile("p"));
    profile_.LoadDeviceSection(ProfileFile("p"));
    SaveVersion(kOld);
  }
  void TearDown() override { SetWriteFaultHookForTesting({}); }

  static constexpr uint8_t kOld = 1;
  static constexpr uint8_t kNew = 2;

  bool SaveVersion(uint8_t version) {
    profile_.SaveDpiStages(Stages(version, version == kOld ? 6 : 400));
    return profile_.Save();
  }
  // Which version the file on disk holds: kOld, kNew, or 0 for neither.
  uint8_t VersionOnDisk() {
    CZodezProfiledata reader;
    const Json::Value section = reader.LoadDeviceSection(ProfileFile("p"));
    if (section.isNull()) return 0;
    const std::vector<DpiStage> stages = reader.ReadDpiStages();
    if (stages == Stages(kOld, 6)) return kOld;
    if (stages == Stages(kNew, 400)) return kNew;
    return 0;
  }
  bool OnlyTheProfileIsInTheFolder() {
    for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
      if (e.path().filename() != "p.Json") return false;
    }
    return true;
  }
  CZodezProfiledata profile_;
};

TEST_F(SaveSafetyTest, FailedStepLeavesTheOldFileAndReportsFailure) {
  const WriteStep failingSteps[] = {WriteStep::CreateTemp, WriteStep::Write, WriteStep::SyncFile, WriteStep::Rename};
  for (WriteStep failing : failingSteps) {
    SCOPED_TRACE(static_cast<int>(failing));
    SetWriteFaultHookForTesting([failing](WriteStep step) { return step == failing; });
    EXPECT_FALSE(SaveVersion(kNew));
    SetWriteFaultHookForTesting({});
    EXPECT_EQ(VersionOnDisk(), kOld);
    EXPECT_TRUE(OnlyTheProfileIsInTheFolder());
  }
}

TEST_F(SaveSafetyTest, FailedFolderSyncReportsFailureWithTheNewFileInPlace) {
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::SyncFolder; });
  EXPECT_FALSE(SaveVersion(kNew));
  SetWriteFaultHookForTesting({});
  EXPECT_EQ(VersionOnDisk(), kNew);
}

// The saving process dies at each step of the write in turn, as a crash or
// a power cut would stop it there.
TEST_F(SaveSafetyTest, SavingProcessKilledAtEachStepLeavesAWholeVersion) {
  const std::pair<WriteStep, uint8_t> cases[] = {
      {WriteStep::CreateTemp, kOld}, {WriteStep::Write, kOld},       {WriteStep::SyncFile, kOld},
      {WriteStep::Rename, kOld},     {WriteStep::SyncFolder, kNew},
  };
  for (auto [step, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(step));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetWriteFaultHookForTesting([killAt = step](WriteStep s) {
        if (s == killAt) ::kill(::getpid(), SIGKILL);
        return false;
      });
      SaveVersion(kNew);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(VersionOnDisk(), expected);
    // A killed save may leave its temporary file; it never replaces the profile.
    for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
      if (e.path().filename() != "p.Json") fs::remove(e.path());
    }
    ASSERT_TRUE(SaveVersion(kOld));
  }
}

}  // namespace
}  // namespace zodez
