// The headset's light stream: the effect thread and the stream together,
// as the headset page runs them. A held static colour costs a frame and
// its keep-alives; an effect streams at most 60 frames a second; each
// stream keeps its own per-light state; a stream that lost the hub starts
// over; the emulated headset's lights hold what was streamed.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "emulated_hub.h"
#include "emulator/device_model.h"
#include "lighting/channel_report_sink.h"
#include "lighting/hub_light_stream.h"

namespace zodez::lighting {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class CountingSink : public ILightReportSink {
 public:
  bool SendReport(std::span<const uint8_t> report, std::chrono::milliseconds) override {
    std::lock_guard lock(mutex_);
    if (failAfter_ >= 0 && static_cast<int>(reports_.size()) >= failAfter_) return false;
    reports_.emplace_back(report.begin(), report.end());
    return true;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return reports_.size();
  }
  // The last full frame sent.
  std::vector<std::vector<uint8_t>> LastFrame() {
    std::lock_guard lock(mutex_);
    if (reports_.size() < kHubReportCount) return {};
    return {reports_.end() - kHubReportCount, reports_.end()};
  }
  void FailAfter(int reports) {
    std::lock_guard lock(mutex_);
    failAfter_ = reports;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> reports_;
  int failAfter_ = -1;
};

LightSettings Settings(uint8_t mode, uint8_t r, uint8_t g, uint8_t b) {
  LightSettings s;
  s.mode = mode;
  s.brightness = kMaxLevel;
  s.speed = 2;
  s.red = r;
  s.green = g;
  s.blue = b;
  return s;
}

constexpr uint8_t kWave = 0, kStatic = 3;

// The value of light i's colour c (0 red, 1 green, 2 blue) in a frame.
uint8_t ValueIn(const std::vector<std::vector<uint8_t>>& frame, int colour, std::size_t light) {
  const std::size_t low = light < hub_report::kLowHalf;
  const std::size_t report = static_cast<std::size_t>(colour) * 4 + (low ? 0 : 1);  // target A
  return frame[report][hub_report::kValuesAt + (low ? light : light - hub_report::kLowHalf)];
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(HubLightStream, AStaticColourHeldTwoSecondsSendsAFewReportsNotThousands) {
  CountingSink sink;
  HubLightStream lights(sink);
  lights.Apply(Settings(kStatic, 200, 100, 50), {}, {});
  ASSERT_TRUE(lights.Start());
  std::this_thread::sleep_for(2100ms);
  const uint64_t steps = lights.EffectSteps();
  lights.Stop();
  // One frame and a keep-alive a second; the effect was computed once.
  EXPECT_GE(sink.Count(), 2 * kHubReportCount);
  EXPECT_LE(sink.Count(), 4 * kHubReportCount);
  EXPECT_EQ(steps, 1u);
  const auto frame = sink.LastFrame();
  ASSERT_EQ(frame.size(), kHubReportCount);
  const uint8_t level = BrightnessOf(kMaxLevel);
  for (std::size_t i = 0; i < kHubLightCount; ++i) {
    EXPECT_EQ(ValueIn(frame, 0, i), HubLightValue(200, level)) << i;
    EXPECT_EQ(ValueIn(frame, 2, i), HubLightValue(50, level)) << i;
  }
}

TEST(HubLightStream, AnEffectStreamsAtMostSixtyFramesASecondAndNothingBeforeItsSettings) {
  CountingSink sink;
  HubLightStream lights(sink);
  ASSERT_TRUE(lights.Start());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sink.Count(), 0u);  // nothing to show yet
  lights.Apply(Settings(kWave, 0, 255, 0), {}, {});
  std::this_thread::sleep_for(1000ms);
  lights.Stop();
  const uint64_t frames = lights.FramesSent();
  EXPECT_GE(frames, 10u);
  EXPECT_LE(frames, 62u);
}

// Each stream owns its per-light list state: a light list element on one
// never shows on the other, and a second stream does not speed the first.
TEST(HubLightStream, PerLightListStateBelongsToEachStream) {
  CountingSink first, second;
  HubLightStream a(first), b(second);
  LightListEntry red;
  red.present = 1;
  red.mode = 1;  // static
  red.brightness = kMaxLevel;
  red.red = 255;
  std::vector<LightListEntry> list(3);
  list[2] = red;
  a.Apply(Settings(kStatic, 0, 0, 255), {}, list);
  b.Apply(Settings(kStatic, 0, 0, 255), {}, {});
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  ASSERT_TRUE(WaitUntil([&] { return a.FramesSent() > 0 && b.FramesSent() > 0; }, 2s));
  a.Stop();
  b.Stop();
  const uint8_t level = BrightnessOf(kMaxLevel);
  EXPECT_EQ(ValueIn(first.LastFrame(), 0, 2), HubLightValue(255, level));
  EXPECT_EQ(ValueIn(first.LastFrame(), 2, 2), 0);
  EXPECT_EQ(ValueIn(first.LastFrame(), 2, 3), HubLightValue(255, level));
  EXPECT_EQ(ValueIn(second.LastFrame(), 0, 2), 0);
  EXPECT_EQ(ValueIn(second.LastFrame(), 2, 2), HubLightValue(255, level));
}

TEST(HubLightStream, AStreamThatLostTheHubStartsOver) {
  CountingSink sink;
  sink.FailAfter(3);
  HubLightStream lights(sink);
  lights.Apply(Settings(kStatic, 1, 2, 3), {}, {});
  ASSERT_TRUE(lights.Start());
  ASSERT_TRUE(WaitUntil([&] { return lights.End() == StreamEnd::DeviceGone; }, 2s));
  EXPECT_FALSE(lights.Running());
  sink.FailAfter(-1);
  ASSERT_TRUE(lights.Start());
  ASSERT_TRUE(WaitUntil([&] { return lights.FramesSent() > 0; }, 2s));
  EXPECT_TRUE(lights.Running());
  lights.Stop();
}

TEST(HubLightStream, TheEmulatedHeadsetsLightsHoldTheStreamedColours) {
  test::EmulatedHub hub("headset");
  ASSERT_TRUE(hub.Ready());
  ChannelReportSink sink(hub.Channel());
  HubLightStream lights(sink);
  lights.Apply(Settings(kStatic, 255, 128, 0), {}, {});
  ASSERT_TRUE(lights.Start());
  const uint8_t level = BrightnessOf(kMaxLevel);
  const auto holds = [&] {
    const std::vector<uint8_t> memory = hub.Device().ReadArea(DeviceArea::LightMemory);
    for (uint8_t target : {hub_report::kTargetA, hub_report::kTargetB})
      for (std::size_t i = 0; i < kHubLightCount; ++i)
        if (memory.at(static_cast<std::size_t>(emulated::HubLightMemoryOffset(target, 0, i))) !=
                HubLightValue(255, level) ||
            memory.at(static_cast<std::size_t>(emulated::HubLightMemoryOffset(target, 1, i))) !=
                HubLightValue(128, level))
          return false;
    return true;
  };
  EXPECT_TRUE(WaitUntil(holds, 2s));
  lights.Stop();
}

}  // namespace
}  // namespace zodez::lighting
