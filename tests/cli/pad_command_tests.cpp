// zodezctl pad on the emulated pad: a lighting change read back with
// "pad show", found in the pad's memory, kept across runs; refused values
// and a missing pad end with their exit codes.

#include <gtest/gtest.h>
#include <json/value.h>

#include "emulator/emulated_devices.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

// Puts "--emulate DEVICES --emulator-state s.bin" in front of the pad words, so successive runs in
// one sandbox load and save the same emulated state. DEVICES is "pad" by default; the no_pad case
// passes "mouse" to get a run with no pad.
RunResult RunPad(const CtlSandbox& box, std::vector<std::string> args, const char* devices = "pad") {
  args.insert(args.begin(), {"--emulate", devices, "--emulator-state", box.StateFile().string()});
  return box.RunRaw(args);
}

// The exit-code check does not stop the test, so a failed show still returns whatever
// ParseJsonText makes of stdout.
Json::Value PadShow(const CtlSandbox& box) {
  const RunResult shown = RunPad(box, {"--json", "pad", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  return ParseJsonText(shown.out);
}

// A fresh bus loaded from the state file sees only what the last run saved. The 9 bytes from
// offset 0 of the settings area are the lighting slot checked in the round-trip test.
std::vector<uint8_t> PadRecord(const CtlSandbox& box) {
  std::string error;
  auto bus = CreateEmulatedBus("pad", error);
  EXPECT_TRUE(bus->LoadState(box.StateFile().string(), error)) << error;
  return bus->FindDevice(EmulatedKind::Pad)->ReadArea(DeviceArea::Settings, 0, 9);
}

TEST(ZodezctlPad, LightingRoundTripThroughProfileAndPad) {
  CtlSandbox box;
  const RunResult set = RunPad(box, {"pad", "lighting", "3", "--color", "102030", "--brightness", "2", "--speed", "1"});
  ASSERT_EQ(set.exitCode, 0) << set.err;

  const Json::Value shown = PadShow(box);
  // The show document carries the lighting both as "lighting" and as "profileLighting", and both
  // must hold the values just set; SCOPED_TRACE names the failing side.
  for (const char* side : {"lighting", "profileLighting"}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(shown[side]["mode"].asInt(), 3);
    EXPECT_EQ(shown[side]["brightness"].asInt(), 2);
    EXPECT_EQ(shown[side]["speed"].asInt(), 1);
    EXPECT_EQ(shown[side]["color"].asString(), "102030");
    EXPECT_FALSE(shown[side]["multicolor"].asBool());
  }
  // Slot 0: mode 3, brightness 2, speed 1 stored as 3, multicolour off, colour.
  EXPECT_EQ(PadRecord(box), (std::vector<uint8_t>{0, 3, 2, 3, 0, 0, 0x10, 0x20, 0x30}));

  // Values not given keep what the profile holds.
  ASSERT_EQ(RunPad(box, {"pad", "lighting", "8"}).exitCode, 0);
  // The second run gave only mode 8, so colour 102030 and speed 1 must still come from the first
  // run.
  const Json::Value again = PadShow(box);
  EXPECT_EQ(again["lighting"]["mode"].asInt(), 8);
  EXPECT_EQ(again["lighting"]["color"].asString(), "102030");
  EXPECT_EQ(again["lighting"]["speed"].asInt(), 1);
}

// One refused pad command: its words after the RunPad prefix, the --emulate list, the expected
// exit code and a piece of stderr.
struct PadErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* devices;
  int exitCode;
  const char* message;
};

// Lets gtest print a failing case by its name.
void PrintTo(const PadErrorCase& c, std::ostream* os) { *os << c.name; }

class ZodezctlPadErrors : public ::testing::TestWithParam<PadErrorCase> {};

// The sandbox is new, so a state file that exists after the run means the refused command saved
// emulator state.
TEST_P(ZodezctlPadErrors, ExitCodeAndMessageAndNothingWritten) {
  const PadErrorCase& c = GetParam();
  CtlSandbox box;
  const RunResult result = RunPad(box, c.args, c.devices);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(box.StateFile()));
}

// Each name becomes the test's suffix through the lambda, so names must be unique. Bad input ends
// with 1; a run with only a mouse ends with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlPadErrors,
    ::testing::Values(PadErrorCase{"mode", {"pad", "lighting", "9"}, "pad", 1, "MODE must be 0-8"},
                      PadErrorCase{"brightness", {"pad", "lighting", "1", "--brightness", "5"}, "pad", 1, "--brightness"},
                      PadErrorCase{"color", {"pad", "lighting", "1", "--color", "12345"}, "pad", 1, "RRGGBB"},
                      PadErrorCase{"option", {"pad", "lighting", "1", "--fast"}, "pad", 1, "--fast"},
                      PadErrorCase{"sub_command", {"pad", "blink"}, "pad", 1, "unknown pad command"},
                      PadErrorCase{"no_pad", {"pad", "show"}, "mouse", 2, "pad"}),
    [](const ::testing::TestParamInfo<PadErrorCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zodez::test
