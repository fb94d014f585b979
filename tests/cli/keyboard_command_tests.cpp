// zodezctl keyboard on the emulated keyboard: two key changes in two runs
// leave both in the keyboard's key table and nothing else changed; options
// and lighting reach its record; refused values write nothing; the key
// repeat is kept in the profile and reported as not applied where the
// desktop has no setting for it.

#include <gtest/gtest.h>
#include <json/value.h>

#include "emulator/emulated_devices.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t kSlots = 132;
// The emulated keyboard keeps the plain keys in HID usage order from 0x04.
constexpr std::size_t kSlotA = 0x04 - 0x04, kSlotEsc = 0x29 - 0x04;

RunResult RunKeyboard(const CtlSandbox& box, std::vector<std::string> args) {
  args.insert(args.begin(), {"--emulate", "keyboard", "--emulator-state", box.StateFile().string()});
  return box.RunRaw(args);
}

// Every memory area of the emulated keyboard: the saved state, or the factory
// state before anything was saved.
std::map<DeviceArea, Bytes> Areas(const CtlSandbox& box) {
  std::string error;
  auto bus = CreateEmulatedBus("keyboard", error);
  if (std::filesystem::exists(box.StateFile())) {
    EXPECT_TRUE(bus->LoadState(box.StateFile().string(), error)) << error;
  }
  std::map<DeviceArea, Bytes> areas;
  for (DeviceArea area : kAllDeviceAreas) areas[area] = bus->FindDevice(EmulatedKind::Keyboard)->ReadArea(area);
  return areas;
}

TEST(ZodezctlKeyboard, TwoKeyChangesInTwoRunsLeaveBothAndNothingElse) {
  CtlSandbox box;
  std::map<DeviceArea, Bytes> expected = Areas(box);
  ASSERT_EQ(RunKeyboard(box, {"keyboard", "key", "a", "key:b"}).exitCode, 0);
  const RunResult second = RunKeyboard(box, {"keyboard", "key", "esc", "key:f1"});
  ASSERT_EQ(second.exitCode, 0) << second.err;

  Bytes& keys = expected[DeviceArea::KeyTable];
  keys[3 * kSlotA + 2] = 0x05;
  keys[3 * kSlotEsc + 2] = 0x3A;
  std::map<DeviceArea, Bytes> after = Areas(box);
  EXPECT_EQ(after, expected);

  // The profile holds both, and show names them with their slots.
  const RunResult shown = RunKeyboard(box, {"--json", "keyboard", "show"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const Json::Value json = ParseJsonText(shown.out);
  EXPECT_EQ(json["keys"][64]["function"].asString(), "key:b");
  EXPECT_EQ(json["keys"][64]["deviceCode"].asString(), "200005");
  EXPECT_EQ(json["keys"][0]["function"].asString(), "key:f1");
  EXPECT_EQ(json["keys"][0]["slot"].asInt(), static_cast<int>(kSlotEsc));
  EXPECT_EQ(json["keys"][89]["deviceCode"].asString(), "200005");  // B keeps its own code
}

TEST(ZodezctlKeyboard, OptionsAndLightingReachTheRecord) {
  CtlSandbox box;
  ASSERT_EQ(RunKeyboard(box, {"keyboard", "option", "winlock", "on"}).exitCode, 0);
  ASSERT_EQ(RunKeyboard(box, {"keyboard", "option", "polling", "1"}).exitCode, 0);
  const RunResult lit = RunKeyboard(box, {"keyboard", "lighting", "3", "--color", "102030", "--brightness", "2"});
  ASSERT_EQ(lit.exitCode, 0) << lit.err;
  const Bytes record = Areas(box)[DeviceArea::Settings];
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 9), (Bytes{0, 3, 2, 2, 0, 1, 0x10, 0x20, 0x30}));
  EXPECT_EQ(Bytes(record.begin() + 19, record.begin() + 23), (Bytes{0, 0, 1, 1}));
  const Json::Value shown = ParseJsonText(RunKeyboard(box, {"--json", "keyboard", "show"}).out);
  EXPECT_TRUE(shown["options"]["winlock"].asBool());
  EXPECT_EQ(shown["lighting"]["color"].asString(), "102030");
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ZodezctlKeyboardErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ZodezctlKeyboardErrors, ExitCodeAndMessageAndNothingWritten) {
  const ErrorCase& c = GetParam();
  CtlSandbox box;
  const RunResult result = RunKeyboard(box, c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(box.StateFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlKeyboardErrors,
    ::testing::Values(ErrorCase{"UnknownKey", {"keyboard", "key", "nosuch", "key:a"}, 1, "no keyboard key"},
                      ErrorCase{"BadFunction", {"keyboard", "key", "a", "key:nosuch"}, 1, "cannot read the function"},
                      ErrorCase{"BadPosition", {"keyboard", "key", "pos:126", "key:a"}, 1, "pos:N"},
                      ErrorCase{"BadMode", {"keyboard", "lighting", "25"}, 1, "MODE"},
                      ErrorCase{"BadPolling", {"keyboard", "option", "polling", "4"}, 1, "polling"},
                      ErrorCase{"BadDelay", {"keyboard", "repeat", "--delay", "4"}, 1, "--delay"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ZodezctlKeyboard, RepeatIsKeptWhereTheDesktopCannotTakeIt) {
  CtlSandbox box;
  // No display, and no schema: nothing on this desktop takes a key repeat.
  const RunResult set = box.RunRaw({"--json", "keyboard", "repeat", "--delay", "3", "--rate", "2"},
                                   {"XDG_DATA_DIRS=" + box.Root().string()});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const Json::Value json = ParseJsonText(set.out);
  EXPECT_FALSE(json["applied"].asBool());
  EXPECT_EQ(json["delayMs"].asInt(), 1000);
  const Json::Value shown = ParseJsonText(box.RunRaw({"--json", "keyboard", "repeat"}).out);
  EXPECT_EQ(shown["delay"].asInt(), 3);
  EXPECT_EQ(shown["rate"].asInt(), 2);
}

}  // namespace
}  // namespace zodez::test
