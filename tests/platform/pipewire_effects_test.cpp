// The PipeWire effects against the private session's server: the filters
// stand in front of the stand-in headset nodes, take the curves and voices,
// leave with the backend, follow the headset node and the server going and
// coming back, and the drop-in exists only while kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "../profile/temp_folder.h"
#include "pipewire_test_session.h"
#include "platform/audio_effects.h"
#include "platform/pipewire_filter_config.h"

// The test's own environment, including any PIPEWIRE_REMOTE it has set, is handed to the server it
// spawns.
extern char** environ;

namespace zodez {
namespace {

using pwtest::Dump;
using pwtest::NodeNamed;
using pwtest::WaitFor;

// The emulated headset, whose ids the session's stand-in nodes carry.
constexpr AudioDeviceId kHeadset{0x0D8C, 0x01DA};
// This sink and the source below are the private session's nodes that carry kHeadset's ids.
constexpr const char* kStandInSink = "zodez-test.headset-sink";
constexpr const char* kStandInSource = "zodez-test.headset-source";
// These are the same gains as preset 2 in the end-to-end test.
constexpr AudioEqCurve kPreset2 = {7, 11, 6, -3, -11, -1, 6, 13, 6, 13};

using pwtest::ControlsOf;
using pwtest::FeedsOnly;
bool GainsAre(const AudioEqCurve& expected) { return pwtest::EqualizerGainsAre(expected); }

// Each call takes a fresh dump; -1 means the node is absent, so tests wait for IdOf(...) < 0 to
// see a node leave.
int IdOf(const std::string& nodeName) {
  const Json::Value node = NodeNamed(Dump(), nodeName);
  return node.isNull() ? -1 : node["id"].asInt();
}


class PipeWireEffectsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a usable private session the test is skipped with the reason rather than failed.
    const std::string why = pwtest::SessionUnavailableReason();
    if (!why.empty()) GTEST_SKIP() << why;
  }

  std::unique_ptr<AudioEffects> StartEffects(AudioDeviceId headset = kHeadset, bool requireNode = true) {
    // The drop-in folder is the test's temporary folder, so a kept filter never lands in a real
    // configuration.
    auto effects = CreatePipeWireAudioEffects({requireNode, dropIns_.path()});
    // Every features-changed notification bumps the counter; tests snapshot it and wait for it to
    // grow.
    effects->SetFeaturesChangedListener([this] { ++changes_; });
    // EXPECT rather than ASSERT lets the helper still return the backend when Start or Connect
    // fails.
    EXPECT_EQ(effects->Start(), AudioResult::Ok);
    EXPECT_EQ(effects->Connect(headset), AudioResult::Ok);
    return effects;
  }

  std::filesystem::path DropIn() const { return dropIns_.path() / std::string(kDropInFileName); }

  TempFolder dropIns_;
  // The counter is atomic so the test can read it while the listener runs on any thread.
  std::atomic<int> changes_{0};
  // This curve is flat except the last band at 12, distinct from kPreset2, so a test can tell
  // which curve the filter runs.
  const AudioEqCurve oneBandUp_ = {0, 0, 0, 0, 0, 0, 0, 0, 0, 12};
};

TEST_F(PipeWireEffectsTest, EqualizerStandsInFrontOfTheHeadsetAndLeavesWithTheBackend) {
  auto effects = StartEffects();
  // The feature mask is tested bit by bit; on failure the backend's own reason is printed.
  EXPECT_NE(effects->GetSupportFeature() & audio_feature::kEqualizer, 0u)
      << effects->FeatureUnavailableReason(audio_feature::kEqualizer);
  ASSERT_TRUE(WaitFor([] { return FeedsOnly(std::string(kEqualizerOutputNodeName), kStandInSink); }))
      << "the equaliser's output is not linked to the stand-in sink";
  const Json::Value sink = NodeNamed(Dump(), std::string(kEqualizerNodeName));
  EXPECT_EQ(sink["info"]["props"]["media.class"].asString(), "Audio/Sink");
  EXPECT_TRUE(WaitFor([] { return GainsAre({}); })) << "a fresh equaliser is flat";

  // Destroying the backend must remove both the equaliser's sink and its output node.
  effects.reset();
  EXPECT_TRUE(WaitFor([] {
    const Json::Value dump = Dump();
    return NodeNamed(dump, std::string(kEqualizerNodeName)).isNull() &&
           NodeNamed(dump, std::string(kEqualizerOutputNodeName)).isNull();
  })) << "the filter outlived the backend";
}

