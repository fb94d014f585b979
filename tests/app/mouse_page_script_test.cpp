// The mouse page end to end: the real zodez driven by a ui-script on the
// emulated mouse, then zodezctl reading back what the mouse holds.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/zodez_process.h"

namespace zodez {
namespace {

using test::AppSandbox;

// Parses the text as JSON. A failed parse records a test failure with the reader's errors and the
// raw text, but still returns the value, so later field checks fail visibly rather than crash.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
  return value;
}

// A full-HD test screen: the window gets the size it has on a desktop.
std::map<std::string, std::string> DesktopScreen(const AppSandbox& sandbox) {
  // Writes a Qt offscreen screen configuration with one 1920x1080 screen at 96 DPI and device
  // pixel ratio 1; the returned environment points QT_QPA_PLATFORM at that file.
  const auto screen = sandbox.Root() / "screen.json";
  std::ofstream(screen) << R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return {{"QT_QPA_PLATFORM", "offscreen:configfile=" + screen.string()}};
}

TEST(MousePageScriptTest, StageDpiActiveStagePollingAndAMediaButtonReachTheMouse) {
  AppSandbox sandbox;
  const auto state = sandbox.Root() / "mouse.state";
  const auto script = sandbox.Root() / "mouse.txt";
  // The edit is given 1650 and must show 1600, so the value it keeps differs from the keys typed;
  // the media and save steps run on every pass, even when the button already holds mute.
  std::ofstream(script) << "wait-for mouse/system_Op_tab 5000\n"
                           "wait 1000                      # the connection's read and write\n"
                           "click mouse/system_Op_tab\n"
                           "type mouse/DPI_edit_1 1650\n"
                           "expect mouse/DPI_edit_1 text 1600\n"
                           "set mouse/DPI_rank_check_2 1\n"
                           "set mouse/polling_rate_option_1 1\n"
                           "expect mouse/polling_rate_option_1 checked true\n"
                           "click mouse/key_Op_tab\n"
                           "click mouse/key_3                 # button 4\n"
                           "select mouse/keyset_function_combo 7\n"
                           "select mouse/keyset_media_combo 7  # mute\n"
                           "click mouse/key_butt_keysave       # apply, also when already mute\n"
                           "click mouse/key_butt_prosave\n"
                           "wait 500\n"
                           "quit\n";
  const std::map<std::string, std::string> env = DesktopScreen(sandbox);
  // The emulator state file keeps the emulated mouse's contents between the app run and the
  // zodezctl run that reads them back.
  const std::vector<std::string> run = {"--emulate", "mouse", "--emulator-state", state.string(), "--ui-script",
                                        script.string()};
  // The second pass starts from the state the first pass left, so equal readings show that
  // replaying the script changes nothing further.
  for (int time = 0; time < 2; ++time) {  // the same script twice leaves the same state
    SCOPED_TRACE(time);
    const test::ProcessResult ui = sandbox.Run(run, env);
    ASSERT_EQ(ui.exitCode, 0) << ui.err;
    // ZODEZCTL_PATH runs the command-line tool instead of the app, against the same state file and
    // with no screen environment.
    const test::ProcessResult show = sandbox.Run(
        {"--emulate", "mouse", "--emulator-state", state.string(), "--json", "mouse", "show"}, {}, ZODEZCTL_PATH);
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const Json::Value mouse = ParseJson(show.out);
    // Stage index 1 and button index 3 are the second stage and the fourth button, which the
    // script reaches through DPI_edit_1 and key_3.
    EXPECT_EQ(mouse["stages"][1]["dpi"].asInt(), 1600);
    EXPECT_EQ(mouse["activeStage"].asInt(), 3);
    EXPECT_EQ(mouse["polling"].asInt(), 1);
    EXPECT_EQ(mouse["buttons"][3]["code"].asString(), "30E200") << mouse["buttons"][3];
  }
}

// The profile panel on the mouse page and zodezctl agree on the list: add,
// rename to "Game", copy, delete "Profile1"; a recoil edit on the pointer tab
// lands in its gun's file.
TEST(MousePageScriptTest, ProfileListAfterThePanelMatchesZodezctl) {
  // No emulator state file is passed, so only the profile files in the sandbox tie the app run to
  // zodezctl.
  AppSandbox sandbox;
  const auto script = sandbox.Root() / "profiles.txt";
  // Trace of the list: add makes Profile2, the rename turns it into Game, copy adds "Game copy"
  // (quoted because of its space), and selecting index 0 and deleting Profile1 leaves Game shown.
  // The list is therefore Game and Game copy, with Game selected.
  std::ofstream(script) << "wait-for mouse/device_profile_combo 5000\n"
                           "wait 800\n"
                           "click mouse/profile_fun_spread_btn\n"
                           "click mouse/device_add_btn\n"
                           "expect mouse/device_profile_combo text Profile2\n"
                           "type mouse/device_profile_name_edit Game\n"
                           "click mouse/device_profile_edit_save_btn\n"
                           "expect mouse/device_profile_combo text Game\n"
                           "click mouse/device_copy_btn\n"
                           "expect mouse/device_profile_combo text \"Game copy\"\n"
                           "select mouse/device_profile_combo 0\n"
                           "expect mouse/device_profile_combo text Profile1\n"
                           "click mouse/device_sub_btn\n"
                           "expect mouse/device_profile_combo text Game\n"
                           "click mouse/cursor_Op_tab\n"
                           "click mouse/shoot_gun_op_2\n"
                           "type mouse/bullet_x_eidt 3\n"
                           "type mouse/bullet_delay_eidt 90\n"
                           "click mouse/bullet_op_1          # commits bullet 1's values\n"
                           "wait 300\n"
                           "quit\n";
  const test::ProcessResult ui =
      sandbox.Run({"--emulate", "mouse", "--ui-script", script.string()}, DesktopScreen(sandbox));
  ASSERT_EQ(ui.exitCode, 0) << ui.err;
  const test::ProcessResult list = sandbox.Run({"--json", "profile", "list"}, {}, ZODEZCTL_PATH);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const Json::Value profiles = ParseJson(list.out);
  // Exactly two entries also proves that the deleted Profile1 is gone from the files, not only
  // from the combo.
  ASSERT_EQ(profiles.size(), 2u) << list.out;
  EXPECT_EQ(profiles[0]["name"].asString(), "Game");
  EXPECT_TRUE(profiles[0]["selected"].asBool());
  EXPECT_EQ(profiles[1]["name"].asString(), "Game copy");
  EXPECT_FALSE(profiles[1]["selected"].asBool());

  // The recoil edit is in gun 2's file: bullet 1 is events 0-3 (press,
  // release, horizontal move, vertical move with the bullet's delay).
  std::filesystem::path gun;
  // Searches the whole sandbox for gun 2's recoil file wherever the app stored it; if several
  // files match, the last one found is used.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Root()))
    if (entry.path().filename() == "ShootData_2.Shoot") gun = entry.path();
  ASSERT_FALSE(gun.empty()) << "no recoil file for gun 2";
  std::ifstream in(gun);
  // Reads the whole file into one string before parsing, then keeps only its Events array.
  const Json::Value events = ParseJson(std::string(std::istreambuf_iterator<char>(in), {}))["Events"];
  ASSERT_GE(events.size(), 4u);
  // The x value 3 typed for bullet 1 appears as event 2's Button field, and the delay 90 appears
  // on event 3.
  EXPECT_EQ(events[2]["Button"].asInt(), 3) << events[2];
  EXPECT_EQ(events[3]["Delay"].asInt(), 90) << events[3];
}

// The pad page's profile panel: a profile picked in the combo is what the
// pad then holds.
TEST(PadPageScriptTest, PickedProfileReachesThePad) {
  AppSandbox sandbox;
  const auto state = sandbox.Root() / "pad.state";
  const auto script = sandbox.Root() / "pad.txt";
  // The lighting mode and colour are changed while Profile2 is current, then Profile1 is picked
  // again, so the pad must show Profile1's lighting and not those edits.
  std::ofstream(script) << "wait-for pad/device_profile_combo 5000\n"
                           "wait 1000\n"
                           "click pad/profile_fun_spread_btn\n"
                           "click pad/device_add_btn\n"
                           "expect pad/device_profile_combo text Profile2\n"
                           "select pad/light_combo_modeSelect 4\n"
                           "click pad/color_option_3\n"
                           "wait 300\n"
                           "select pad/device_profile_combo 0\n"
                           "expect pad/device_profile_combo text Profile1\n"
                           "wait 300\n"
                           "quit\n";
  const test::ProcessResult ui = sandbox.Run(
      {"--emulate", "pad", "--emulator-state", state.string(), "--ui-script", script.string()}, DesktopScreen(sandbox));
  ASSERT_EQ(ui.exitCode, 0) << ui.err;
  // The lambda returns a value, so it checks the exit code with EXPECT; gtest's ASSERT macros only
  // compile in functions that return void.
  const auto show = [&] {
    const test::ProcessResult run = sandbox.Run(
        {"--emulate", "pad", "--emulator-state", state.string(), "--json", "pad", "show"}, {}, ZODEZCTL_PATH);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ParseJson(run.out);
  };
  // Profile1 is the factory profile: the wave in red.
  const Json::Value pad = show();
  EXPECT_EQ(pad["lighting"]["mode"].asInt(), 0) << pad;
  EXPECT_EQ(pad["lighting"]["color"].asString(), "FF0000") << pad;
  const test::ProcessResult list =
      sandbox.Run({"--json", "profile", "--kind", "pad", "list"}, {}, ZODEZCTL_PATH);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const Json::Value profiles = ParseJson(list.out);
  ASSERT_EQ(profiles.size(), 2u) << list.out;
  EXPECT_TRUE(profiles[0]["selected"].asBool());
}

}  // namespace
}  // namespace zodez
