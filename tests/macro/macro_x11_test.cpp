// End to end on a real X server: the real program records a macro through
// its editor while xdotool types, and zodezctl reads the saved macro back.
// Checked: exactly the keys typed with their measured gap, nothing captured
// once the recording stopped, and minimising the window ends the capture
// (and saves what was recorded).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <json/reader.h>

#include "app/zodez_process.h"
#include "platform/x11_test_display.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitForFile(const fs::path& file, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

// zodezctl --json macro show NAME in the program's own data folder.
Json::Value ShowMacro(AppSandbox& sandbox, const std::string& name) {
  const ProcessResult shown =
      sandbox.Run({"--json", "macro", "show", name}, {}, fs::path(ZODEZ_BINARY_DIR) / "bin" / "zodezctl");
  Json::Value json;
  Json::Reader().parse(shown.out, json);
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  return json;
}

// "down:4" per event (action and HID usage).
std::vector<std::string> Keys(const Json::Value& macro) {
  std::vector<std::string> keys;
  for (const Json::Value& e : macro["events"]) keys.push_back(e["Action"].asString() + ":" + std::to_string(e["Button"].asInt()));
  return keys;
}

TEST(MacroEndToEnd, RecordsWhatXdotoolTypesAndNothingElse) {
  if (auto why = testing::WhyNoPrivateX11Display()) GTEST_SKIP() << *why;
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  AppSandbox sandbox;
  const fs::path marks = sandbox.Root() / "marks";
  fs::create_directories(marks);
  const std::string m = marks.string();
  const fs::path script = sandbox.Root() / "record.txt";
  std::ofstream(script) << "wait-for mouse/macro_Op_tab 10000\n"
                           "click mouse/macro_Op_tab\n"
                           "click mouse/macro_btn_name_add\n"
                           "click mouse/macro_btn_starredio\n"
                           "expect mouse/macro_btn_stopredio visible\n"
                           "screenshot " + m + "/recording.png\n"
                           "wait 3000\n"
                           "click mouse/macro_btn_stopredio\n"
                           "expect mouse/macro_btn_starredio visible\n"
                           "screenshot " + m + "/stopped.png\n"
                           "wait 1500\n"
                           "click mouse/macro_btn_name_add\n"
                           "click mouse/macro_btn_starredio\n"
                           "expect mouse/macro_btn_stopredio visible\n"
                           "screenshot " + m + "/recording2.png\n"
                           "wait 2000\n"
                           "click minbtn\n"
                           "wait 300\n"
                           "screenshot " + m + "/minimised.png\n"
                           "wait 1500\n"
                           "quit\n";
  const pid_t zodez = sandbox.Start({"--emulate", "mouse", "--ui-script", script.string()},
                                    {{"DISPLAY", std::getenv("DISPLAY")}, {"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_TRUE(WaitForFile(marks / "recording.png", 30s)) << "the recording did not start";
  ASSERT_TRUE(Xdotool("keydown a sleep 0.3 keyup a key b"));
  ASSERT_TRUE(WaitForFile(marks / "stopped.png", 10s));
  ASSERT_TRUE(Xdotool("key c"));  // after the stop: not recorded anywhere
  ASSERT_TRUE(WaitForFile(marks / "recording2.png", 10s));
  ASSERT_TRUE(Xdotool("key x"));
  ASSERT_TRUE(WaitForFile(marks / "minimised.png", 10s)) << "minimising failed";
  ASSERT_TRUE(Xdotool("key y"));  // after minimising: not recorded
  const auto exited = sandbox.Wait(zodez, 30s);
  ASSERT_TRUE(exited.has_value());
  EXPECT_EQ(exited->exitCode, 0) << exited->err;

  const Json::Value first = ShowMacro(sandbox, "macro_1");
  ASSERT_EQ(Keys(first), (std::vector<std::string>{"down:4", "up:4", "down:5", "up:5"})) << first.toStyledString();
  const long held = std::strtol(first["events"][0]["Delay"].asCString(), nullptr, 10);
  EXPECT_GE(held, 250);
  EXPECT_LE(held, 700);
  EXPECT_EQ(first["events"][3]["Delay"].asString(), "0");

  const Json::Value second = ShowMacro(sandbox, "macro_2");
  EXPECT_EQ(Keys(second), (std::vector<std::string>{"down:27", "up:27"})) << second.toStyledString();
}

}  // namespace
}  // namespace zodez::test
