// The mouse page's settings saves, written by its write worker right after
// the send: neither the window nor the mouse waits for the disk, a failed
// save is reported and written later, and whoever reads the file meanwhile
// sees the newest change. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "../profile/temp_folder.h"
#include "editors/mouse_editor.h"
#include "editors/queued_mouse_writer.h"
#include "profile/json_file.h"
#include "profile/pending_saves.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A mouse whose sends can be held, recording the first stage's resolution
// it got and what the profile file held at that moment.
class HeldMouse {
 public:
  int Send(const MouseDeviceWrite& write, int fileAtSend) {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [this] { return !holding_; });
    sent_.push_back(write.values.settings.stages.at(0).dpiX);
    fileAtSend_.push_back(fileAtSend);
    return 1;
  }
  void Hold(bool on) {
    {
      std::lock_guard lock(mutex_);
      holding_ = on;
    }
    changed_.notify_all();
  }
  bool WaitStarted(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return started_ >= count; });
  }
  std::vector<int> Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::vector<int> FileAtSend() {
    std::lock_guard lock(mutex_);
    return fileAtSend_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int started_ = 0;
  std::vector<int> sent_, fileAtSend_;
};

class LastOutcome {
 public:
  void Add(const WriteOutcome& outcome) {
    {
      std::lock_guard lock(mutex_);
      last_ = outcome;
    }
    changed_.notify_all();
  }
  // The outcome of request `id` (or a later one), or nullopt after 5 s.
  std::optional<WriteOutcome> WaitFor(uint64_t id) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 5s, [&] { return last_ && last_->request >= id; })) return std::nullopt;
    return last_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<WriteOutcome> last_;
};

int FirstStageIndexOf(const Json::Value& document) {
  return document["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt();
}
// As any reader gets it: a save still waiting for it is written first.
int FirstStageIndexIn(const fs::path& profile) { return FirstStageIndexOf(ReadJsonDocument(profile)); }
// What the disk holds now, without that flush.
int FirstStageIndexOnDisk(const fs::path& profile) {
  std::ifstream in(profile);
  return FirstStageIndexOf(ParseJsonText(std::string(std::istreambuf_iterator<char>(in), {})));
}

class DeferredSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(kind_);
    std::ofstream(profile_) << R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[)"
                               R"({"StageActive":1,"StageDPIX":5,"StageDPIY":5,"StageXY":0}]}}],)"
                               R"("profilename":"p","profileUUID":"p"})";
    ASSERT_TRUE(editor_.Open({profile_, defaults_, kind_}));
  }
  void TearDown() override {
    SetWriteFaultHookForTesting({});
    mouse_.Hold(false);
    writer_.Stop(5s);
    (void)PendingSaves::Instance().FlushAll();
  }
  uint64_t SetFirstStage(int index) {
    EXPECT_EQ(editor_.SetStageDpiIndex(0, index).status, MouseEditStatus::kQueued);
    return writer_.LastRequest();
  }

  TempFolder root_;
  fs::path kind_ = root_.path() / "zodez";
  fs::path profile_ = kind_ / "p.Json";
  fs::path defaults_ = fs::path(ZODEZ_SOURCE_DIR) / "data" / "zodez.Json";
  HeldMouse mouse_;
  LastOutcome outcome_;
  // The file is read at the send without a reader's flush, so it shows
  // what the worker had written by then.
  QueuedMouseWriter writer_{
      [this](const MouseDeviceWrite& write) { return mouse_.Send(write, FirstStageIndexOnDisk(profile_)); },
      [this](const WriteOutcome& outcome) { outcome_.Add(outcome); }};
  ZodezMouseEditor editor_{&writer_};
};

TEST_F(DeferredSaveTest, TheMouseGetsTheChangeFirstAndTheFileHoldsItByTheReport) {
  const uint64_t id = SetFirstStage(20);
  const std::optional<WriteOutcome> done = outcome_.WaitFor(id);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->result, 1);
  EXPECT_EQ(mouse_.Sent(), std::vector<int>{20});
  EXPECT_EQ(mouse_.FileAtSend(), std::vector<int>{5}) << "the send waited for the disk";
  EXPECT_EQ(FirstStageIndexOnDisk(profile_), 20);
}

TEST_F(DeferredSaveTest, AReaderSeesTheNewestChangeWhileTheMouseHoldsTheWorker) {
  mouse_.Hold(true);
  SetFirstStage(20);
  ASSERT_TRUE(mouse_.WaitStarted(1));  // the worker waits on the mouse
  const uint64_t last = SetFirstStage(30);
  // The second save waits behind the held send, yet a reader gets it.
  EXPECT_EQ(FirstStageIndexIn(profile_), 30);
  mouse_.Hold(false);
  ASSERT_TRUE(outcome_.WaitFor(last));
  EXPECT_EQ(mouse_.Sent(), (std::vector<int>{20, 30}));
  EXPECT_EQ(FirstStageIndexIn(profile_), 30);
}

TEST_F(DeferredSaveTest, AFailedSaveIsReportedAndWrittenByTheNextReader) {
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Rename; });
  const std::optional<WriteOutcome> failed = outcome_.WaitFor(SetFirstStage(20));
  ASSERT_TRUE(failed);
  SetWriteFaultHookForTesting({});
  EXPECT_EQ(failed->result, kMouseSaveFailed);
  EXPECT_EQ(mouse_.Sent(), std::vector<int>{20});
  EXPECT_EQ(FirstStageIndexOnDisk(profile_), 5);
  // The change is not lost: the next reader's flush writes it.
  EXPECT_EQ(FirstStageIndexIn(profile_), 20);
  // And the next change goes through as usual.
  const std::optional<WriteOutcome> next = outcome_.WaitFor(SetFirstStage(25));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->result, 1);
  EXPECT_EQ(mouse_.Sent(), (std::vector<int>{20, 25}));
  EXPECT_EQ(FirstStageIndexOnDisk(profile_), 25);
}

TEST(MergeMouseWrites, KeepsTheSavesOfBothAndTheOnlyMacroImage) {
  MouseDeviceWrite earlier;
  earlier.steps = {ZodezWriteStep::Macros, ZodezWriteStep::Keys};
  earlier.values.macros = {1, 2, 3};
  earlier.saves = {"a.Json", "b.Json"};
  MouseDeviceWrite later;  // a settings change: no macro image
  later.steps = {ZodezWriteStep::Settings};
  later.saves = {"b.Json", "c.Json"};
  const MouseDeviceWrite merged = MergeMouseWrites(earlier, later);
  EXPECT_EQ(merged.saves, (std::vector<fs::path>{"b.Json", "c.Json", "a.Json"}));
  EXPECT_EQ(merged.values.macros, (MacroImage{1, 2, 3})) << "the macros step would send an empty image";
}

TEST(PendingSaves, ASaveIsFlushedByItsFileUnderAnySpellingAndByNoOther) {
  TempFolder root;
  const fs::path file = root.path() / "p.Json";
  const fs::path other = root.path() / "q.Json";
  std::ofstream(other) << "{}";
  PendingSaves::Instance().Put(root.path() / "sub" / ".." / "p.Json", "{\"saved\":1}\n");
  EXPECT_FALSE(ReadJsonDocument(other).isMember("saved"));
  EXPECT_FALSE(fs::exists(file)) << "reading another file wrote this one";
  EXPECT_EQ(ReadJsonDocument(file)["saved"].asInt(), 1);
  EXPECT_FALSE(PendingSaves::Instance().AnyWaiting());
}

}  // namespace
}  // namespace zodez
