// The pad's and headset's light record calls off the UI thread: what is
// asked reaches the device and comes back in the report, and a device that
// stops answering holds neither the caller nor the page's end. Run under
// ThreadSanitizer too.
#include "editors/hub_record_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "emulated_hub.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Keeps only the latest report; WaitFor returns it once its request is at least the one asked for,
// or empty after the bound.
class Reports {
 public:
  void Add(const HubRecordDone& done) {
    {
      std::lock_guard lock(mutex_);
      last_ = done;
    }
    // Notified after the lock is released; the waiter's predicate reads last_ under the lock.
    changed_.notify_all();
  }
  std::optional<HubRecordDone> WaitFor(uint64_t request, std::chrono::milliseconds bound = 5s) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, bound, [&] { return last_ && last_->request >= request; })) return std::nullopt;
    return last_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<HubRecordDone> last_;
};

// A record built from mode 4, brightness 2, speed 1 and the given red, every other light field
// zero.
HubLightRecord BlinkRecord(uint8_t red) {
  HubLightRecord record;
  LightSettings light{};
  light.mode = 4;
  light.brightness = 2;
  light.speed = 1;
  light.red = red;
  record.TakeLightSettings(light);
  return record;
}

TEST(HubRecordWorker, AWriteReachesThePadAndAReadBringsItBack) {
  test::EmulatedHub hub("pad");
  ASSERT_TRUE(hub.Ready());
  Reports reports;
  HubRecordWorker worker(hub.Channel(), [&](const HubRecordDone& done) { reports.Add(done); });
  worker.Write(BlinkRecord(90), 0);
  // Read is asked right after the write, and its id is waited for, so the report carries the
  // record read back after the write.
  const std::optional<HubRecordDone> done = reports.WaitFor(worker.Read());
  ASSERT_TRUE(done);
  EXPECT_FALSE(worker.Pending());
  ASSERT_TRUE(done->readAsked);
  ASSERT_TRUE(done->read);
  EXPECT_EQ(done->read->mode(), 4);
  // The red value is checked in the pad's own settings memory at the record's red offset.
  EXPECT_EQ(hub.Device().ReadArea(DeviceArea::Settings, HubLightRecord::kRedAt, 1), std::vector<uint8_t>{90});
}

TEST(HubRecordWorker, ASilentPadHoldsNeitherTheCallerNorTheEnd) {
  test::EmulatedHub hub("pad");
  ASSERT_TRUE(hub.Ready());
  // A fault that leaves the pad giving no answer.
  hub.Device().InjectFault({.kind = FaultKind::NoAnswer, .times = 0});
  Reports reports;
  const Clock::time_point start = Clock::now();
  {
    HubRecordWorker worker(hub.Channel(), [&](const HubRecordDone& done) { reports.Add(done); });
    // Twenty writes and a read are queued; none of these calls may block on the silent pad.
    for (uint8_t red = 0; red < 20; ++red) worker.Write(BlinkRecord(red), 0);
    worker.Read();
    EXPECT_LT(Clock::now() - start, 200ms) << "the caller waited for the pad";
    EXPECT_TRUE(worker.Pending());
  }
  // The end must come back within its bound, by closing the channel to stop the pending call.
  EXPECT_LT(Clock::now() - start, 4s) << "the end waited past its bound";
  EXPECT_FALSE(hub.Channel().IsOpen()) << "the end closes the channel to stop the call";
}

}  // namespace
}  // namespace zodez
