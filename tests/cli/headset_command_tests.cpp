// zodezctl headset show|lighting on the emulated headset: a lighting change
// read back from the record and the lights, kept across runs; refused
// values, a missing headset and the audio commands beside them.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdio>

#include "emulator/emulated_devices.h"
#include "lighting/hub_light_frame.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

// Tests zodezctl's headset show and lighting commands on an emulated headset whose state lives in
// the sandbox's state file. RunHeadset puts the emulation options in front of each argument list,
// so successive runs in one sandbox load and save one shared state. HeadsetShow reads that state
// back as JSON. The lighting test checks the record, the profile and each light. The parameterised
// cases check the exit code and message, and that no state file was written.
RunResult RunHeadset(const CtlSandbox& box, std::vector<std::string> args, const char* devices = "headset") {
  args.insert(args.begin(), {"--emulate", devices, "--emulator-state", box.StateFile().string()});
  return box.RunRaw(args);
}

// The exit code is checked without stopping the test, so a failed show still parses whatever was
// printed and the caller's own checks report what differs.
Json::Value HeadsetShow(const CtlSandbox& box) {
  const RunResult shown = RunHeadset(box, {"--json", "headset", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  return ParseJsonText(shown.out);
}

// Writes six uppercase hex digits, for example 0x10, 0x20, 0x30 gives "102030"; the buffer holds
// those six characters plus the terminator.
std::string Hex(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
  return text;
}

TEST(ZodezctlHeadset, LightingReachesRecordProfileAndLights) {
  CtlSandbox box;
  const RunResult set =
      RunHeadset(box, {"headset", "lighting", "3", "--color", "102030", "--brightness", "4", "--speed", "1"});
  ASSERT_EQ(set.exitCode, 0) << set.err;

  const Json::Value shown = HeadsetShow(box);
  // The headset's record ("lighting") and the profile ("profileLighting") must both hold every
  // value given on the command line.
  for (const char* side : {"lighting", "profileLighting"}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(shown[side]["mode"].asInt(), 3);
    EXPECT_EQ(shown[side]["brightness"].asInt(), 4);
    EXPECT_EQ(shown[side]["speed"].asInt(), 1);
    EXPECT_EQ(shown[side]["color"].asString(), "102030");
  }
  // The still frame of the static colour is what every light holds.
  const uint8_t level = lighting::BrightnessOf(4);
  // Each channel is scaled through the brightness level for step 4, so the expected light colour
  // differs from the plain "102030".
  const std::string held = Hex(lighting::HubLightValue(0x10, level), lighting::HubLightValue(0x20, level),
                               lighting::HubLightValue(0x30, level));
  ASSERT_EQ(shown["lights"].size(), lighting::kHubLightCount);
  for (const Json::Value& light : shown["lights"]) EXPECT_EQ(light.asString(), held);

  // Off darkens them; values not given keep what the profile holds.
  ASSERT_EQ(RunHeadset(box, {"headset", "lighting", "8"}).exitCode, 0);
  // Mode 8 is given with no other values: the colour "102030" is kept from the profile, while
  // every light reads "000000".
  const Json::Value off = HeadsetShow(box);
  EXPECT_EQ(off["lighting"]["color"].asString(), "102030");
  for (const Json::Value& light : off["lights"]) EXPECT_EQ(light.asString(), "000000");
}

struct HeadsetErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* devices;
  int exitCode;
  const char* message;
};

void PrintTo(const HeadsetErrorCase& c, std::ostream* os) { *os << c.name; }

class ZodezctlHeadsetErrors : public ::testing::TestWithParam<HeadsetErrorCase> {};

// The state file must not exist afterwards, which shows that a refused command saved no emulator
// state.
TEST_P(ZodezctlHeadsetErrors, ExitCodeAndMessageAndNothingWritten) {
  const HeadsetErrorCase& c = GetParam();
  CtlSandbox box;
  const RunResult result = RunHeadset(box, c.args, c.devices);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(box.StateFile()));
}

// Refused arguments end with exit 1, and a device set with no headset ("pad") ends with exit 2;
// the lambda gives each case its name as the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlHeadsetErrors,
    ::testing::Values(
        HeadsetErrorCase{"mode", {"headset", "lighting", "9"}, "headset", 1, "MODE must be 0-8"},
        HeadsetErrorCase{"speed", {"headset", "lighting", "1", "--speed", "7"}, "headset", 1, "--speed"},
        HeadsetErrorCase{"show_operand", {"headset", "show", "x"}, "headset", 1, "headset show"},
        HeadsetErrorCase{"sub_command", {"headset", "blink"}, "headset", 1, "unknown headset command"},
        HeadsetErrorCase{"no_headset", {"headset", "show"}, "pad", 2, "headset"}),
    [](const ::testing::TestParamInfo<HeadsetErrorCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zodez::test
