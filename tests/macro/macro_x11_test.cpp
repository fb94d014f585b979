// End to end on a real X server: the real program records a macro through
// its editor while xdotool types, and zodezctl reads the saved macro back.
// Checked: exactly the keys typed with their measured gap, nothing captured
// once the recording stopped, and minimising the window ends the capture
// (and saves what was recorded). With the keyboard held by another client
// the editor records what is sent to its own window, and only that.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

// The output of xdotool ARGS, or empty when it failed.
std::string XdotoolOutput(const std::string& args) {
  std::string out;
  FILE* pipe = ::popen(("xdotool " + args).c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return ::pclose(pipe) == 0 ? out : std::string();
}

// Another client on the display: it holds the keyboard and has a window of
// its own.
class OtherClient {
 public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 80, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~OtherClient() {
    if (display_) XCloseDisplay(display_);
  }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool GrabKeyboard() {
    if (!display_) return false;
    const int result =
        XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(display_, False);
    return result == GrabSuccess;
  }
  void ReleaseKeyboard() {
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
  }
  std::string WindowId() const { return std::to_string(window_); }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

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

// Another program holds the keyboard: the editor records from its own
// window and says so. Keys typed into its window go in; keys taken by the
// grab or typed into another window do not, nor does anything after the
// stop.
TEST(MacroEndToEnd, WithTheKeyboardHeldElsewhereOnlyKeysSentToTheWindowAreRecorded) {
  if (auto why = testing::WhyNoPrivateX11Display()) GTEST_SKIP() << *why;
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  OtherClient other;
  ASSERT_TRUE(other.GrabKeyboard());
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
                           "expect mouse/macro_capture_status text \"Only keys and clicks in this window are recorded\"\n"
                           "screenshot " + m + "/recording.png\n"
                           "wait 3000\n"
                           "click mouse/macro_btn_stopredio\n"
                           "expect mouse/macro_btn_starredio visible\n"
                           "screenshot " + m + "/stopped.png\n"
                           "wait 1500\n"
                           "quit\n";
  const pid_t zodez = sandbox.Start({"--emulate", "mouse", "--ui-script", script.string()},
                                    {{"DISPLAY", std::getenv("DISPLAY")}, {"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_TRUE(WaitForFile(marks / "recording.png", 30s)) << "the recording did not start";
  std::string ours = XdotoolOutput("search --onlyvisible --pid " + std::to_string(zodez));
  ours = ours.substr(0, ours.find('\n'));
  ASSERT_FALSE(ours.empty()) << "the program's window was not found";
  ASSERT_TRUE(Xdotool("key c"));  // taken by the grab
  // The grab goes; the recording stays on the window's own keys.
  other.ReleaseKeyboard();
  ASSERT_TRUE(Xdotool("windowfocus --sync " + ours + " keydown a sleep 0.3 keyup a"));
  ASSERT_TRUE(Xdotool("windowfocus --sync " + other.WindowId() + " key b"));  // another window
  ASSERT_TRUE(WaitForFile(marks / "stopped.png", 10s));
  ASSERT_TRUE(Xdotool("windowfocus --sync " + ours + " key d"));  // after the stop
  const auto exited = sandbox.Wait(zodez, 30s);
  ASSERT_TRUE(exited.has_value());
  EXPECT_EQ(exited->exitCode, 0) << exited->err;

  const Json::Value macro = ShowMacro(sandbox, "macro_1");
  ASSERT_EQ(Keys(macro), (std::vector<std::string>{"down:4", "up:4"})) << macro.toStyledString();
  const long held = std::strtol(macro["events"][0]["Delay"].asCString(), nullptr, 10);
  EXPECT_GE(held, 250);
  EXPECT_LE(held, 700);
  EXPECT_EQ(macro["events"][1]["Delay"].asString(), "0");
}

}  // namespace
}  // namespace zodez::test
