// The keyboard page end to end: the real zodez driven by a ui-script on the
// emulated keyboard, then zodezctl and the emulator's state file saying what
// reached the keyboard.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/zodez_process.h"
#include "emulator/state_file.h"
#include "protocol/keyboard_layout.h"

namespace zodez {
namespace {

using test::AppSandbox;

// A full-HD test screen without a display server, so the page gets its
// desktop size and the key repeat service touches no real desktop.
std::map<std::string, std::string> DesktopScreen(const AppSandbox& sandbox) {
  const auto screen = sandbox.Root() / "screen.json";
  std::ofstream(screen) << R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return {{"QT_QPA_PLATFORM", "offscreen:configfile=" + screen.string()}, {"DISPLAY", ""}};
}

class KeyboardPageScript : public ::testing::Test {
 protected:
  void RunScript(const std::string& steps) {
    const auto script = sandbox_.Root() / "keyboard.txt";
    std::ofstream(script) << "wait-for keyboard/deng_Op_tab 5000\n"
                             "wait 1000                      # the connection's read and writes\n"
                          << steps << "wait 500\nquit\n";
    const test::ProcessResult ui =
        sandbox_.Run({"--emulate", "keyboard", "--emulator-state", state_.string(), "--ui-script", script.string()},
                     DesktopScreen(sandbox_));
    ASSERT_EQ(ui.exitCode, 0) << ui.err;
  }

  Json::Value Show() {
    const test::ProcessResult show =
        sandbox_.Run({"--emulate", "keyboard", "--emulator-state", state_.string(), "--json", "keyboard", "show"},
                     {{"DISPLAY", ""}}, ZODEZCTL_PATH);
    EXPECT_EQ(show.exitCode, 0) << show.err;
    Json::Value value;
    std::istringstream in(show.out);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << show.out;
    return value;
  }

  // An area of the emulated keyboard's memory, from the state file.
  std::vector<uint8_t> Area(DeviceArea area) {
    std::ifstream in(state_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<emulated::DeviceState> devices;
    std::string error;
    EXPECT_TRUE(emulated::DecodeState(bytes, devices, error)) << error;
    for (const emulated::DeviceState& device : devices)
      if (device.kind == EmulatedKind::Keyboard) return device.areas.at(area);
    ADD_FAILURE() << "no keyboard in the state file";
    return {};
  }

  AppSandbox sandbox_;
  std::filesystem::path state_ = sandbox_.Root() / "keyboard.state";
};

// Esc set to F1 on the keys tab and saved: the keyboard's key table has F1
// in Esc's slot, and every other key, the lighting and the options are what
// they were after the page's own connection.
TEST_F(KeyboardPageScript, KeySetToF1AndSavedReachesTheKeyTableAndNothingElse) {
  ASSERT_NO_FATAL_FAILURE(RunScript(""));
  Json::Value before = Show();
  ASSERT_EQ(before["keys"][0]["deviceCode"].asString(), "200029") << before["keys"][0];
  ASSERT_NO_FATAL_FAILURE(RunScript(
      "click keyboard/key_Op_tab\n"
      "click keyboard/key_0                       # Esc\n"
      "select keyboard/keyset_function_combo 6     # a keyboard key\n"
      "click keyboard/keyset_keyboard_text_edit\n"
      "key F1\n"
      "click keyboard/key_butt_keysave\n"
      "expect keyboard/key_0 text F1\n"
      "click keyboard/key_butt_prosave\n"));
  Json::Value after = Show();
  EXPECT_EQ(after["keys"][0]["deviceCode"].asString(), "20003A") << after["keys"][0];
  EXPECT_EQ(after["keys"][0]["code"].asString(), "20003A");
  after["keys"][0] = before["keys"][0] = Json::nullValue;
  EXPECT_EQ(after, before);
}

// Per-key mode, every key dark, then S clicked: the keyboard's LED bitmap
// (light memory 0-20) has S's bit alone (position 65: byte 65 % 21 = 2,
// bit 65 / 21 = 3), and its record says mode 20.
TEST_F(KeyboardPageScript, PerKeyColourReachesTheLightMemory) {
  ASSERT_NO_FATAL_FAILURE(RunScript(
      "select keyboard/light_combo_modeSelect 20\n"
      "click keyboard/custom_off_color_btn\n"
      "click keyboard/key_65\n"));
  const std::vector<uint8_t> memory = Area(DeviceArea::LightMemory);
  ASSERT_GE(memory.size(), 21u);
  std::vector<uint8_t> expected(21, 0);
  expected[2] = 1 << 3;
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 21), expected);
  EXPECT_EQ(Show()["lighting"]["mode"].asInt(), 20);
}

// The options tab's polling rate and flags reach the keyboard's settings
// record, each as it was set.
TEST_F(KeyboardPageScript, OptionsReachTheKeyboardsRecord) {
  ASSERT_NO_FATAL_FAILURE(RunScript(
      "click keyboard/system_Op_tab\n"
      "set keyboard/polling_rate_option_1 1\n"
      "expect keyboard/polling_rate_option_1 checked true\n"
      "set keyboard/winlockflag_option 1\n"
      "set keyboard/6flag_option 1\n"
      "set keyboard/wflag_option 0\n"));
  const Json::Value options = Show()["options"];
  EXPECT_EQ(options["polling"].asInt(), 1) << options;
  EXPECT_TRUE(options["winlock"].asBool());
  EXPECT_TRUE(options["6key"].asBool());
  EXPECT_FALSE(options["wflag"].asBool());
}

// The profile's static effect after the connection: the last frame the
// stream sent holds the brightness's alpha at every LED the keys light (and
// nothing else), sent off the UI thread while the page ran.
TEST_F(KeyboardPageScript, StaticLightingIsStreamedToTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(RunScript("select keyboard/light_combo_modeSelect 0\n"));
  const Json::Value light = Show()["lighting"];
  ASSERT_EQ(light["mode"].asInt(), 0);
  const uint8_t alpha = AlphaOfBrightness(static_cast<uint8_t>(light["brightness"].asUInt()));
  ASSERT_NE(alpha, 0);
  const std::vector<uint8_t> frame = Area(DeviceArea::LightStream);
  ASSERT_GE(frame.size(), keyboard_layout::kKeyPositions);
  int lit = 0;
  for (std::size_t led = 0; led < keyboard_layout::kKeyPositions; ++led) {
    EXPECT_TRUE(frame[led] == 0 || frame[led] == alpha) << "LED " << led << ": " << int{frame[led]};
    lit += frame[led] == alpha ? 1 : 0;
  }
  EXPECT_GE(lit, 100);
}

}  // namespace
}  // namespace zodez
