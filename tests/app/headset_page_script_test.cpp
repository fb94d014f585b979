// The headset page end to end: the real zodez driven by a ui-script on the
// emulated headset, then zodezctl reading back the light record and what
// the headset's lights hold.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/zodez_process.h"
#include "lighting/hub_light_frame.h"

namespace zodez {
namespace {

using test::AppSandbox;

// Parses TEXT as JSON and records a test failure, with the errors and the text, when parsing
// fails; the value is returned either way.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
  return value;
}

// Six upper-case hex digits, e.g. 10, 200, 255 gives "0AC8FF".
std::string Hex(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
  return text;
}

TEST(HeadsetPageScriptTest, AStaticColourPickedOnThePageIsWhatTheLightsHold) {
  AppSandbox sandbox;
  // Both processes use this state file, so zodezctl reads what the UI run left on the emulated
  // headset.
  const auto state = sandbox.Root() / "headset.state";
  const auto script = sandbox.Root() / "headset.txt";
  // The script types 300 into B and then expects 255, so the field must clamp to a byte before the
  // colour is sent.
  std::ofstream(script) << "wait-for headset/deng_Op_tab 5000\n"
                           "wait 1000                      # the connection: profile, record, stream\n"
                           "select headset/light_combo_modeSelect 3\n"
                           "expect headset/deng_speed_layout enabled false   # static has no speed\n"
                           "set headset/deng_light_slider 4\n"
                           "type headset/deng_edit_R 10\n"
                           "type headset/deng_edit_G 200\n"
                           "type headset/deng_edit_B 300\n"
                           "expect headset/deng_edit_B text 255\n"
                           "wait 500                       # the stream's frame\n"
                           "quit\n";
  // Runs on the offscreen platform, so no display is needed; a non-zero exit fails the test and
  // shows the process's error output.
  const test::ProcessResult ui =
      sandbox.Run({"--emulate", "headset", "--emulator-state", state.string(), "--ui-script", script.string()},
                  {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_EQ(ui.exitCode, 0) << ui.err;
  const test::ProcessResult show = sandbox.Run(
      {"--emulate", "headset", "--emulator-state", state.string(), "--json", "headset", "show"}, {}, ZODEZCTL_PATH);
  ASSERT_EQ(show.exitCode, 0) << show.err;
  const Json::Value headset = ParseJson(show.out);
  EXPECT_EQ(headset["lighting"]["mode"].asInt(), 3);
  // The light record keeps the picked colour unscaled (10, 200, 255 as 0AC8FF), while the lights
  // below hold it scaled for brightness level 4.
  EXPECT_EQ(headset["lighting"]["color"].asString(), "0AC8FF");
  EXPECT_EQ(headset["profileLighting"]["color"].asString(), "0AC8FF");
  ASSERT_EQ(headset["lights"].size(), lighting::kHubLightCount) << show.out;
  const uint8_t level = lighting::BrightnessOf(4);
  const std::string held =
      Hex(lighting::HubLightValue(10, level), lighting::HubLightValue(200, level), lighting::HubLightValue(255, level));
  // Every hub light must hold the same scaled colour.
  for (const Json::Value& light : headset["lights"]) EXPECT_EQ(light.asString(), held);
}

}  // namespace
}  // namespace zodez
