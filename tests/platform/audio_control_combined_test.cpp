// The combined audio control: levels reach the mixer, the effects go where
// they are served (the sound server first, then the mixer), the features and
// their reasons are the union of both, and the sound server's start and
// connect failures do not stop the mixer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio_effects.h"

namespace zodez {
namespace {

using namespace audio_feature;
// The four level and mute bits that the mixer serves. Most cases give the mixer exactly these, so
// the levels stay served while the routing of the two effects varies.
constexpr uint32_t kLevels = kMicLevel | kMicMute | kMonitorLevel | kMonitorMute;

// Every call is written down as "who:what"; results and features are set
// by the test.
struct CallLog {
  std::vector<std::string> calls;
  bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// Every method logs "mixer:<what>". `Start` and `Connect` return whatever result the test sets;
// every other method returns Ok. The features are fixed when the fake is built, and any feature
// gets the same unavailable reason.
class FakeMixer : public AudioControl {
 public:
  FakeMixer(CallLog& log, uint32_t features) : log_(log), features_(features) {}
  AudioResult startResult = AudioResult::Ok, connectResult = AudioResult::Ok;
  std::string reason = "mixer reason";

  AudioResult Start() override { return Call("start", startResult); }
  AudioResult Connect(const AudioDeviceId&) override { return Call("connect", connectResult); }
  void Stop() override { Call("stop", AudioResult::Ok); }
  void Abort() override { Call("abort", AudioResult::Ok); }
  uint32_t GetSupportFeature() override { return features_; }
  std::string FeatureUnavailableReason(uint32_t) override { return reason; }
  // The mic level reads back 41 and the monitor level 42, so a test can tell which getter filled a
  // shared variable.
  AudioResult GetMicLevel(int& level) override { return Get(level, 41, "get mic level"); }
  AudioResult SetMicLevel(int) override { return Call("set mic level", AudioResult::Ok); }
  AudioResult GetMicMute(bool& muted) override { return Get(muted, true, "get mic mute"); }
  AudioResult SetMicMute(bool) override { return Call("set mic mute", AudioResult::Ok); }
  AudioResult GetMonitorLevel(int& level) override { return Get(level, 42, "get monitor level"); }
  AudioResult SetMonitorLevel(int) override { return Call("set monitor level", AudioResult::Ok); }
  AudioResult GetMonitorMute(bool& muted) override { return Get(muted, true, "get monitor mute"); }
  AudioResult SetMonitorMute(bool) override { return Call("set monitor mute", AudioResult::Ok); }
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return Call("get eq", AudioResult::Ok); }
  AudioResult SetEqualizer(bool, const AudioEqCurve&) override { return Call("set eq", AudioResult::Ok); }
  AudioResult GetVoiceChanger(bool&, int&) override { return Call("get voice", AudioResult::Ok); }
  AudioResult SetVoiceChanger(bool, int) override { return Call("set voice", AudioResult::Ok); }
  AudioResult SetKeepEffectsAfterExit(bool) override { return Call("keep", AudioResult::Ok); }

 private:
  AudioResult Call(const std::string& what, AudioResult result) {
    log_.calls.push_back("mixer:" + what);
    return result;
  }
  // Writes the canned value into the out-parameter before logging the call, and always reports Ok.
  template <typename T>
  AudioResult Get(T& out, T value, const std::string& what) {
    out = value;
    return Call(what, AudioResult::Ok);
  }
  CallLog& log_;
  uint32_t features_;
};

// `features` is public so a test can change what the server serves after construction. `listener`
// keeps whatever callback the combined control registers so the test can fire it by hand. The
// reason text depends on the feature: one for the equaliser and one for everything else. This lets
// the reasons test see which feature was asked about.
class FakeEffects : public AudioEffects {
 public:
  FakeEffects(CallLog& log, uint32_t served) : features(served), log_(log) {}
  uint32_t features;
  AudioResult startResult = AudioResult::Ok, connectResult = AudioResult::Ok;
  bool keeps = false;
  std::function<void()> listener;

