// The light stream's thread: what it sends for a held frame and for a flood
// of frames, how it ends when the device goes and how fast it stops, on a
// fake sink and on the emulated headset.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "emulated_hub.h"
#include "lighting/channel_report_sink.h"
#include "lighting/hub_light_frame.h"
#include "lighting/light_stream.h"

namespace zodez::lighting {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records each report under a mutex, because the worker thread sends while the test thread reads
// the count and the last report. FailAfter(n) lets n reports through and fails every later send,
// and -1 never fails. Delay makes each send slow.
class RecordingSink : public ILightReportSink {
 public:
  bool SendReport(std::span<const uint8_t> report, std::chrono::milliseconds timeout) override {
    // The sleep is capped at the caller's timeout and happens outside the lock. A slow send
    // therefore never takes longer than the worker allows, and it does not block the test's reads.
    if (delay_ > 0ms) std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(delay_, timeout));
    std::lock_guard lock(mutex_);
    // Only successful sends are stored, so the count doubles as the number of reports already let
    // through. For example, FailAfter(30) accepts reports 1 to 30 and fails the 31st.
    if (failAfter_ >= 0 && static_cast<int>(reports_.size()) >= failAfter_) {
      ++failures_;
      return false;
    }
    reports_.emplace_back(report.begin(), report.end());
    return true;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return reports_.size();
  }
  std::vector<uint8_t> Last() {
    std::lock_guard lock(mutex_);
    return reports_.empty() ? std::vector<uint8_t>{} : reports_.back();
  }
  int Failures() {
    std::lock_guard lock(mutex_);
    return failures_;
  }
  void FailAfter(int reports) { failAfter_ = reports; }
  void Delay(std::chrono::milliseconds d) { delay_ = d; }

 private:
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> reports_;
  int failAfter_ = -1;
  int failures_ = 0;
  std::chrono::milliseconds delay_{0};
};

// Every hub light gets the same grey at full strength. Equal values therefore build identical
// frames and different values build different ones. The frame carries the whole hub report
// sequence.
LightFrame FrameOf(uint8_t value) {
  std::array<LightEntry, kHubLightCount> entries{};
  entries.fill({value, value, value, 255});
  return {HubFrameReports(BuildHubLightFrame(entries))};
}

// Submits frames every 5 ms, as a 5 ms UI timer would, for `duration`.
void Feed(LightStreamWorker& worker, std::chrono::milliseconds duration, bool changing) {
  const auto end = Clock::now() + duration;
  // The value is a uint8_t, so after 255 it wraps to 0 and keeps producing a different frame each
  // time.
  uint8_t value = 1;
  while (Clock::now() < end) {
    worker.Submit(FrameOf(value));
    if (changing) ++value;
    std::this_thread::sleep_for(5ms);
  }
}

// About 420 identical submissions in 2.1 s should give the first frame plus roughly one keep-alive
// a second.
TEST(LightStream, AHeldFrameIsSentOnceAndKeptAliveAboutOnceASecond) {
  RecordingSink sink;
  LightStreamWorker worker(sink);
  ASSERT_TRUE(worker.Start());
  Feed(worker, 2100ms, false);
  worker.Stop();
  // The first frame and two keep-alives: a few dozen reports, not thousands.
  EXPECT_GE(worker.FramesSent(), 2u);
  EXPECT_LE(worker.FramesSent(), 4u);
  // Each frame goes out as kHubReportCount reports, so the sink holds exactly that many per frame
  // sent.
  EXPECT_EQ(sink.Count(), worker.FramesSent() * kHubReportCount);
  EXPECT_EQ(worker.End(), StreamEnd::Stopped);
}

// About 200 changing frames in one second: the worker is expected to drop most of them and keep to
// its pace.
TEST(LightStream, ChangingFramesAreSentAtMostSixtyASecondAndTheLastOneArrives) {
  RecordingSink sink;
  LightStreamWorker worker(sink);
  ASSERT_TRUE(worker.Start());
  Feed(worker, 1000ms, true);
  const LightFrame last = FrameOf(42);
  worker.Submit(last);
  std::this_thread::sleep_for(100ms);
  worker.Stop();
  EXPECT_LE(worker.FramesSent(), 64u);  // 60 a second, and the last one
  EXPECT_GE(worker.FramesSent(), 20u);
  // The frame submitted after the flood must still be delivered, so the sink's last report is that
  // frame's last report.
  EXPECT_EQ(sink.Last(), last.reports.back());
}

TEST(LightStream, AFrameHandedOverBeforeTheStartIsSent) {
  RecordingSink sink;
  LightStreamWorker worker(sink);
  // A frame submitted before Start is kept and sent once the thread runs.
  worker.Submit(FrameOf(7));
  ASSERT_TRUE(worker.Start());
  const auto until = Clock::now() + 2s;
  while (Clock::now() < until && worker.FramesSent() == 0) std::this_thread::sleep_for(5ms);
  worker.Stop();
  EXPECT_EQ(worker.FramesSent(), 1u);
}

TEST(LightStream, NothingIsSentBeforeTheFirstFrame) {
  RecordingSink sink;
  LightStreamWorker worker(sink);
  ASSERT_TRUE(worker.Start());
  // 1200 ms is longer than one keep-alive interval, so a keep-alive with no frame would show up
  // here.
  std::this_thread::sleep_for(1200ms);
  worker.Stop();
  EXPECT_EQ(sink.Count(), 0u);
}

