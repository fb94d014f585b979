// zodezctl headset audio on the emulated headset: a change read back with
// "headset audio show" from the headset and from the profile, kept across
// runs; a headset that does not take a change keeps it in the profile and
// ends with exit 3; refused lines change nothing.

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>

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
        AudioErrorCase{"no_headset", {"headset", "audio", "show"}, "mouse", 2, "headset"}),
    [](const ::testing::TestParamInfo<AudioErrorCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zodez::test