TEST_F(PipeWireEffectsTest, GainsFollowCurvesSlidersAndTheSwitch) {
  AudioEqCurve oneBand = kPreset2;
  oneBand[3] = 9;
  struct Case {
    const char* what;
    bool enabled;
    AudioEqCurve set;
    AudioEqCurve heard;   // what the filter runs
    AudioEqCurve stored;  // what GetEqualizer answers
  };
  const AudioEqCurve clampedFrom = {-30, 25, 20, -20, 0, 21, -21, 1000, -1000, 3};
  const AudioEqCurve clamped = {-20, 20, 20, -20, 0, 20, -20, 20, -20, 3};
  // The cases run in order and each builds on the last: switching off makes the filter run flat
  // while GetEqualizer still returns the stored curve, and switching on again restores that curve.
  const std::vector<Case> cases = {
      {"preset 5", true, {}, {}, {}},
      {"preset 2", true, kPreset2, kPreset2, kPreset2},
      {"band 4 moved", true, oneBand, oneBand, oneBand},
      {"out of range", true, clampedFrom, clamped, clamped},
      {"switched off", false, kPreset2, {}, kPreset2},
      {"switched on again", true, kPreset2, kPreset2, kPreset2},
  };
  auto effects = StartEffects();
  ASSERT_TRUE(WaitFor([] { return !NodeNamed(Dump(), std::string(kEqualizerNodeName)).isNull(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(effects->SetEqualizer(c.enabled, c.set), AudioResult::Ok);
    EXPECT_TRUE(WaitFor([&] { return GainsAre(c.heard); }));
    // enabled starts as the opposite of the expected value, so the check proves GetEqualizer
    // actually wrote it.
    bool enabled = !c.enabled;
    AudioEqCurve stored{};
    ASSERT_EQ(effects->GetEqualizer(enabled, stored), AudioResult::Ok);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(stored, c.stored);
  }
  EXPECT_FALSE(std::filesystem::exists(DropIn())) << "never written unless kept";
}

TEST_F(PipeWireEffectsTest, DropInExistsOnlyWhileKeptAndFollowsTheSettings) {
  auto effects = StartEffects();
  ASSERT_EQ(effects->SetEqualizer(true, kPreset2), AudioResult::Ok);
  EXPECT_FALSE(std::filesystem::exists(DropIn()));
  EXPECT_FALSE(effects->KeepsEffectsAfterExit());

  // Turning keeping on writes the drop-in at once, with the current curve and the headset sink as
  // its target.
  ASSERT_EQ(effects->SetKeepEffectsAfterExit(true), AudioResult::Ok);
  EXPECT_TRUE(effects->KeepsEffectsAfterExit());
  // The file is read anew on each call because every setting change rewrites it.
  const auto text = [this] {
    std::ifstream file(DropIn());
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  EXPECT_NE(text().find(std::string("target.object = \"") + kStandInSink + "\""), std::string::npos) << text();
  EXPECT_NE(text().find("\"Gain\" = -11 "), std::string::npos) << text();
  ASSERT_EQ(effects->SetEqualizer(true, {}), AudioResult::Ok);
  EXPECT_EQ(text().find("\"Gain\" = -11 "), std::string::npos) << "the kept file follows the curve";

  ASSERT_EQ(effects->SetVoiceChanger(true, 2), AudioResult::Ok);
  EXPECT_NE(text().find(std::string("target.object = \"") + kStandInSource + "\""), std::string::npos)
      << "the voice changer is kept too";

  // Giving up keeping deletes the file, and later changes (386) do not recreate it.
  ASSERT_EQ(effects->SetKeepEffectsAfterExit(false), AudioResult::Ok);
  EXPECT_FALSE(std::filesystem::exists(DropIn()));
  EXPECT_FALSE(effects->KeepsEffectsAfterExit());
  ASSERT_EQ(effects->SetEqualizer(true, kPreset2), AudioResult::Ok);
  EXPECT_FALSE(std::filesystem::exists(DropIn())) << "not written again once given up";
}

TEST_F(PipeWireEffectsTest, FilterFollowsTheHeadsetNodeAwayAndBack) {
  // The pid makes the node name unique per test process; product 0x7e57 differs from the session's
  // nodes, so only this node matches the headset passed to StartEffects.
  const std::string name = "zodez-test.replug-" + std::to_string(getpid());
  auto standIn = std::make_unique<pwtest::StandInSink>(name, "0x0d8c", "0x7e57");
  ASSERT_TRUE(WaitFor([&] { return standIn->Exists(); })) << "pw-cli could not make the stand-in";
  auto effects = StartEffects({0x0D8C, 0x7E57});
  ASSERT_TRUE(WaitFor([&] { return FeedsOnly(std::string(kEqualizerOutputNodeName), name); }));
  ASSERT_EQ(effects->SetEqualizer(true, kPreset2), AudioResult::Ok);
  ASSERT_EQ(effects->SetKeepEffectsAfterExit(true), AudioResult::Ok);
  // The snapshot lets the test see that losing the node notified the listener.
  const int changesBefore = changes_;

  // Losing the node removes the filter and clears the feature, but the drop-in keeps its target.
  standIn->Destroy();
  EXPECT_TRUE(WaitFor([] { return IdOf(std::string(kEqualizerOutputNodeName)) < 0; }))
      << "the filter stayed without its headset node";
  EXPECT_TRUE(WaitFor([&] { return (effects->GetSupportFeature() & audio_feature::kEqualizer) == 0; }));
  EXPECT_EQ(effects->FeatureUnavailableReason(audio_feature::kEqualizer),
            "the headset's sound card is not in the PipeWire graph");
  EXPECT_TRUE(WaitFor([&] { return changes_ > changesBefore; })) << "the listener was not told";
  std::ifstream kept(DropIn());
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(kept), {}).find("target.object = \"" + name + "\""),
            std::string::npos)
      << "unplugging dropped the kept equaliser";

  // The node returns with upper-case hex ids, so matching ignores case; the filter must be rebuilt
  // with the last curve.
  standIn = std::make_unique<pwtest::StandInSink>(name, "0x0D8C", "0x7E57");
  EXPECT_TRUE(WaitFor([&] { return FeedsOnly(std::string(kEqualizerOutputNodeName), name); }))
      << "not rebuilt on the node's return";
  EXPECT_TRUE(WaitFor([] { return GainsAre(kPreset2); })) << "the last curve is lost";
  EXPECT_NE(effects->GetSupportFeature() & audio_feature::kEqualizer, 0u);
}

TEST_F(PipeWireEffectsTest, VoiceChangerStandsBehindTheMicrophone) {
  auto effects = StartEffects();
  ASSERT_NE(effects->GetSupportFeature() & audio_feature::kVoiceChanger, 0u)
      << effects->FeatureUnavailableReason(audio_feature::kVoiceChanger);
  // No voice-changer node exists until it is switched on.
  EXPECT_TRUE(NodeNamed(Dump(), std::string(kVoiceNodeName)).isNull()) << "off until switched on";
  ASSERT_EQ(effects->SetVoiceChanger(true, 0), AudioResult::Ok);
  ASSERT_TRUE(WaitFor([] { return FeedsOnly(kStandInSource, std::string(kVoiceCaptureNodeName)); }))
      << "the microphone does not feed the voice changer";
  EXPECT_EQ(NodeNamed(Dump(), std::string(kVoiceNodeName))["info"]["props"]["media.class"].asString(), "Audio/Source");

  for (int voice = 0; voice < kVoiceTypes; ++voice) {
    SCOPED_TRACE(voice);
    ASSERT_EQ(effects->SetVoiceChanger(true, voice), AudioResult::Ok);
    std::map<std::string, double> expected;
    for (const auto& [name, value] : VoiceControls(voice)) expected[name] = value;
    // Controls are compared within 0.01, because the float values come back through the server's
    // dump.
    EXPECT_TRUE(WaitFor([&] {
      const auto controls = ControlsOf(std::string(kVoiceCaptureNodeName));
      return std::all_of(expected.begin(), expected.end(), [&](const auto& control) {
        const auto it = controls.find(control.first);
        return it != controls.end() && std::abs(it->second - control.second) < 0.01;
      });
    }));
    bool enabled = false;
    int type = -1;
    ASSERT_EQ(effects->GetVoiceChanger(enabled, type), AudioResult::Ok);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(type, voice);
  }
  // Type 4 is out of range and the call fails.
  EXPECT_EQ(effects->SetVoiceChanger(true, 4), AudioResult::Failed) << "voice types are 0-3";
  ASSERT_EQ(effects->SetVoiceChanger(false, 1), AudioResult::Ok);
  EXPECT_TRUE(WaitFor([] { return IdOf(std::string(kVoiceNodeName)) < 0; })) << "off leaves no voice changer";
}

TEST_F(PipeWireEffectsTest, VoiceChangerWithoutItsPluginIsNotServedAndSaysWhy) {
  TempFolder emptyPluginFolder;
  // LADSPA_PATH points at an empty folder only while the backend starts, so the plugin search
  // happens during Start or Connect.
  setenv("LADSPA_PATH", emptyPluginFolder.path().c_str(), 1);
  auto effects = StartEffects();
  unsetenv("LADSPA_PATH");
  EXPECT_EQ(effects->GetSupportFeature() & audio_feature::kVoiceChanger, 0u);
  EXPECT_NE(effects->GetSupportFeature() & audio_feature::kEqualizer, 0u);
  EXPECT_NE(effects->FeatureUnavailableReason(audio_feature::kVoiceChanger).find("install the swh-plugins package"),
            std::string::npos);
  EXPECT_EQ(effects->SetVoiceChanger(true, 1), AudioResult::Unsupported);
  // Waiting 500 ms and expecting false shows that no voice-changer node ever appears.
  EXPECT_FALSE(WaitFor([] { return IdOf(std::string(kVoiceNodeName)) >= 0; }, std::chrono::milliseconds(500)));
}

// A PipeWire server of the test's own, stopped and started at will, with a
// stand-in headset sink of its own (no session manager: nothing is linked).
class OwnServer {
 public:
  // Its configuration goes in the session's own configuration folder, where
  // the server also reads its drop-ins (DropInFolder).
  explicit OwnServer(std::string name) : name_(std::move(name)) {
    // Both folders come from variables the private session sets (XDG_CONFIG_HOME here,
    // PIPEWIRE_RUNTIME_DIR below).
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "pipewire";
    config_ = folder / (name_ + ".conf");
    std::filesystem::create_directories(DropInFolder());
    // The configuration runs a daemon with the native protocol and a null audio sink named
    // own-headset-sink that carries kHeadset's ids; with no session manager nothing links it.
    std::ofstream(config_)
        << "context.properties = { core.daemon = true core.name = " << name_ << " }\n"
        << "context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }\n"
        << "context.modules = [ { name = libpipewire-module-protocol-native } { name = libpipewire-module-client-node }\n"
        << "  { name = libpipewire-module-adapter } { name = libpipewire-module-metadata }\n"
        << "  { name = libpipewire-module-access args = { } } ]\n"
        << "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink\n"
        << "  node.name = own-headset-sink media.class = Audio/Sink audio.position = [ FL FR ]\n"
        << "  device.vendor.id = \"0x0d8c\" device.product.id = \"0x01da\" } } ]\n";
    socket_ = std::filesystem::path(std::getenv("PIPEWIRE_RUNTIME_DIR")) / name_;
  }
  // The folder is the configuration file's path plus ".d", where PipeWire reads drop-ins for that
  // configuration.
  std::filesystem::path DropInFolder() const { return config_.string() + ".d"; }
  ~OwnServer() {
    Stop();
    // Clean-up errors are collected and ignored, so the destructor never throws.
    std::error_code error;
    std::filesystem::remove_all(DropInFolder(), error);
    std::filesystem::remove(config_, error);
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  bool Start() {
    // Only the file name is passed; pipewire finds it in the configuration folder under
    // XDG_CONFIG_HOME.
    const std::string config = config_.filename().string();
    const char* argv[] = {"pipewire", "-c", config.c_str(), nullptr};
    if (posix_spawnp(&pid_, "pipewire", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    // The server counts as started once its socket file exists; if WaitFor times out, Start
    // reports false.
    return WaitFor([this] { return std::filesystem::exists(socket_); });
  }
  void Signal(int signal) {
    // The server test uses this to freeze (SIGSTOP) and thaw (SIGCONT) the server.
    if (pid_ > 0) kill(pid_, signal);
  }
  void Stop() {
    if (pid_ <= 0) return;
    // SIGCONT comes first so a frozen server can act on SIGTERM; waitpid reaps the child, and
    // resetting pid_ makes a second Stop a no-op.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string name_;
  std::filesystem::path config_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

TEST_F(PipeWireEffectsTest, ServerMissingStoppedAndBackIsNoticedAndTheFilterRebuilt) {
  const std::string name = "zodez-test-server-" + std::to_string(getpid());
  OwnServer server(name);
  // The effects and pw-dump both talk to the test's own server.
  setenv("PIPEWIRE_REMOTE", name.c_str(), 1);
  auto effects = StartEffects();
  // With no server running, no feature is offered and setting fails as Unsupported, yet the curve
  // is remembered and applied once the server starts (535).
  EXPECT_EQ(effects->GetSupportFeature(), 0u);
  EXPECT_EQ(effects->FeatureUnavailableReason(audio_feature::kEqualizer), "no PipeWire sound server is running");
  EXPECT_EQ(effects->SetEqualizer(true, kPreset2), AudioResult::Unsupported);

  // The counter is snapshotted before each server change, and the wait checks that the listener
  // was called afterwards.
  int changes = changes_;
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(WaitFor([&] { return (effects->GetSupportFeature() & audio_feature::kEqualizer) != 0; }))
      << "the server's start went unnoticed";
  EXPECT_TRUE(WaitFor([&] { return changes_ > changes; }));
  EXPECT_TRUE(WaitFor([] { return GainsAre(kPreset2); })) << "the curve set before the server ran is lost";

  // A server that stopped answering: the call gives up instead of hanging.
  server.Signal(SIGSTOP);
  const auto before = std::chrono::steady_clock::now();
  // With the server frozen, the call fails within 3 seconds instead of blocking.
  EXPECT_EQ(effects->SetEqualizer(true, {}), AudioResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  // Abort ends such a wait at once.
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    effects->Abort();
  });
  const auto aborted = std::chrono::steady_clock::now();
  EXPECT_EQ(effects->SetEqualizer(true, {}), AudioResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::milliseconds(1500));
  aborter.join();
  server.Signal(SIGCONT);
  ASSERT_EQ(effects->SetEqualizer(true, oneBandUp_), AudioResult::Ok);

  changes = changes_;
  server.Stop();
  EXPECT_TRUE(WaitFor([&] { return effects->GetSupportFeature() == 0; }));
  // The reason now differs from the never-started case, so the backend tells "stopped" apart from
  // "not running".
  EXPECT_EQ(effects->FeatureUnavailableReason(audio_feature::kEqualizer), "the PipeWire sound server stopped");
  EXPECT_TRUE(WaitFor([&] { return changes_ > changes; }));

  changes = changes_;
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(WaitFor([&] { return (effects->GetSupportFeature() & audio_feature::kEqualizer) != 0; }))
      << "the server's return went unnoticed";
  EXPECT_TRUE(WaitFor([&] { return changes_ > changes; }));
  // After the restart the filter is rebuilt with the last curve set while the server ran.
  EXPECT_TRUE(WaitFor([this] { return GainsAre(oneBandUp_); })) << "not rebuilt with the last curve";
  effects.reset();
  EXPECT_TRUE(WaitFor([] { return IdOf(std::string(kEqualizerNodeName)) < 0; }));
  unsetenv("PIPEWIRE_REMOTE");
}

TEST_F(PipeWireEffectsTest, KeptFilterIsLoadedByTheServerAtItsNextStartAndAdopted) {
  const std::string name = "zodez-test-kept-" + std::to_string(getpid());
  OwnServer server(name);
  setenv("PIPEWIRE_REMOTE", name.c_str(), 1);
  ASSERT_TRUE(server.Start());
  // The drop-in goes into the own server's drop-in folder, so the restarted server loads it.
  auto effects = CreatePipeWireAudioEffects({true, server.DropInFolder()});
  ASSERT_EQ(effects->Start(), AudioResult::Ok);
  ASSERT_EQ(effects->Connect(kHeadset), AudioResult::Ok);
  ASSERT_EQ(effects->SetEqualizer(true, kPreset2), AudioResult::Ok);
  ASSERT_EQ(effects->SetKeepEffectsAfterExit(true), AudioResult::Ok);
  // The backend still removes its own filter on exit even while keeping, since the kept copy lives
  // in the drop-in.
  effects.reset();
  EXPECT_TRUE(WaitFor([] { return IdOf(std::string(kEqualizerNodeName)) < 0; })) << "ours leaves with the program";

  server.Stop();
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(WaitFor([] { return GainsAre(kPreset2); })) << "the server did not load the kept filter";
  const int id = IdOf(std::string(kEqualizerNodeName));
  EXPECT_EQ(NodeNamed(Dump(), std::string(kEqualizerOutputNodeName))["info"]["props"]["target.object"].asString(),
            "own-headset-sink");

  // A new backend must recognise the server-loaded filter as kept, drive its gains, and leave the
  // same node (same id) in place when it ends.
  auto adopting = CreatePipeWireAudioEffects({true, server.DropInFolder()});
  ASSERT_EQ(adopting->Start(), AudioResult::Ok);
  ASSERT_EQ(adopting->Connect(kHeadset), AudioResult::Ok);
  EXPECT_TRUE(adopting->KeepsEffectsAfterExit());
  ASSERT_EQ(adopting->SetEqualizer(true, oneBandUp_), AudioResult::Ok);
  EXPECT_TRUE(WaitFor([this] { return GainsAre(oneBandUp_); })) << "the kept filter does not take the curve";
  adopting.reset();
  EXPECT_EQ(IdOf(std::string(kEqualizerNodeName)), id) << "the kept filter was replaced or removed";
  unsetenv("PIPEWIRE_REMOTE");
}

TEST_F(PipeWireEffectsTest, FilterOfAnotherOwnerIsAdoptedNotDuplicatedAndLeftInPlace) {
  // The first backend stands for the server's copy loaded from the drop-in.
  auto loaded = StartEffects();
  ASSERT_TRUE(WaitFor([] { return IdOf(std::string(kEqualizerNodeName)) >= 0; }));
  const int id = IdOf(std::string(kEqualizerNodeName));

  auto adopting = StartEffects();
  ASSERT_EQ(adopting->SetEqualizer(true, kPreset2), AudioResult::Ok);
  EXPECT_TRUE(WaitFor([] { return GainsAre(kPreset2); })) << "the adopted filter does not take the curve";
  const Json::Value dump = Dump();
  int named = 0;
  // Counting exact node.name matches across the whole dump catches a duplicate that NodeNamed
  // would miss.
  for (const Json::Value& object : dump)
    named += object["info"]["props"]["node.name"].asString() == kEqualizerNodeName ? 1 : 0;
  EXPECT_EQ(named, 1) << "a second equaliser was made";

  adopting.reset();
  // Expecting false after a 500 ms wait shows the adopter leaves the filter in place when it ends.
  EXPECT_FALSE(WaitFor([] { return IdOf(std::string(kEqualizerNodeName)) < 0; }, std::chrono::milliseconds(500)))
      << "the adopted filter was removed";
  EXPECT_EQ(IdOf(std::string(kEqualizerNodeName)), id);
}

}  // namespace
}  // namespace zodez
