// The page's write worker: latest request wins, the submitter never waits
// for the device, and stopping is bounded. Run under ThreadSanitizer too.
#include "editors/write_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "editors/pointer_apply_worker.h"
#include "editors/queued_mouse_writer.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device whose writes can be held until the test lets them go (or the
// abort hook ends them), recording what it was given.
class HeldDevice {
 public:
  int Write(int value) {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [this] { return !holding_ || aborted_; });
    if (aborted_) return 0;
    written_.push_back(value);
    return 1;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    changed_.notify_all();
  }
  void Abort() {
    {
      std::lock_guard lock(mutex_);
      aborted_ = true;
    }
    changed_.notify_all();
  }
  bool WaitStarted(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return started_ >= count; });
  }
  std::vector<int> Written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool aborted_ = false;
  int started_ = 0;
  std::vector<int> written_;
};

// The outcomes the worker reports, from its thread.
class Outcomes {
 public:
  void Add(const WriteOutcome& outcome) {
    {
      std::lock_guard lock(mutex_);
      all_.push_back(outcome);
    }
    changed_.notify_all();
  }
  bool WaitFor(uint64_t request) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return !all_.empty() && all_.back().request == request; });
  }
  std::vector<WriteOutcome> All() {
    std::lock_guard lock(mutex_);
    return all_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WriteOutcome> all_;
};

class WriteWorkerTest : public ::testing::Test {
 protected:
  HeldDevice device_;
  Outcomes outcomes_;
  WriteWorker<int> worker_{[this](const int& value) { return device_.Write(value); },
                           [this](const WriteOutcome& outcome) { outcomes_.Add(outcome); }};
};

TEST_F(WriteWorkerTest, ABurstEndsInTheLatestRequestWithFewWrites) {
  device_.Hold();
  uint64_t last = 0;
  for (int i = 0; i < 100; ++i) last = worker_.Submit(i);
  EXPECT_EQ(last, 100u);
  device_.Release();
  ASSERT_TRUE(outcomes_.WaitFor(last));
  const std::vector<int> written = device_.Written();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 99);
  EXPECT_LE(written.size(), 2u);  // the one under way when the burst began, then the latest
  EXPECT_EQ(worker_.Writes(), written.size());
  EXPECT_EQ(outcomes_.All().back().result, 1);
}

TEST_F(WriteWorkerTest, AHungDeviceNeverHoldsTheSubmitter) {
  device_.Hold();
  worker_.Submit(1);
  ASSERT_TRUE(device_.WaitStarted(1));
  const auto start = Clock::now();
  uint64_t last = 0;
  for (int i = 2; i <= 50; ++i) last = worker_.Submit(i);
  EXPECT_LT(Clock::now() - start, 500ms);
  device_.Release();
  ASSERT_TRUE(outcomes_.WaitFor(last));
  EXPECT_EQ(device_.Written(), (std::vector<int>{1, 50}));
}

TEST_F(WriteWorkerTest, StopDuringAWriteEndsItThroughTheAbortHook) {
  device_.Hold();
  worker_.Submit(7);
  ASSERT_TRUE(device_.WaitStarted(1));
  const auto start = Clock::now();
  EXPECT_TRUE(worker_.Stop(2s, [this] { device_.Abort(); }));
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(worker_.Submit(8), 0u);  // nothing starts after a stop
  EXPECT_TRUE(device_.Written().empty());
}

TEST_F(WriteWorkerTest, StopWithoutAbortReturnsAfterItsBound) {
  device_.Hold();
  worker_.Submit(7);
  ASSERT_TRUE(device_.WaitStarted(1));
  const auto start = Clock::now();
  EXPECT_FALSE(worker_.Stop(50ms));
  EXPECT_LT(Clock::now() - start, 1s);
  device_.Release();  // the write ends; the destructor then joins the thread
  EXPECT_TRUE(worker_.Stop(5s));
  EXPECT_EQ(device_.Written(), std::vector<int>{7});
}

TEST_F(WriteWorkerTest, AStoppedIdleWorkerStopsAtOnce) {
  EXPECT_TRUE(worker_.Stop(0ms));
  EXPECT_EQ(worker_.Submit(1), 0u);
}

// The mouse editor's writes through the page's queued writer: the calls
// return at once and the mouse ends with the latest state.
TEST(QueuedMouseWriter, DpiDragEndsInTheLastValue) {
  HeldDevice device;
  Outcomes outcomes;
  QueuedMouseWriter writer([&](const MouseDeviceWrite& write) { return device.Write(write.values.settings.stages[0].dpiX); },
                           [&](const WriteOutcome& outcome) { outcomes.Add(outcome); });
  device.Hold();
  for (uint16_t index = 0; index < 100; ++index) {
    MouseDeviceWrite write;
    write.steps = {ZodezWriteStep::Settings};
    write.values.settings.stages = {DpiStage{1, 0, index, index, 0, 0, 0}};
    EXPECT_EQ(writer.Write(std::move(write)), kMouseWriteQueued);
  }
  device.Release();
  ASSERT_TRUE(outcomes.WaitFor(writer.LastRequest()));
  EXPECT_EQ(device.Written().back(), 99);
  EXPECT_LE(writer.Writes(), 2u);
}

TEST(PointerApplyWorker, AppliesTheLatestValueOfEachField) {
  FakeSystemPointerSettings desktop;
  Outcomes outcomes;
  uint64_t applies = 0;
  {
    PointerApplyWorker worker(desktop, [&](const WriteOutcome& outcome) { outcomes.Add(outcome); });
    PointerValues precision;
    precision.precision = false;
    worker.ApplyPointer(precision);
    for (int speed = 1; speed <= 20; ++speed) {
      PointerValues values;
      values.speed = speed;
      worker.ApplyPointer(values);
    }
    ASSERT_TRUE(outcomes.WaitFor(21));
    applies = worker.Applies();
  }  // the worker's thread has ended: the fake is ours again
  EXPECT_EQ(desktop.Read().speed, 20);
  EXPECT_EQ(desktop.Read().precision, false);
  EXPECT_EQ(static_cast<uint64_t>(desktop.Applies()), applies);
}

}  // namespace
}  // namespace zodez
