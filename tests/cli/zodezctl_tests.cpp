// zodezctl end to end on the emulated mouse: what a change leaves in the
// profile and in the mouse's memory, the rules the mouse page keeps, profile
// and macro round trips, and every error path with its exit code.

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "emulator/emulated_devices.h"
#include "cli_error.h"
#include "commands.h"
#include "mouse_session.h"
#include "platform/app_instance.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

constexpr std::size_t kStageBytes = 14;  // first DPI stage in the settings record
// Stages are 9 bytes apart, so stage n starts at 14 + 9*(n-1): stage 2 at 23.
constexpr std::size_t kStageSize = 9;

// The null check does not stop the test; on bad JSON the null value is still returned, and the
// failure message shows both streams.
Json::Value ParseOut(const RunResult& result) {
  Json::Value value = ParseJsonText(result.out);
  EXPECT_FALSE(value.isNull()) << result.out << result.err;
  return value;
}

// The emulated mouse's memory as the state file left it.
std::vector<uint8_t> SavedArea(const std::filesystem::path& state, DeviceArea area) {
  std::string error;
  // A fresh bus per call sees only what the state file holds after the last run.
  auto bus = CreateEmulatedBus("mouse", error);
  EXPECT_TRUE(bus->LoadState(state.string(), error)) << error;
  return bus->FindDevice(EmulatedKind::Mouse)->ReadArea(area);
}