  AudioResult Start() override { return Call("start", startResult); }
  AudioResult Connect(const AudioDeviceId&) override { return Call("connect", connectResult); }
  void Stop() override { Call("stop", AudioResult::Ok); }
  void Abort() override { Call("abort", AudioResult::Ok); }
  uint32_t GetSupportFeature() override { return features; }
  std::string FeatureUnavailableReason(uint32_t feature) override {
    return feature == kEqualizer ? "no PipeWire server" : "no pitch plugin";
  }
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return Call("get eq", AudioResult::Ok); }
  AudioResult SetEqualizer(bool, const AudioEqCurve&) override { return Call("set eq", AudioResult::Ok); }
  AudioResult GetVoiceChanger(bool&, int&) override { return Call("get voice", AudioResult::Ok); }
  AudioResult SetVoiceChanger(bool, int) override { return Call("set voice", AudioResult::Ok); }
  // Stores the flag so `KeepsEffectsAfterExit` reports the last value set. It starts false.
  AudioResult SetKeepEffectsAfterExit(bool keep) override {
    keeps = keep;
    return Call("keep", AudioResult::Ok);
  }
  bool KeepsEffectsAfterExit() override { return keeps; }
  void SetFeaturesChangedListener(std::function<void()> l) override { listener = std::move(l); }

 private:
  AudioResult Call(const std::string& what, AudioResult result) {
    log_.calls.push_back("effects:" + what);
    return result;
  }
  CallLog& log_;
};

// Builds both fakes on the shared log and hands ownership to `CombineAudio`. The raw pointers let
// a test reach into the fakes afterwards; they stay valid as long as `audio` owns them.
struct Combined {
  CallLog log;
  FakeMixer* mixer = nullptr;
  FakeEffects* effects = nullptr;
  std::unique_ptr<AudioControl> audio;