TEST(LightStream, AFailedWriteEndsTheStreamAndTellsTheOwnerOnce) {
  RecordingSink sink;
  // 30 reports succeed and the 31st fails, which ends the stream partway through the flood.
  sink.FailAfter(30);
  std::mutex mutex;
  std::condition_variable told;
  int ends = 0;
  // The end callback runs on the worker thread, so the counter is guarded and signalled through a
  // condition variable.
  LightStreamWorker worker(sink, {}, [&](StreamEnd end) {
    EXPECT_EQ(end, StreamEnd::DeviceGone);
    std::lock_guard lock(mutex);
    ++ends;
    told.notify_all();
  });
  ASSERT_TRUE(worker.Start());
  Feed(worker, 300ms, true);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(told.wait_for(lock, 2s, [&] { return ends > 0; }));
  }
  // Frames submitted after the end must not be written again, which keeps the failure count at 1.
  Feed(worker, 100ms, true);  // frames after the end go nowhere
  worker.Stop();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(sink.Failures(), 1);
  EXPECT_EQ(worker.End(), StreamEnd::DeviceGone);
}

// Start() after the stream ended on a failed write runs it again instead of
// reporting the ended thread as started.
TEST(LightStream, StartAfterAFailedWriteStreamsAgain) {
  RecordingSink sink;
  // The very first write fails, so the stream ends before any frame is counted.
  sink.FailAfter(0);
  LightStreamWorker worker(sink);
  worker.Submit(FrameOf(3));
  ASSERT_TRUE(worker.Start());
  const auto gone = Clock::now() + 2s;
  while (Clock::now() < gone && worker.End() != StreamEnd::DeviceGone) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(worker.End(), StreamEnd::DeviceGone);
  // Writes succeed again before the restart. The second Start must spawn a new thread rather than
  // report the ended one as running.
  sink.FailAfter(-1);
  worker.Submit(FrameOf(4));
  ASSERT_TRUE(worker.Start());
  EXPECT_TRUE(worker.Running());
  const auto until = Clock::now() + 2s;
  while (Clock::now() < until && worker.FramesSent() == 0) std::this_thread::sleep_for(5ms);
  worker.Stop();
  EXPECT_EQ(worker.FramesSent(), 1u);
  EXPECT_EQ(sink.Last(), FrameOf(4).reports.back());
}

TEST(LightStream, StopReturnsWithinOneWriteTimeoutEvenWhenWritesAreSlow) {
  RecordingSink sink;
  sink.Delay(100ms);
  // The write timeout equals the sink's delay, so every report takes the full 100 ms.
  LightStreamWorker worker(sink, {.writeTimeout = 100ms});
  ASSERT_TRUE(worker.Start());
  worker.Submit(FrameOf(1));
  // At 150 ms the first report has been recorded and the second is still sleeping.
  std::this_thread::sleep_for(150ms);  // in the middle of the frame's reports
  const auto before = Clock::now();
  worker.Stop();
  EXPECT_LT(Clock::now() - before, 400ms);
  // Stop abandons the rest of the frame rather than finishing all kHubReportCount reports.
  EXPECT_LT(sink.Count(), kHubReportCount);
}

TEST(LightStream, EmulatedHeadsetTakesTheFrameAndAnUnplugEndsTheStream) {
  test::EmulatedHub hub("headset");
  ASSERT_TRUE(hub.Ready());
  ChannelReportSink sink(hub.Channel());
  std::atomic<int> ends{0};
  LightStreamWorker worker(sink, {}, [&](StreamEnd) { ++ends; });
  ASSERT_TRUE(worker.Start());
  worker.Submit(FrameOf(255));
  const auto until = Clock::now() + 2s;
  while (Clock::now() < until && worker.FramesSent() == 0) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(50ms);  // the bus thread hands the reports to the device
  // The emulated headset's light memory is expected to hold 78 bytes, each at the value the test
  // expects for a full-strength grey of 255.
  const std::vector<uint8_t> memory = hub.Device().ReadArea(DeviceArea::LightMemory);
  ASSERT_EQ(memory.size(), 78u);
  for (uint8_t v : memory) EXPECT_EQ(v, 247);

  // Unplugged while frames keep coming: the stream ends by itself, promptly.
  std::thread feeder([&] { Feed(worker, 600ms, true); });
  std::this_thread::sleep_for(100ms);
  // Unplugging while the feeder keeps submitting: the worker must notice through its own failed
  // write.
  ASSERT_TRUE(hub.Bus().Unplug(hub.DevicePtr()));
  const auto unplugged = Clock::now();
  while (Clock::now() - unplugged < 2s && worker.End() == StreamEnd::Running) std::this_thread::sleep_for(5ms);
  feeder.join();
  EXPECT_EQ(worker.End(), StreamEnd::DeviceGone);
  // The callback fires once even though frames keep arriving after the end.
  EXPECT_EQ(ends.load(), 1);
  const auto before = Clock::now();
  worker.Stop();
  // The thread has already exited, so Stop only joins it and returns quickly.
  EXPECT_LT(Clock::now() - before, 200ms);
}

}  // namespace
}  // namespace zodez::lighting