// Shared helper for tests that read the mouse back as JSON; a failed show is reported without
// stopping the test.
Json::Value ShowJson(const CtlSandbox& box) {
  const RunResult shown = box.Run({"--json", "mouse", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  return ParseOut(shown);
}

TEST(ZodezctlDoneWhen, DpiOfStageTwoReadsBackAndSitsInTheSettingsRecord) {
  CtlSandbox box;
  const RunResult set = box.Run({"mouse", "dpi", "2", "1600"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const RunResult shown = box.Run({"mouse", "show"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // The text table has a row starting with stage number 2 followed by two spaces.
  EXPECT_NE(shown.out.find("\n2  "), std::string::npos);
  const Json::Value stage = ShowJson(box)["stages"][1];
  EXPECT_EQ(stage["dpi"].asInt(), 1600);
  const std::vector<uint8_t> record = SavedArea(box.StateFile(), DeviceArea::Settings);
  // Stage 2 starts at byte 23, so its X index sits at bytes 25 (low, 15 for 1600) and 26 (high,
  // 0).
  EXPECT_EQ(record.at(kStageBytes + kStageSize + 2), 15);  // X index, low byte
  EXPECT_EQ(record.at(kStageBytes + kStageSize + 3), 0);
}

// One change, and where mouse show --json must reflect it.
struct SetCase {
  const char* name;
  std::vector<std::string> args;
  // Elements that start with a digit are array indices, the rest member names.
  std::vector<std::string> path;  // member names / array indices into the show document
  // Compared after the value is turned into text, so booleans, numbers and strings can share one
  // type.
  std::string expected;           // the value as text
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

// Walks the path from the root, e.g. {"stages","2","dpi"} becomes root["stages"][2]["dpi"]; an
// element whose first character is a digit is an array index.
const Json::Value& At(const Json::Value& root, const std::vector<std::string>& path) {
  const Json::Value* v = &root;
  for (const std::string& step : path)
    v = std::isdigit(static_cast<unsigned char>(step[0])) ? &(*v)[static_cast<Json::ArrayIndex>(std::stoul(step))]
                                                          : &(*v)[step];
  return *v;
}

// Spells booleans out as "true" and "false" for comparison with SetCase::expected; every other
// value goes through asString.
std::string Text(const Json::Value& v) {
  if (v.isBool()) return v.asBool() ? "true" : "false";
  return v.asString();
}

class ZodezctlSetAndRead : public ::testing::TestWithParam<SetCase> {};

TEST_P(ZodezctlSetAndRead, TheMouseHoldsTheChange) {
  const SetCase& c = GetParam();
  CtlSandbox box;
  const RunResult set = box.Run(c.args);
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // Reads back with a second run, so the change must have been saved between processes.
  EXPECT_EQ(Text(At(ShowJson(box), c.path)), c.expected);
}

// Commands count stages and buttons from 1 and paths count from 0, so button 3 is buttons/2. DPI
// below 100 reads back as 100, 1650 is cut to 1600, and 16000 on stage 6 gives index 159. The
// wheel case is checked through its function text; the other button cases through their six-digit
// code.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlSetAndRead,
    ::testing::Values(
        SetCase{"dpi_below_100", {"mouse", "dpi", "1", "50"}, {"stages", "0", "dpi"}, "100"},
        SetCase{"dpi_cut_to_step", {"mouse", "dpi", "3", "1650"}, {"stages", "2", "dpi"}, "1600"},
        SetCase{"dpi_top", {"mouse", "dpi", "6", "16000"}, {"stages", "5", "index"}, "159"},
        SetCase{"active_stage", {"mouse", "stage", "4"}, {"activeStage"}, "4"},
        SetCase{"stage_disabled", {"mouse", "stage-enable", "3", "off"}, {"stages", "2", "enabled"}, "false"},
        SetCase{"polling", {"mouse", "polling", "1"}, {"polling"}, "1"},
        SetCase{"liftoff", {"mouse", "liftoff", "1"}, {"liftoff"}, "1"},
        SetCase{"lighting_color", {"mouse", "lighting", "5", "--color", "102030"}, {"lighting", "color"}, "102030"},
        SetCase{"lighting_speed", {"mouse", "lighting", "2", "--speed", "1"}, {"lighting", "speed"}, "1"},
        SetCase{"lighting_mode", {"mouse", "lighting", "8", "--brightness", "2"}, {"lighting", "mode"}, "8"},
        SetCase{"lighting_multicolor", {"mouse", "lighting", "1", "--multicolor", "off"}, {"lighting", "multicolor"}, "false"},
        SetCase{"key_combo", {"mouse", "button", "3", "key:ctrl+a"}, {"buttons", "2", "code"}, "200104"},
        SetCase{"media", {"mouse", "button", "4", "media:play"}, {"buttons", "3", "code"}, "30CD00"},
        SetCase{"dpi_function", {"mouse", "button", "5", "dpi:cycle"}, {"buttons", "4", "code"}, "130300"},
        SetCase{"fire", {"mouse", "button", "3", "fire:20:5"}, {"buttons", "2", "code"}, "141405"},
        SetCase{"swing", {"mouse", "button", "3", "swing:right:5:3:2"}, {"buttons", "2", "code"}, "113285"},
        SetCase{"wheel", {"mouse", "button", "3", "wheel:down:3:0:1"}, {"buttons", "2", "function"}, "wheel:down:3:0:1"},
        SetCase{"gun", {"mouse", "button", "3", "gun:2"}, {"buttons", "2", "code"}, "720100"},
        SetCase{"no_function", {"mouse", "button", "3", "none"}, {"buttons", "2", "code"}, "000000"},
        SetCase{"left_on_another_button", {"mouse", "button", "2", "left"}, {"buttons", "1", "code"}, "100100"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ZodezctlButtons, ReassignedButtonsKeepTheirSlotsAcrossRuns) {
  CtlSandbox box;
  // Swapping left and right in two runs: the second run must still find the
  // right button's slot although it no longer carries its factory code.
  ASSERT_EQ(box.Run({"mouse", "button", "2", "left"}).exitCode, 0);
  // The second run must locate button 1's slot though it now holds the left-click code.
  ASSERT_EQ(box.Run({"mouse", "button", "1", "right"}).exitCode, 0);
  ASSERT_EQ(box.Run({"mouse", "button", "8", "key:f5"}).exitCode, 0);
  // Setting f5 and then default on button 8 must bring back its factory entry.
  ASSERT_EQ(box.Run({"mouse", "button", "8", "default"}).exitCode, 0);
  const std::vector<uint8_t> table = SavedArea(box.StateFile(), DeviceArea::KeyTable);
  // Slot 0 and slot 1 are 3 bytes each; after the swap they hold 10 02 00 and 10 01 00, whereas
  // left is 100100 on button 2 in the SetCase table.
  EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 6), (std::vector<uint8_t>{0x10, 0x02, 0x00, 0x10, 0x01, 0x00}));
  // Bytes 27 to 29 must hold 14 64 03 after the default on button 8.
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 27, table.begin() + 30), (std::vector<uint8_t>{0x14, 0x64, 0x03}));
}

TEST(ZodezctlProfiles, SwitchingProfilesWritesTheSelectedOneToTheMouse) {
  CtlSandbox box;
  ASSERT_EQ(box.Run({"mouse", "dpi", "2", "1600"}).exitCode, 0);
  // A new profile starts from defaults, where stage 2 reads 800.
  ASSERT_EQ(box.Run({"profile", "add"}).exitCode, 0);  // a default profile, selected and written
  EXPECT_EQ(ShowJson(box)["stages"][1]["dpi"].asInt(), 800);
  // Selecting Profile1 again writes its 1600 back to the mouse.
  ASSERT_EQ(box.Run({"profile", "select", "Profile1"}).exitCode, 0);
  EXPECT_EQ(ShowJson(box)["stages"][1]["dpi"].asInt(), 1600);
}

TEST(ZodezctlProfiles, ExportImportRenameRoundTrip) {
  CtlSandbox box;
  ASSERT_EQ(box.Run({"mouse", "dpi", "2", "1600"}).exitCode, 0);
  // The ".Json" spelling matches the profile documents in MouseFolder.
  const std::string exported = (box.Root() / "out.Json").string();
  ASSERT_EQ(box.Run({"profile", "export", exported}).exitCode, 0);
  // The import becomes the second, selected profile, which rename then targets.
  const RunResult imported = box.Run({"profile", "import", exported});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  ASSERT_EQ(box.Run({"profile", "rename", "Game"}).exitCode, 0);
  const Json::Value list = ParseOut(box.Run({"--json", "profile", "list"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["name"].asString(), "Game");
  EXPECT_TRUE(list[1]["selected"].asBool());
  // The imported profile carries the exported settings.
  const Json::Value document = ReadJsonDocument(box.MouseFolder() / (list[1]["id"].asString() + ".Json"));
  // 15 is the stage-2 X index that 1600 DPI produced in the settings-record test.
  EXPECT_EQ(document["Device"][0]["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), 15);
  ASSERT_EQ(box.Run({"profile", "copy", "Game"}).exitCode, 0);
  // Deleting "1" leaves Game first and its copy second, as the list checked next shows.
  ASSERT_EQ(box.Run({"profile", "delete", "1"}).exitCode, 0);
  const Json::Value after = ParseOut(box.Run({"--json", "profile", "list"}));
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["name"].asString(), "Game");
  EXPECT_EQ(after[1]["name"].asString(), "Game copy");
}

TEST(ZodezctlMacros, ImportAssignDeleteKeepsButtonsConsistent) {
  CtlSandbox box;
  const std::filesystem::path mac = box.Root() / "jump.mac";
  // A two-event macro file, one key down and one key up.
  std::ofstream(mac) << R"({"MacroName":"jump","Guid":"x","Version":64,
    "Events":[{"Type":10,"Action":"down","Button":44,"Delay":"20"},{"Type":10,"Action":"up","Button":44,"Delay":"30"}]})";
  ASSERT_EQ(box.Run({"macro", "import", mac.string()}).exitCode, 0);
  const Json::Value list = ParseOut(box.Run({"--json", "macro", "list"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["events"].asInt(), 2);
  const std::string name = list[0]["name"].asString();
  // The name comes from the list, since the import may not keep "jump".
  const RunResult assigned = box.Run({"mouse", "button", "3", "macro:" + name + ":x4"});
  ASSERT_EQ(assigned.exitCode, 0) << assigned.err;
  // The function text must come back exactly as given, mode suffix included.
  EXPECT_EQ(ShowJson(box)["buttons"][2]["function"].asString(), "macro:" + name + ":x4");
  // The macro image reached the mouse: magic, one macro of two events.
  const std::vector<uint8_t> macros = SavedArea(box.StateFile(), DeviceArea::Macro);
  EXPECT_EQ(std::vector<uint8_t>(macros.begin(), macros.begin() + 6), (std::vector<uint8_t>{0xAA, 0x55, 30, 0, 1, 0}));
  const std::string copy = (box.Root() / "back.mac").string();
  ASSERT_EQ(box.Run({"macro", "export", name, copy}).exitCode, 0);
  EXPECT_EQ(ReadJsonDocument(copy)["Events"].size(), 2u);
  ASSERT_EQ(box.Run({"macro", "delete", name}).exitCode, 0);
  // The profile's button went back to its default with the macro gone.
  const RunResult button = box.Run({"--json", "mouse", "button", "3"});
  // Button 3's profile function falls back to its default, "middle", once the macro is gone.
  EXPECT_EQ(ParseOut(button)["profileFunction"].asString(), "middle");
}

// Commands that must fail, after optional setup commands, with their exit
// code and a part of the message that says what to do.
struct ErrorCase {
  const char* name;
  // Commands run through Run, with the emulated mouse, before the failing one.
  std::vector<std::vector<std::string>> setup;
  std::vector<std::string> args;
  // When false, the args go to RunRaw unchanged, so each case supplies its own --emulate if it
  // needs one.
  bool emulatedMouse;  // run with --emulate mouse --emulator-state
  int exitCode;
  // Part of stderr, not the whole message.
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ZodezctlErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each case fails twice in one sandbox, once as text and once with --json, and the second run sees
// any state the first left behind.
TEST_P(ZodezctlErrors, ExitCodeAndMessage) {
  const ErrorCase& c = GetParam();
  CtlSandbox box;
  // A failing setup step stops the case and names the step's first word.
  for (const auto& step : c.setup) ASSERT_EQ(box.Run(step).exitCode, 0) << step.front();
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a == "@root") a = box.Root().string();
  const RunResult result = c.emulatedMouse ? box.Run(args) : box.RunRaw(args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;

  // With --json the same failure is also one document on stdout.
  args.insert(args.begin(), "--json");
  const RunResult asJson = c.emulatedMouse ? box.Run(args) : box.RunRaw(args);
  EXPECT_EQ(asJson.exitCode, c.exitCode) << asJson.err;
  const Json::Value document = ParseJsonText(asJson.out);
  EXPECT_EQ(document["error"]["exit"].asInt(), c.exitCode) << asJson.out;
  // Only exit and a non-empty message are required in the JSON error; the message wording is
  // checked in the text run.
  EXPECT_FALSE(document["error"]["message"].asString().empty()) << asJson.out;
}

// Leaves stage 1 as the only enabled stage, so last_enabled_stage must refuse disabling it.
const std::vector<std::string> kDisableStages2To6[] = {{"mouse", "stage-enable", "2", "off"}, {"mouse", "stage-enable", "3", "off"},
                                                       {"mouse", "stage-enable", "4", "off"}, {"mouse", "stage-enable", "5", "off"},
                                                       {"mouse", "stage-enable", "6", "off"}};

// Exit 1 is bad input or usage, 2 a missing device kind, 4 a file problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZodezctlErrors,
    ::testing::Values(
        ErrorCase{"no_command", {}, {}, false, 1, "Usage: zodezctl"},
        ErrorCase{"unknown_command", {}, {"frobnicate"}, false, 1, "unknown command"},
        ErrorCase{"unknown_mouse_command", {}, {"mouse", "spin"}, true, 1, "unknown mouse command"},
        ErrorCase{"unknown_option", {}, {"mouse", "show", "--fast"}, true, 1, "unknown option --fast"},
        ErrorCase{"unknown_emulated_kind", {}, {"--emulate", "toaster", "devices"}, false, 1, "toaster"},
        ErrorCase{"state_without_emulate", {}, {"--emulator-state", "x.bin", "devices"}, false, 1, "only works with --emulate"},
        ErrorCase{"stage_out_of_range", {}, {"mouse", "dpi", "7", "800"}, true, 1, "STAGE must be 1-6"},
        ErrorCase{"dpi_too_high", {}, {"mouse", "dpi", "2", "16100"}, true, 1, "DPI must be 0-16000"},
        ErrorCase{"dpi_not_a_number", {}, {"mouse", "dpi", "2", "fast"}, true, 1, "whole number"},
        ErrorCase{"dpi_missing_operand", {}, {"mouse", "dpi", "2"}, true, 1, "usage: zodezctl mouse dpi STAGE DPI"},
        ErrorCase{"polling_out_of_range", {}, {"mouse", "polling", "5"}, true, 1, "INDEX must be 0-4"},
        ErrorCase{"lighting_mode", {}, {"mouse", "lighting", "9"}, true, 1, "MODE must be 0-8"},
        ErrorCase{"lighting_color", {}, {"mouse", "lighting", "1", "--color", "12345"}, true, 1, "RRGGBB"},
        ErrorCase{"bad_function", {}, {"mouse", "button", "3", "key:ctrl+nokey"}, true, 1, "no key is called"},
        ErrorCase{"unknown_macro", {}, {"mouse", "button", "3", "macro:none"}, true, 1, "no macro"},
        ErrorCase{"last_left_click", {}, {"mouse", "button", "1", "right"}, true, 1, "only left-click button"},
        ErrorCase{"last_enabled_stage",
                  {std::begin(kDisableStages2To6), std::end(kDisableStages2To6)},
                  {"mouse", "stage-enable", "1", "off"}, true, 1, "only enabled stage"},
        ErrorCase{"no_mouse", {}, {"--emulate", "pad", "mouse", "show"}, false, 2, "no mouse found: add mouse to --emulate"},
        ErrorCase{"profile_name_with_space", {}, {"profile", "rename", "my game"}, true, 1, "spaces"},
        ErrorCase{"delete_last_profile", {}, {"profile", "delete", "1"}, true, 1, "last profile"},
        ErrorCase{"select_unknown_profile", {}, {"profile", "select", "Nope"}, true, 1, "no profile \"Nope\""},
        ErrorCase{"unknown_kind", {}, {"profile", "--kind", "toaster", "list"}, false, 1, "unknown device kind"},
        ErrorCase{"import_missing_profile", {}, {"profile", "import", "@root/missing.Json"}, true, 4, "not a profile document"},
        ErrorCase{"export_into_missing_folder", {}, {"profile", "export", "@root/no/such/dir/p.Json"}, true, 4, "cannot export"},
        ErrorCase{"show_unknown_macro", {}, {"macro", "show", "ghost"}, false, 1, "no macro \"ghost\""},
        ErrorCase{"import_missing_macro", {}, {"macro", "import", "@root/missing.mac"}, false, 4, "cannot import"},
        ErrorCase{"update_without_server", {}, {"update", "check"}, false, 1, "no update server is configured"}),
    [](const auto& param) { return std::string(param.param.name); });

// A state file that cannot be read is exit 4, and the file must keep its exact bytes.
TEST(ZodezctlErrors, DamagedEmulatorStateIsAFileErrorAndStaysUntouched) {
  CtlSandbox box;
  std::ofstream(box.StateFile()) << "not a state file";
  const RunResult result = box.Run({"mouse", "dpi", "2", "800"});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_NE(result.err.find("remove it to start from factory state"), std::string::npos) << result.err;
  std::ifstream in(box.StateFile());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a state file");
}

TEST(ZodezctlAppRunning, DevicesAreLeftAloneWhileFilesStayReadable) {
  CtlSandbox box;
  // Runs before the listener exists.
  ASSERT_EQ(box.Run({"profile", "list"}).exitCode, 0);
  // The socket must be in RuntimeFolder, where the child's XDG_RUNTIME_DIR points.
  AppInstanceListener app(box.RuntimeFolder() / kAppInstanceSocketName);
  ASSERT_TRUE(app.Listening()) << app.Error();
  const std::vector<std::vector<std::string>> refused = {
      {"mouse", "dpi", "2", "1600"}, {"mouse", "show"}, {"mouse", "reset"}, {"profile", "select", "1"}, {"profile", "add"}};
  for (const auto& args : refused) {
    const RunResult result = box.Run(args);
    // args[1] names which refused command failed.
    EXPECT_EQ(result.exitCode, 3) << args[1];
    EXPECT_NE(result.err.find("application is running"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(box.StateFile()));  // nothing reached the mouse
  // Reading profiles is still allowed while the application listens.
  const RunResult list = box.Run({"--json", "profile", "list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(ParseOut(list).size(), 1u);  // the refused add changed nothing
  EXPECT_EQ(box.Run({"macro", "list"}).exitCode, 0);
}

// Every help text must exit 0 and go to stdout.
TEST(ZodezctlHelp, EveryCommandHasItsText) {
  CtlSandbox box;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, "Usage: zodezctl [--emulate"},
      {{"devices", "--help"}, "Usage: zodezctl devices"},
      {{"mouse", "--help"}, "Usage: zodezctl mouse SUBCOMMAND"},
      {{"mouse", "dpi", "--help"}, "Usage: zodezctl mouse dpi STAGE DPI"},
      {{"mouse", "button", "--help"}, "macro:NAME[:MODE]"},
      {{"mouse", "lighting", "--help"}, "--multicolor"},
      {{"profile", "--help"}, "export [PROFILE] FILE"},
      {{"macro", "--help"}, "export NAME FILE"},
      {{"update", "check", "--help"}, "--server HOST[:PORT]"}};
  for (const auto& [args, text] : cases) {
    const RunResult result = box.RunRaw(args);
    EXPECT_EQ(result.exitCode, 0) << args.front();
    EXPECT_NE(result.out.find(text), std::string::npos) << result.out;
  }
}

TEST(ZodezctlDevices, ListsEachEmulatedKindWithItsProfile) {
  CtlSandbox box;
  // Kinds are comma-separated, and here they come back in the order given.
  const RunResult result = box.RunRaw({"--json", "--emulate", "mouse,pad,headset", "devices"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Json::Value devices = ParseOut(result);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0]["kind"].asString(), "mouse");
  EXPECT_EQ(devices[0]["vidPid"].asString(), "320f:221f");
  EXPECT_EQ(devices[1]["kind"].asString(), "pad");
  EXPECT_EQ(devices[2]["kind"].asString(), "headset");
  // Only the mouse's profile name is checked.
  EXPECT_EQ(devices[0]["profile"].asString(), "Profile1");
}

TEST(ZodezctlDevices, EmulatedKeyboardTakesTheKeyboardRowsForTheRun) {
  CtlSandbox box;
  const RunResult result = box.RunRaw({"--json", "--emulate", "mouse,keyboard", "devices"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Json::Value devices = ParseOut(result);
  ASSERT_EQ(devices.size(), 2u);
  // keyboard is listed first though named second on the command line.
  EXPECT_EQ(devices[0]["kind"].asString(), "keyboard");  // slot 0 comes first
  EXPECT_EQ(devices[0]["vidPid"].asString(), "320f:5088");
  EXPECT_EQ(devices[1]["kind"].asString(), "mouse");
  // Nothing was written: the IDs hold for that run only.
  EXPECT_FALSE(std::filesystem::exists(box.Root() / "config" / "TZ610 Dozuzu Zodez" / "settings.ini"));
}

}  // namespace
}  // namespace zodez::test

namespace zodez::test {
namespace {

// A mouse that does not answer or refuses, driven in this process so the fault can be
// injected into the emulated device the command talks to.
class ZodezctlDeviceFaults : public ::testing::Test {
 protected:
  // Paths must be set before the Session is built below; TearDown resets them so later tests do
  // not see this sandbox.
  void SetUp() override {
    // The shipped defaults beside the built programs.
    AppPaths::SetCurrent(AppPaths(box_.Root() / "data", std::filesystem::path(ZODEZ_BINARY_DIR) / "bin",
                                  box_.Root() / "config"));
    options_.emulate = "mouse";
    // An in-process session, so the test can reach the emulated mouse through its bus and inject
    // faults.
    session_ = std::make_unique<ctl::Session>(options_);
  }
  void TearDown() override { AppPaths::ResetCurrent(); }

  // Runs "mouse ARGS" and returns the error it ended with (exit 0 if none).
  ctl::CliError RunMouse(std::vector<std::string> args) {
    std::ostringstream text;
    ctl::Output out(text, false);
    ctl::CommandContext context{*session_, out};
    try {
      // Exceptions other than CliError still propagate to the test.
      return ctl::CliError(ctl::RunMouseCommand(context, ctl::CommandWords(std::move(args))), "");
    } catch (const ctl::CliError& error) {
      return error;
    }
  }

  // Declared before session_, so the session is destroyed before the sandbox folder is removed.
  CtlSandbox box_;
  ctl::GlobalOptions options_;
  std::unique_ptr<ctl::Session> session_;
};

TEST_F(ZodezctlDeviceFaults, UnansweredOrRefusedWritesEndWithExitThree) {
  const auto mouse = session_->Bus()->FindDevice(EmulatedKind::Mouse);
  // The configuration read fails: nothing is changed in the profile.
  mouse->InjectFault({.kind = FaultKind::NoAnswer, .times = 1});
  const ctl::CliError unread = RunMouse({"dpi", "2", "1600"});
  EXPECT_EQ(unread.ExitCode(), ctl::kExitDeviceFailed);
  EXPECT_NE(std::string(unread.what()).find("did not answer the configuration read (result 0)"), std::string::npos)
      << unread.what();
  // Clears the fault so the next step starts from a mouse that answers.
  mouse->ClearFaults();

  // The settings write is refused after the configuration read worked: the
  // profile keeps the change and the message says how to send it again.
  mouse->InjectFault({.kind = FaultKind::StatusFailed, .command = 0, .afterPackets = 4, .times = 0});
  const ctl::CliError refused = RunMouse({"dpi", "2", "1600"});
  EXPECT_EQ(refused.ExitCode(), ctl::kExitDeviceFailed);
  EXPECT_NE(std::string(refused.what()).find("mouse apply"), std::string::npos) << refused.what();
  mouse->ClearFaults();
  // Read from disk through the same paths, so stage 2's 15 shows the 1600 change was kept.
  ctl::MouseProfile profile(AppPaths::Current());
  EXPECT_EQ(profile.Editor().Stages().at(1).dpiX, 15);
}

TEST(ZodezctlProfileFiles, DamagedListIsRebuiltWithOneWarningNamingTheKeptFile) {
  CtlSandbox box;
  std::filesystem::create_directories(box.MouseFolder());
  // Not valid JSON, so the profile list cannot be read.
  std::ofstream(box.MouseFolder() / "ProfileList.ini") << "{ not json";
  const RunResult listed = box.Run({"profile", "list"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.err.find("warning"), std::string::npos) << listed.err;
  // The warning must name the file the damaged list was kept as.
  EXPECT_NE(listed.err.find((box.MouseFolder() / "ProfileList.ini.damaged").string()), std::string::npos)
      << listed.err;
  const RunResult again = box.Run({"profile", "list"});
  // The rebuilt list reads cleanly, so the second run prints no warning.
  EXPECT_EQ(again.err.find("warning"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace zodez::test
