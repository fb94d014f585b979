// The headset audio worker's keep-after-exit setting and its reading again
// of what is served when the sound server changes: against a card whose
// answers the test sets, the worker on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "editors/headset_audio_worker.h"

namespace zodez {
namespace {

using namespace audio_feature;
// The four level and mute features; a SettableCard starts with these and no equaliser.
constexpr uint32_t kLevels = kMicLevel | kMicMute | kMonitorLevel | kMonitorMute;

// A card whose features, reason and keep answers are the test's.
class SettableCard : public AudioControl {
 public:
  // Atomics because the worker's thread reads these while the test thread sets them.
  std::atomic<uint32_t> features{kLevels};
  std::atomic<AudioResult> keepResult{AudioResult::Ok};
  std::atomic<AudioResult> connectResult{AudioResult::Ok};
  std::atomic<bool> keeps{false};
  std::atomic<int> keepCalls{0};

  AudioResult Start() override { return AudioResult::Ok; }
  // Answers with connectResult whatever the id, so a test can act out a missing card.
  AudioResult Connect(const AudioDeviceId&) override { return connectResult; }
  void Stop() override {}
  uint32_t GetSupportFeature() override { return features; }
  // Gives the equaliser's reason even while the equaliser is in the mask; the listener test
  // expects no reason in the report once it is served.
  std::string FeatureUnavailableReason(uint32_t feature) override {
    return feature == kEqualizer ? "no sound server" : "";
  }
  // Every getter is Unsupported and every setter Ok, so the keep state is the only thing read
  // back.
  AudioResult GetMicLevel(int&) override { return AudioResult::Unsupported; }
  AudioResult SetMicLevel(int) override { return AudioResult::Ok; }
  AudioResult GetMicMute(bool&) override { return AudioResult::Unsupported; }
  AudioResult SetMicMute(bool) override { return AudioResult::Ok; }
  AudioResult GetMonitorLevel(int&) override { return AudioResult::Unsupported; }
  AudioResult SetMonitorLevel(int) override { return AudioResult::Ok; }
  AudioResult GetMonitorMute(bool&) override { return AudioResult::Unsupported; }
  AudioResult SetMonitorMute(bool) override { return AudioResult::Ok; }
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult SetEqualizer(bool, const AudioEqCurve&) override { return AudioResult::Ok; }
  AudioResult GetVoiceChanger(bool&, int&) override { return AudioResult::Unsupported; }
  AudioResult SetVoiceChanger(bool, int) override { return AudioResult::Ok; }
  // Counts every call, but changes the kept state only on Ok, so a refused or unserved keep leaves
  // it as it was.
  AudioResult SetKeepEffectsAfterExit(bool keep) override {
    ++keepCalls;
    if (keepResult == AudioResult::Ok) keeps = keep;
    return keepResult;
  }
  bool KeepsEffectsAfterExit() override { return keeps; }
};

// The worker's reports, waited for one by one.
class Reports {
 public:
  // The callback captures this, so a Reports object is declared before its worker and outlives it;
  // the report is stored and waiters are woken under the lock.
  HeadsetAudioWorker::Report Sink() {
    return [this](const HeadsetAudioDone& done) {
      const std::lock_guard lock(mutex_);
      done_.push_back(done);
      changed_.notify_all();
    };
  }
  // The report of request ID (or a later one that carried it).
  std::optional<HeadsetAudioDone> For(uint64_t id) {
    std::unique_lock lock(mutex_);
    std::optional<HeadsetAudioDone> found;
    changed_.wait_for(lock, std::chrono::seconds(5), [&] {
      for (const HeadsetAudioDone& done : done_)
        if (done.request >= id) found = done;
      return found.has_value();
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<HeadsetAudioDone> done_;
};

// Only the connect target; SettableCard ignores the id it is given.
constexpr AudioDeviceId kHeadset{0x0D8C, 0x01DA};

HeadsetAudioRequest ConnectRequest() {
  HeadsetAudioRequest request;
  request.connect = kHeadset;
  return request;
}

HeadsetAudioRequest KeepRequest(bool keep) {
  HeadsetAudioRequest request;
  request.keepEffects = keep;
  return request;
}

// The connect report carries the features, the kept state the card holds (true), and the reason at
// index 4, the equaliser's.
TEST(HeadsetAudioWorker, ConnectReadsWhetherTheEffectsAreKept) {
  SettableCard card;
  card.keeps = true;
  Reports reports;
  HeadsetAudioWorker worker(card, reports.Sink());
  const auto done = reports.For(worker.Submit(ConnectRequest()));
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->featuresRead);
  ASSERT_TRUE(done->keepsEffects);
  EXPECT_TRUE(*done->keepsEffects);
  EXPECT_EQ(done->reasons[4], "no sound server") << "the equaliser's reason";
}

TEST(HeadsetAudioWorker, KeepReachesTheCardAndReportsItsState) {
  struct Case {
    const char* name;
    bool connected;
    AudioResult cardAnswer;
    AudioResult reported;
    bool keptAfter;
  };
  // Each case gives whether the card connects, its answer to the keep, the result expected in the
  // report and the kept state read afterwards.
  for (const Case& c : {Case{"taken", true, AudioResult::Ok, AudioResult::Ok, true},
                        Case{"refused", true, AudioResult::Failed, AudioResult::Failed, false},
                        Case{"not served", true, AudioResult::Unsupported, AudioResult::Unsupported, false},
                        Case{"no card", false, AudioResult::Ok, AudioResult::NoDevice, false}}) {
    SCOPED_TRACE(c.name);
    SettableCard card;
    card.keepResult = c.cardAnswer;
    // A NoDevice connect leaves the worker without a bound card.
    card.connectResult = c.connected ? AudioResult::Ok : AudioResult::NoDevice;
    Reports reports;
    HeadsetAudioWorker worker(card, reports.Sink());
    ASSERT_TRUE(reports.For(worker.Submit(ConnectRequest())));
    // A keep request with tellUser also set.
    HeadsetAudioRequest keep = KeepRequest(true);
    keep.tellUser = true;
    const auto done = reports.For(worker.Submit(keep));
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->keepEffects);
    EXPECT_EQ(*done->keepEffects, c.reported);
    // FirstFailure equals the keep result in every case, Ok included.
    EXPECT_EQ(done->FirstFailure(), c.reported);
    // Without a bound card the keep never reaches the card, yet it is still reported, as NoDevice.
    EXPECT_EQ(card.keepCalls.load(), c.connected ? 1 : 0);
    EXPECT_EQ(done->keepsEffects.value_or(false), c.keptAfter);
    EXPECT_EQ(done->keepsEffects.has_value(), c.connected) << "read back only from a bound card";
  }
}

// A later request's keep replaces an earlier one only when it has one, and readFeatures once set
// stays set.
TEST(HeadsetAudioWorker, RequestsMergeTheKeepAndTheFeatureReading) {
  HeadsetAudioRequest earlier = KeepRequest(true);
  HeadsetAudioRequest later;
  later.readFeatures = true;
  HeadsetAudioRequest merged = MergeAudioRequests(earlier, later);
  EXPECT_EQ(merged.keepEffects, std::optional<bool>(true)) << "kept when the later one has none";
  EXPECT_TRUE(merged.readFeatures);
  merged = MergeAudioRequests(merged, KeepRequest(false));
  EXPECT_EQ(merged.keepEffects, std::optional<bool>(false)) << "the newer setting wins";
  EXPECT_TRUE(merged.readFeatures) << "not forgotten by a later request";
  // A request holding only readFeatures, or only a keep of false, still counts as not empty.
  EXPECT_FALSE(later.Empty());
  EXPECT_FALSE(KeepRequest(false).Empty());
}

// The sound server coming back: the listener (on the server's thread) has
// the worker read the features, reasons and keep state again.
TEST(HeadsetAudioWorker, TheListenerReadsWhatIsServedAgain) {
  SettableCard card;
  Reports reports;
  HeadsetAudioWorker worker(card, reports.Sink());
  // The listener is taken before the connect; it is a plain function that can run on any thread.
  const std::function<void()> listener = worker.FeaturesChangedListener();
  ASSERT_TRUE(reports.For(worker.Submit(ConnectRequest())));

  // Changed after the connect, so the report can only hold these values if they are read again.
  card.features = kLevels | kEqualizer;
  card.keeps = true;
  // The listener runs on its own thread, as the sound server would, and is joined before the wait.
  std::thread server(listener);
  server.join();
  // LastRequest gives the id of the request the listener submitted.
  const auto done = reports.For(worker.LastRequest());
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->featuresRead);
  EXPECT_FALSE(done->connect) << "the card is not looked up again";
  EXPECT_EQ(done->features, kLevels | kEqualizer);
  EXPECT_TRUE(done->reasons[4].empty()) << "served: no reason";
  EXPECT_EQ(done->keepsEffects, std::optional<bool>(true));
}

// A listener called after its worker ended does nothing (reaching the
// ended worker would be a use after free, caught by the sanitizers).
TEST(HeadsetAudioWorker, AListenerOutlivingItsWorkerDoesNothing) {
  SettableCard card;
  std::function<void()> listener;
  {
    Reports reports;
    HeadsetAudioWorker worker(card, reports.Sink());
    listener = worker.FeaturesChangedListener();
    ASSERT_TRUE(reports.For(worker.Submit(ConnectRequest())));
  }
  // Passes if the late call returns without touching the ended worker.
  std::thread server(listener);
  server.join();
}

}  // namespace
}  // namespace zodez