  Combined(uint32_t mixerFeatures, uint32_t effectFeatures) {
    auto m = std::make_unique<FakeMixer>(log, mixerFeatures);
    auto e = std::make_unique<FakeEffects>(log, effectFeatures);
    // The pointers must be taken before the moves below, which leave `m` and `e` empty.
    mixer = m.get();
    effects = e.get();
    audio = CombineAudio(std::move(m), std::move(e));
  }
  // Clears the log first, so the returned list holds only the calls caused by this one action.
  std::vector<std::string> Calls(const std::function<void(AudioControl&)>& call) {
    log.calls.clear();
    call(*audio);
    return log.calls;
  }
};

// One routing scenario. It gives the features each side serves, the side ("effects" or "mixer")
// expected to receive the equaliser and voice calls, and the union of features the combined
// control must report.
struct EffectRoute {
  const char* name;
  uint32_t mixerFeatures;
  uint32_t effectFeatures;
  const char* eqGoesTo;     // "effects", "mixer" or "" (Unsupported)
  const char* voiceGoesTo;
  uint32_t features;
};

class CombinedEffectRoutes : public testing::TestWithParam<EffectRoute> {};

TEST_P(CombinedEffectRoutes, EachEffectGoesWhereItIsServed) {
  const EffectRoute& c = GetParam();
  Combined combined(c.mixerFeatures, c.effectFeatures);
  EXPECT_EQ(combined.audio->GetSupportFeature(), c.features);

  // An empty side means the call must return Unsupported and touch neither fake. Otherwise the
  // call must return Ok and produce exactly one log entry, "<side>:<what>".
  const auto expect = [&](const std::string& side, const std::string& what, AudioResult result,
                          const std::vector<std::string>& calls) {
    if (side.empty()) {
      EXPECT_EQ(result, AudioResult::Unsupported) << what;
      EXPECT_TRUE(calls.empty()) << what;
    } else {
      EXPECT_EQ(result, AudioResult::Ok) << what;
      EXPECT_EQ(calls, std::vector<std::string>{side + ":" + what});
    }
  };
  AudioResult result{};
  bool on = false;
  int voice = 0;
  AudioEqCurve bands{};
  expect(c.eqGoesTo, "set eq", result, combined.Calls([&](AudioControl& a) { result = a.SetEqualizer(true, bands); }));
  expect(c.eqGoesTo, "get eq", result, combined.Calls([&](AudioControl& a) { result = a.GetEqualizer(on, bands); }));
  expect(c.voiceGoesTo, "set voice", result,
         combined.Calls([&](AudioControl& a) { result = a.SetVoiceChanger(true, 2); }));
  expect(c.voiceGoesTo, "get voice", result,
         combined.Calls([&](AudioControl& a) { result = a.GetVoiceChanger(on, voice); }));
}

// Worked row "MixerWhereServerLacksIt": the mixer serves both effects but the server serves only
// the voice changer. So equaliser calls go to the mixer, voice calls go to the server, and the
// features are kLevels|kEqualizer|kVoiceChanger. The lambda names each instance after the row's
// `name`.
INSTANTIATE_TEST_SUITE_P(
    Routes, CombinedEffectRoutes,
    testing::Values(
        EffectRoute{"ServerServesBoth", kLevels, kEqualizer | kVoiceChanger, "effects", "effects",
                    kLevels | kEqualizer | kVoiceChanger},
        EffectRoute{"ServerFirstWhereBothServe", kLevels | kEqualizer | kVoiceChanger, kEqualizer | kVoiceChanger,
                    "effects", "effects", kLevels | kEqualizer | kVoiceChanger},
        EffectRoute{"MixerWhereServerLacksIt", kLevels | kEqualizer | kVoiceChanger, kVoiceChanger, "mixer",
                    "effects", kLevels | kEqualizer | kVoiceChanger},
        EffectRoute{"NeitherServes", kLevels, 0, "", "", kLevels},
        EffectRoute{"ServerOnlyEqualiser", kMicLevel, kEqualizer, "effects", "", kMicLevel | kEqualizer},
        // Level bits from the sound server are not the mixer's; they do not count.
        EffectRoute{"ServerLevelBitsIgnored", 0, kMicLevel | kVoiceChanger, "", "effects", kVoiceChanger}),
    [](const testing::TestParamInfo<EffectRoute>& p) { return std::string(p.param.name); });

// The server serves both effects here, yet each level and mute call must produce the single mixer
// entry and nothing on the effects side.
TEST(CombinedAudio, LevelsAndMutesReachOnlyTheMixer) {
  Combined combined(kLevels, kEqualizer | kVoiceChanger);
  int level = 0;
  bool muted = false;
  struct Case {
    std::function<AudioResult(AudioControl&)> call;
    const char* expected;
  };
  const std::vector<Case> cases{
      {[&](AudioControl& a) { return a.SetMicLevel(30); }, "mixer:set mic level"},
      {[&](AudioControl& a) { return a.GetMicLevel(level); }, "mixer:get mic level"},
      {[&](AudioControl& a) { return a.SetMicMute(true); }, "mixer:set mic mute"},
      {[&](AudioControl& a) { return a.GetMicMute(muted); }, "mixer:get mic mute"},
      {[&](AudioControl& a) { return a.SetMonitorLevel(30); }, "mixer:set monitor level"},
      {[&](AudioControl& a) { return a.GetMonitorLevel(level); }, "mixer:get monitor level"},
      {[&](AudioControl& a) { return a.SetMonitorMute(true); }, "mixer:set monitor mute"},
      {[&](AudioControl& a) { return a.GetMonitorMute(muted); }, "mixer:get monitor mute"},
  };
  for (const Case& c : cases) {
    AudioResult result{};
    EXPECT_EQ(combined.Calls([&](AudioControl& a) { result = c.call(a); }), std::vector<std::string>{c.expected});
    EXPECT_EQ(result, AudioResult::Ok) << c.expected;
  }
  // 42 comes from `GetMonitorLevel`, which runs after `GetMicLevel` (41) and writes the same
  // variable.
  EXPECT_EQ(level, 42);
  EXPECT_TRUE(muted);
}

// Start and Connect return the mixer's result. A server failure is swallowed ("no sound server"
// gives Ok), while a mixer NoDevice comes through even though the server is fine. In every case
// all four calls happen. `Has` is used, so their order is not checked.
TEST(CombinedAudio, LifecycleReachesBothAndOnlyTheMixerDecides) {
  struct Case {
    const char* name;
    AudioResult mixer, effects, expected;
  };
  for (const Case& c : {Case{"both ok", AudioResult::Ok, AudioResult::Ok, AudioResult::Ok},
                        Case{"no sound server", AudioResult::Ok, AudioResult::Failed, AudioResult::Ok},
                        Case{"no card", AudioResult::NoDevice, AudioResult::Ok, AudioResult::NoDevice}}) {
    Combined combined(kLevels, 0);
    // The chained assignment gives `Start` and `Connect` the same result on each side.
    combined.mixer->startResult = combined.mixer->connectResult = c.mixer;
    combined.effects->startResult = combined.effects->connectResult = c.effects;
    AudioResult started{}, connected{};
    const auto calls = combined.Calls([&](AudioControl& a) {
      started = a.Start();
      connected = a.Connect({1, 2});
    });
    EXPECT_EQ(started, c.expected) << c.name;
    EXPECT_EQ(connected, c.expected) << c.name;
    for (const char* call : {"mixer:start", "effects:start", "mixer:connect", "effects:connect"})
      EXPECT_TRUE(combined.log.Has(call)) << c.name << ": " << call;
  }
  // A fresh control for the teardown calls: each of stop and abort must reach both sides.
  Combined combined(kLevels, 0);
  for (const char* call : {"stop", "abort"}) {
    // Chooses `Stop` or `Abort` by the loop's name.
    const auto calls = combined.Calls([&](AudioControl& a) { std::string(call) == "stop" ? a.Stop() : a.Abort(); });
    EXPECT_TRUE(combined.log.Has(std::string("mixer:") + call)) << call;
    EXPECT_TRUE(combined.log.Has(std::string("effects:") + call)) << call;
  }
}

// A served feature gives an empty reason, whichever side serves it. The equaliser and voice
// changer missing everywhere take the server's reason. A missing level bit takes the mixer's
// reason, even when the server serves both effects.
TEST(CombinedAudio, ReasonsComeFromWhoeverLacksTheFeature) {
  struct Case {
    uint32_t mixer, effects, feature;
    const char* reason;
  };
  for (const Case& c : {Case{kLevels, 0, kEqualizer, "no PipeWire server"},
                        Case{kLevels, kEqualizer, kVoiceChanger, "no pitch plugin"},
                        Case{kLevels, kEqualizer, kEqualizer, ""},
                        Case{kLevels | kVoiceChanger, 0, kVoiceChanger, ""},
                        Case{kMicLevel, kEqualizer | kVoiceChanger, kMonitorLevel, "mixer reason"}}) {
    Combined combined(c.mixer, c.effects);
    EXPECT_EQ(combined.audio->FeatureUnavailableReason(c.feature), c.reason)
        << "mixer " << c.mixer << " effects " << c.effects << " feature " << c.feature;
  }
}

TEST(CombinedAudio, FeaturesFollowTheServerAsItComesAndGoes) {
  Combined combined(kLevels, 0);
  int told = 0;
  // The combined control must pass a listener down to the server side. The ASSERT stops the test
  // before calling an empty `std::function`.
  combined.audio->SetFeaturesChangedListener([&] { ++told; });
  ASSERT_TRUE(combined.effects->listener);
  // Neither side serves the equaliser yet, so this is rejected without a call.
  EXPECT_EQ(combined.audio->SetEqualizer(true, {}), AudioResult::Unsupported);

  combined.effects->features = kEqualizer;  // the server came back
  // Firing the server's callback must recompute the union, notify the outer listener once, and
  // route the equaliser to the server from now on.
  combined.effects->listener();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(combined.audio->GetSupportFeature(), kLevels | kEqualizer);
  EXPECT_EQ(combined.audio->SetEqualizer(true, {}), AudioResult::Ok);
  EXPECT_TRUE(combined.log.Has("effects:set eq"));
}

// The keep-after-exit flag is read from and set on the server only. The mixer's
// `SetKeepEffectsAfterExit` is never called, so the log holds just one entry.
TEST(CombinedAudio, KeepAfterExitBelongsToTheSoundServer) {
  Combined combined(kLevels, kEqualizer);
  EXPECT_FALSE(combined.audio->KeepsEffectsAfterExit());
  const auto calls = combined.Calls([](AudioControl& a) { EXPECT_EQ(a.SetKeepEffectsAfterExit(true), AudioResult::Ok); });
  EXPECT_EQ(calls, std::vector<std::string>{"effects:keep"});
  EXPECT_TRUE(combined.audio->KeepsEffectsAfterExit());
}

}  // namespace
}  // namespace zodez
