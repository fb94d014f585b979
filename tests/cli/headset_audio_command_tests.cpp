// zodezctl headset audio on the emulated headset: a change read back with
// "headset audio show" from the headset and from the profile, kept across
// runs; a headset that does not take a change keeps it in the profile and
// ends with exit 3; refused lines change nothing. The equaliser and voice
// changer lines: stored in the profile and played by the emulated headset
// (which keeps its own effects when no sound server node stands in for it),
// --hold ending cleanly on a signal, and the effects a headset does not
// serve ending with exit 3 and the reason.

#include <gtest/gtest.h>
#include <json/value.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "editors/headset_audio_editor.h"
#include "profile/re6533_profiledata.h"

#include "emulator/emulated_audio.h"
#include "emulator/emulated_devices.h"
#include "emulator/virtual_bus.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

RunResult RunHeadset(const CtlSandbox& box, std::vector<std::string> args, const char* devices = "headset") {
  args.insert(args.begin(), {"--emulate", devices, "--emulator-state", box.StateFile().string()});
  return box.RunRaw(args);
}

Json::Value AudioShow(const CtlSandbox& box) {
  const RunResult shown = RunHeadset(box, {"--json", "headset", "audio", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  return ParseJsonText(shown.out);
}

TEST(ZodezctlHeadsetAudio, ChangesReachHeadsetAndProfileAndStay) {
  CtlSandbox box;
  const RunResult set = RunHeadset(box, {"headset", "audio", "mic", "level", "37"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  Json::Value shown = AudioShow(box);
  EXPECT_EQ(shown["mic"]["level"].asInt(), 37);
  EXPECT_EQ(shown["profileMic"]["level"].asInt(), 37);

  // Each of the four settings lands on its own control and nowhere else.
  ASSERT_EQ(RunHeadset(box, {"headset", "audio", "mic", "mute", "on"}).exitCode, 0);
  ASSERT_EQ(RunHeadset(box, {"headset", "audio", "monitor", "level", "64"}).exitCode, 0);
  ASSERT_EQ(RunHeadset(box, {"headset", "audio", "monitor", "mute", "off"}).exitCode, 0);
  shown = AudioShow(box);
  for (const char* side : {"", "profile"}) {
    SCOPED_TRACE(side);
    const bool profile = *side != '\0';
    const Json::Value& mic = shown[profile ? "profileMic" : "mic"];
    const Json::Value& monitor = shown[profile ? "profileMonitor" : "monitor"];
    EXPECT_EQ(mic["level"].asInt(), 37);
    EXPECT_TRUE(mic["muted"].asBool());
    EXPECT_EQ(monitor["level"].asInt(), 64);
    EXPECT_FALSE(monitor["muted"].asBool());
  }
  EXPECT_TRUE(shown["supported"]["micLevel"].asBool());
}

TEST(ZodezctlHeadsetAudio, HeadsetRefusingKeepsProfileAndSaysSo) {
  CtlSandbox box;
  {
    std::string error;
    auto bus = CreateEmulatedBus("headset", error);
    InjectAudioFault(*bus->FindDevice(EmulatedKind::Headset), EmulatedAudioCall::SetMicLevel, 0);
    ASSERT_TRUE(bus->SaveState(box.StateFile().string(), error)) << error;
  }
  const RunResult set = RunHeadset(box, {"headset", "audio", "mic", "level", "20"});
  EXPECT_EQ(set.exitCode, 3);
  EXPECT_NE(set.err.find("the profile keeps the change"), std::string::npos) << set.err;
  const Json::Value shown = AudioShow(box);
  EXPECT_EQ(shown["profileMic"]["level"].asInt(), 20);
  EXPECT_EQ(shown["mic"]["level"].asInt(), 50) << "the headset kept its level";
}

struct AudioErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* devices;
  int exitCode;
  const char* message;
};

void PrintTo(const AudioErrorCase& c, std::ostream* os) { *os << c.name; }

class ZodezctlHeadsetAudioErrors : public ::testing::TestWithParam<AudioErrorCase> {};

TEST_P(ZodezctlHeadsetAudioErrors, ExitCodeAndMessageAndNothingWritten) {
  const AudioErrorCase& c = GetParam();
  CtlSandbox box;
  const RunResult result = RunHeadset(box, c.args, c.devices);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(box.StateFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlHeadsetAudioErrors,
    ::testing::Values(
        AudioErrorCase{"level_above", {"headset", "audio", "mic", "level", "101"}, "headset", 1, "N must be 0-100"},
        AudioErrorCase{"mute_word", {"headset", "audio", "monitor", "mute", "maybe"}, "headset", 1, "mute"},
        AudioErrorCase{"channel", {"headset", "audio", "speaker", "level", "3"}, "headset", 1, "speaker"},
        AudioErrorCase{"setting", {"headset", "audio", "mic", "gain", "3"}, "headset", 1, "gain"},
        AudioErrorCase{"missing", {"headset", "audio", "mic", "level"}, "headset", 1, "headset audio"},
        AudioErrorCase{"no_headset", {"headset", "audio", "show"}, "mouse", 2, "headset"},
        AudioErrorCase{"preset_zero", {"headset", "audio", "eq", "preset", "0"}, "headset", 1, "preset must be 1-12"},
        AudioErrorCase{"preset_13", {"headset", "audio", "eq", "preset", "13"}, "headset", 1, "preset must be 1-12"},
        AudioErrorCase{"band_zero", {"headset", "audio", "eq", "band", "0", "3"}, "headset", 1, "band must be 1-10"},
        AudioErrorCase{"band_db", {"headset", "audio", "eq", "band", "2", "21"}, "headset", 1, "DB must be -20-20"},
        AudioErrorCase{"band_word", {"headset", "audio", "eq", "band", "2", "loud"}, "headset", 1, "whole number"},
        AudioErrorCase{"eq_word", {"headset", "audio", "eq", "bright"}, "headset", 1, "bright"},
        AudioErrorCase{"eq_extra", {"headset", "audio", "eq", "off", "now"}, "headset", 1, "headset audio eq"},
        AudioErrorCase{"user_unknown", {"headset", "audio", "eq", "user", "Nope"}, "headset", 1, "no user curve"},
        AudioErrorCase{"voice_five", {"headset", "audio", "voice", "5"}, "headset", 1, "robot or 1-4"},
        AudioErrorCase{"voice_word", {"headset", "audio", "voice", "alien"}, "headset", 1, "alien"},
        AudioErrorCase{"keep_word", {"headset", "audio", "keep", "forever"}, "headset", 1, "keep"},
        AudioErrorCase{"keep_hold", {"headset", "audio", "keep", "on", "--hold"}, "headset", 1, "--hold"}),
    [](const ::testing::TestParamInfo<AudioErrorCase>& p) { return std::string(p.param.name); });

// ------------------------------------------------ equaliser, voice changer

EqCurve Bands(const Json::Value& list) {
  EqCurve curve;
  for (const Json::Value& band : list) curve.push_back(band.asInt());
  return curve;
}

// The selected headset profile of BOX, loaded as zodezctl loads it.
std::filesystem::path HeadsetProfileFile(const CtlSandbox& box) {
  for (const auto& entry : std::filesystem::directory_iterator(box.Root() / "data" / "TZ610 Dozuzu Zodez" / "HD"))
    if (entry.path().extension() == ".Json") return entry.path();
  return {};
}

struct EffectStep {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const Json::Value& shown)> check;
};

// Each line lands in the profile and on the headset; the lines run one
// after another on one headset, so each also shows what it leaves alone.
TEST(ZodezctlHeadsetEffects, LinesReachProfileAndHeadset) {
  CtlSandbox box;
  const auto eq = [](const Json::Value& shown) { return std::pair(shown["profileEqualizer"], shown["equalizer"]); };
  const std::vector<EffectStep> steps{
      {"preset 11", {"eq", "preset", "11"},
       [&](const Json::Value& shown) {
         const auto [profile, card] = eq(shown);
         EXPECT_EQ(profile["type"].asInt(), 11);
         EXPECT_EQ(Bands(profile["bands"]), HeadsetAudioEditor::PresetCurve(11));
         EXPECT_EQ(Bands(card["bands"]), HeadsetAudioEditor::PresetCurve(11));
         EXPECT_TRUE(card["enabled"].asBool());
       }},
      {"eq off bypasses and keeps the profile", {"eq", "off"},
       [&](const Json::Value& shown) {
         EXPECT_EQ(shown["profileEqualizer"]["type"].asInt(), 11);
         EXPECT_FALSE(shown["equalizer"]["enabled"].asBool());
       }},
      {"eq on plays the profile's curve again", {"eq", "on"},
       [&](const Json::Value& shown) {
         EXPECT_TRUE(shown["equalizer"]["enabled"].asBool());
         EXPECT_EQ(Bands(shown["equalizer"]["bands"]), HeadsetAudioEditor::PresetCurve(11));
       }},
      {"band over a preset plays, stores nothing", {"eq", "band", "3", "-17"},
       [&](const Json::Value& shown) {
         EqCurve played = HeadsetAudioEditor::PresetCurve(11);
         played[2] = -17;
         EXPECT_EQ(Bands(shown["equalizer"]["bands"]), played);
         EXPECT_EQ(shown["profileEqualizer"]["type"].asInt(), 11);
       }},
      {"voice by name", {"voice", "child"},
       [&](const Json::Value& shown) {
         EXPECT_TRUE(shown["profileVoiceChanger"]["enabled"].asBool());
         EXPECT_EQ(shown["profileVoiceChanger"]["voice"].asInt(), 3);
         EXPECT_EQ(shown["voiceChanger"]["voice"].asInt(), 3);
         EXPECT_TRUE(shown["voiceChanger"]["enabled"].asBool());
       }},
      {"voice off keeps the voice", {"voice", "off"},
       [&](const Json::Value& shown) {
         EXPECT_FALSE(shown["profileVoiceChanger"]["enabled"].asBool());
         EXPECT_EQ(shown["profileVoiceChanger"]["voice"].asInt(), 3);
         EXPECT_FALSE(shown["voiceChanger"]["enabled"].asBool());
       }},
      {"voice on takes it back", {"voice", "on"},
       [&](const Json::Value& shown) {
         EXPECT_TRUE(shown["voiceChanger"]["enabled"].asBool());
         EXPECT_EQ(shown["voiceChanger"]["voice"].asInt(), 3);
       }},
      {"voice by number", {"voice", "4"},
       [&](const Json::Value& shown) { EXPECT_EQ(shown["profileVoiceChanger"]["voice"].asInt(), 4); }},
  };
  for (const EffectStep& step : steps) {
    SCOPED_TRACE(step.name);
    std::vector<std::string> args{"headset", "audio"};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const RunResult run = RunHeadset(box, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // What plays lives while a program holds it; a bypass has nothing to say.
    const bool plays = step.args != std::vector<std::string>{"eq", "off"};
    EXPECT_EQ(run.out.find("while Zodez runs") != std::string::npos, plays) << run.out;
    step.check(AudioShow(box));
  }
}

// A user curve picked by name (letter case aside) is played and stays the
// one in use; a band moved over it overwrites that curve in the profile.
TEST(ZodezctlHeadsetEffects, UserCurveByNameAndBandStoredInIt) {
  CtlSandbox box;
  ASSERT_EQ(RunHeadset(box, {"headset", "audio", "eq", "preset", "2"}).exitCode, 0);
  const std::filesystem::path file = HeadsetProfileFile(box);
  ASSERT_FALSE(file.empty());
  {
    CRe6533Profiledata profile;
    profile.SetProfilePath(file);
    profile.LoadDeviceSection(file);
    profile.SaveCustomEqNames({L"Bright", L"Warm"});
    profile.SaveCustomEqCurve(0, EqCurve(kAudioEqBands, 4));
    profile.SaveCustomEqCurve(1, EqCurve(kAudioEqBands, -6));
    ASSERT_TRUE(profile.Save());
  }
  const RunResult picked = RunHeadset(box, {"--json", "headset", "audio", "eq", "user", "warm"});
  ASSERT_EQ(picked.exitCode, 0) << picked.err;
  EXPECT_EQ(ParseJsonText(picked.out)["equalizer"]["userEqualizer"].asInt(), 1);
  Json::Value shown = AudioShow(box);
  EXPECT_EQ(shown["profileEqualizer"]["type"].asInt(), HeadsetAudioEditor::kUserEqType);
  EXPECT_EQ(Bands(shown["equalizer"]["bands"]), EqCurve(kAudioEqBands, -6));

  ASSERT_EQ(RunHeadset(box, {"headset", "audio", "eq", "band", "10", "9"}).exitCode, 0);
  EqCurve expected(kAudioEqBands, -6);
  expected[9] = 9;
  shown = AudioShow(box);
  EXPECT_EQ(Bands(shown["profileEqualizer"]["bands"]), expected) << "stored in the chosen curve";
  EXPECT_EQ(Bands(shown["equalizer"]["bands"]), expected);
  EXPECT_EQ(shown["profileEqualizer"]["userEqualizer"].asInt(), 1);
}

// A headset whose effects are served nowhere: the profile keeps the line,
// the exit code is a device failure's and the message says why.
TEST(ZodezctlHeadsetEffects, EffectsNotServedEndWithTheReason) {
  CtlSandbox box;
  {
    std::string error;
    auto bus = CreateEmulatedBus("headset", error);
    SetAudioFeatures(*bus->FindDevice(EmulatedKind::Headset),
                     audio_feature::kMicLevel | audio_feature::kMicMute);
    ASSERT_TRUE(bus->SaveState(box.StateFile().string(), error)) << error;
  }
  struct Case {
    std::vector<std::string> args;
    const char* what;
  };
  for (const Case& c : {Case{{"headset", "audio", "eq", "preset", "7"}, "equaliser is not served here"},
                        Case{{"headset", "audio", "voice", "robot"}, "voice changer is not served here"},
                        Case{{"headset", "audio", "keep", "on"}, "nothing can be kept"}}) {
    const RunResult run = RunHeadset(box, c.args);
    EXPECT_EQ(run.exitCode, 3) << c.what;
    EXPECT_NE(run.err.find(c.what), std::string::npos) << run.err;
  }
  const Json::Value shown = AudioShow(box);
  EXPECT_EQ(shown["profileEqualizer"]["type"].asInt(), 7) << "the profile keeps the line";
  EXPECT_EQ(shown["profileVoiceChanger"]["voice"].asInt(), 4);
  EXPECT_FALSE(shown["supported"]["equalizer"].asBool());
  EXPECT_FALSE(shown["unavailable"]["equalizer"].asString().empty());
}

// zodezctl as spawned by the sandbox in a forked copy of this test: the
// copy's only child, or 0 until it is there.
pid_t SpawnedChild(pid_t copy) {
  std::ifstream children("/proc/" + std::to_string(copy) + "/task/" + std::to_string(copy) + "/children");
  pid_t pid = 0;
  return children >> pid ? pid : 0;
}

// --hold keeps zodezctl running with the effects in place and ends it
// cleanly (exit 0, the profile saved) on SIGINT and on SIGTERM.
TEST(ZodezctlHeadsetEffects, HoldEndsCleanlyOnASignal) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    CtlSandbox box;
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) _exit(RunHeadset(box, {"headset", "audio", "eq", "preset", "4", "--hold"}).exitCode);
    // The line saying it holds appears once the effects are in place.
    pid_t ctl = 0;
    bool holding = false;
    for (int tries = 0; tries < 500 && !holding; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(box.Root() / "stdout.txt");
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      holding = text.find("Holding the effects") != std::string::npos;
      if (holding) ctl = SpawnedChild(copy);
    }
    ASSERT_TRUE(holding && ctl > 0);
    ASSERT_EQ(kill(ctl, signal), 0);
    int status = -1;
    for (int tries = 0; tries < 250 && waitpid(copy, &status, WNOHANG) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (status == -1) {
      kill(ctl, SIGKILL);
      waitpid(copy, &status, 0);
      FAIL() << "zodezctl did not end on the signal";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(AudioShow(box)["profileEqualizer"]["type"].asInt(), 4);
  }
}

}  // namespace
}  // namespace zodez::test
