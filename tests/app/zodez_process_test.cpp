// The real zodez program: exit codes, screenshots, signals, single instance.

#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <cstdlib>
#include <fstream>

#include "app/zodez_process.h"
#include "emulator/state_file.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using test::AppSandbox;

// Reads the whole file as bytes; an unopenable file gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ZodezProcessTest, ScreenshotOfTheNoDeviceWindowExitsZero) {
  AppSandbox sandbox;
  const auto png = sandbox.Root() / "none.png";
  // Run waits for the exit, so the program must write the screenshot and quit by itself within
  // Run's 60 seconds.
  const test::ProcessResult result = sandbox.Run({"--emulate", "", "--screenshot", png.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage image(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  // A minimum of 640 by 480 rejects a missing or tiny render.
  EXPECT_GE(image.width(), 640);
  EXPECT_GE(image.height(), 480);
  // The program names the written file on stdout.
  EXPECT_NE(result.out.find("none.png"), std::string::npos);
  // A screenshot run leaves no instance socket behind.
  EXPECT_FALSE(std::filesystem::exists(sandbox.SocketPath()));
}

// What is missing is named, and the exit is not 0.
TEST(ZodezProcessTest, MissingDisplaySkinOrLayoutFails) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> prepare;  // the program's folder
    std::map<std::string, std::string> env;
    // The exit code the program must give for this case.
    int exitCode;
    const char* message;
  };
  // Builds a prepare step that copies the source skin folder next to the program copy and deletes
  // one file from it, so exactly that file is missing.
  const auto copySkinWithout = [](const char* file) {
    return [file](const std::filesystem::path& folder) {
      std::filesystem::copy(ZODEZ_SOURCE_DIR "/skin", folder / "skin", std::filesystem::copy_options::recursive);
      std::filesystem::remove(folder / "skin" / file);
    };
  };
  // A null prepare runs the built program in place; any other prepare, even the empty one of the
  // skin-folder case, runs a copy in a folder that has only what prepare adds. Clearing
  // QT_QPA_PLATFORM removes the offscreen value Start would set. Bad options must give 2, missing
  // files 1.
  const Case cases[] = {
      {"display", nullptr, {{"QT_QPA_PLATFORM", ""}}, 1, "no display"},
      {"skin folder", [](const std::filesystem::path&) {}, {}, 1, "no skin folder"},
      {"resource index", copySkinWithout("res.xml"), {}, 1, "res.xml"},
      {"main layout", copySkinWithout("main.xml"), {}, 1, "XML_MAIN"},
      {"bad option", nullptr, {}, 2, "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppSandbox sandbox;
    std::filesystem::path program;
    // Only cases with a prepare step run the copy, passed to Run as the program.
    if (c.prepare) {
      // A copy of the program in a folder of its own finds its files there.
      const auto folder = sandbox.Root() / "bin";
      std::filesystem::create_directories(folder);
      program = folder / "zodez";
      std::filesystem::copy_file(test::ZodezProgram(), program);
      c.prepare(folder);
    }
    std::vector<std::string> args = {"--emulate", "", "--screenshot", (sandbox.Root() / "x.png").string()};
    // The bad-option case is picked by its label and gets an unknown flag after otherwise valid
    // arguments.
    if (std::string(c.what) == "bad option") args.push_back("--frobnicate");
    const test::ProcessResult result = sandbox.Run(args, c.env, program);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // No failing case may leave a screenshot.
    EXPECT_FALSE(std::filesystem::exists(sandbox.Root() / "x.png"));
  }
}

TEST(ZodezProcessTest, TermSignalEndsTheRunCleanly) {
  // SIGTERM and SIGINT must each end the run with code 0 and the same cleanup.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    AppSandbox sandbox;
    const auto state = sandbox.Root() / "emu.state";
    // The state file is read after the exit and must decode to the one device emulated here.
    const pid_t pid = sandbox.Start({"--emulate", "mouse", "--emulator-state", state.string()});
    ASSERT_GT(pid, 0);
    // Waiting for the socket means the signal reaches a fully started instance.
    ASSERT_TRUE(sandbox.WaitListening(10s));
    // The clock starts before kill, so the check below covers the whole shutdown.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, signal), 0);
    const auto result = sandbox.Wait(pid, 1500ms);
    ASSERT_TRUE(result) << "still running 1.5 s after the signal";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms);
    EXPECT_EQ(result->exitCode, 0) << result->err;
    // A clean end removes the socket file, unlike SIGKILL, which leaves it.
    EXPECT_FALSE(std::filesystem::exists(sandbox.SocketPath()));
    std::vector<emulated::DeviceState> devices;
    std::string error;
    ASSERT_TRUE(emulated::DecodeState(ReadFile(state), devices, error)) << error;
    // One device, matching the single mouse passed to --emulate.
    EXPECT_EQ(devices.size(), 1u);
  }
}

TEST(ZodezProcessTest, KilledInstanceDoesNotBlockTheNextStart) {
  AppSandbox sandbox;
  const pid_t first = sandbox.Start({"--emulate", ""});
  ASSERT_TRUE(sandbox.WaitListening(10s));
  // SIGKILL gives the first copy no chance to clean up; Wait then reaps it.
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(sandbox.Wait(first, 5s));
  // The second copy must take over the leftover socket file and listen.
  const pid_t second = sandbox.Start({"--emulate", ""});
  ASSERT_TRUE(sandbox.WaitListening(10s));
  ASSERT_EQ(::kill(second, SIGTERM), 0);
  const auto result = sandbox.Wait(second, 1500ms);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0) << result->err;
}

TEST(ZodezProcessTest, TwoCopiesStartedTogetherLeaveOne) {
  AppSandbox sandbox;
  const pid_t a = sandbox.Start({"--emulate", ""});
  const pid_t b = sandbox.Start({"--emulate", ""});
  ASSERT_TRUE(sandbox.WaitListening(10s));
  // One of them asks the other forward and ends; the other keeps running.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::optional<test::ProcessResult> ended;
  pid_t survivor = -1;
  // Both copies are polled in turn with 10 ms waits until one ends or 10 s pass; whichever ends
  // first makes the other the survivor.
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    if ((ended = sandbox.Wait(a, 10ms))) survivor = b;
    else if ((ended = sandbox.Wait(b, 10ms))) survivor = a;
  }
  ASSERT_TRUE(ended) << "both copies still run";
  EXPECT_EQ(ended->exitCode, 0) << ended->err;
  // A 200 ms Wait returning nothing means the survivor still runs.
  EXPECT_FALSE(sandbox.Wait(survivor, 200ms)) << "the survivor ended too";
  // The socket still answers, so the copy that ended did not take the survivor's socket with it.
  EXPECT_TRUE(sandbox.WaitListening(1s));
  ASSERT_EQ(::kill(survivor, SIGTERM), 0);
  const auto end = sandbox.Wait(survivor, 1500ms);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exitCode, 0);
}

TEST(ZodezProcessTest, SecondStartAsksTheFirstForwardAndEnds) {
  AppSandbox sandbox;
  // Only the first copy gets ZODEZ_LOG; its stderr is checked at the end for the activation
  // message.
  const pid_t first = sandbox.Start({"--emulate", "mouse"}, {{"ZODEZ_LOG", "1"}});
  ASSERT_TRUE(sandbox.WaitListening(10s));
  // The second copy carries an XDG_ACTIVATION_TOKEN, so its request to the first has a token to
  // send.
  const pid_t second = sandbox.Start({"--emulate", "mouse"}, {{"XDG_ACTIVATION_TOKEN", "tok-42"}});
  const auto started = std::chrono::steady_clock::now();
  // The second copy must hand over and exit with 0 in under 1 s.
  const auto result = sandbox.Wait(second, 1000ms);
  ASSERT_TRUE(result) << "the second copy still runs after 1 s";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
  EXPECT_EQ(result->exitCode, 0) << result->err;
  // The first copy still runs 100 ms later.
  EXPECT_FALSE(sandbox.Wait(first, 100ms)) << "the first copy ended";
  ASSERT_EQ(::kill(first, SIGTERM), 0);
  const auto end = sandbox.Wait(first, 1500ms);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exitCode, 0);
  // The first copy's log records that it was activated.
  EXPECT_NE(end->err.find("activated by another instance"), std::string::npos) << end->err;
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

// A script file in the sandbox.
std::string WriteScript(const AppSandbox& sandbox, const std::string& name, const std::string& text) {
  const auto path = sandbox.Root() / name;
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is used.
  std::ofstream(path) << text;
  return path.string();
}

TEST(ZodezProcessTest, UiScriptRunsAgainstTheRealWindow) {
  AppSandbox sandbox;
  const auto shot = sandbox.Root() / "shot.png";
  // One command per line; text after # is ignored, as on the click line, since the run must still
  // end with 0.
  const std::string script = WriteScript(sandbox, "walk.txt",
                                         "expect No_device_Link visible\n"
                                         "plug mouse\n"
                                         "wait 500\n"
                                         "unplug mouse\n"
                                         "wait-for No_device_Link 3000\n"
                                         "click closebtn   # hides to the tray or minimises\n"
                                         "wait 100\n"
                                         "screenshot " + shot.string() + "\n"
                                         "quit\n");
  // With --ui-script the program runs the commands against its own window and exits with the code
  // quit gives.
  const test::ProcessResult result = sandbox.Run({"--emulate", "", "--ui-script", script});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
  // The script run leaves no socket behind.
  EXPECT_FALSE(std::filesystem::exists(sandbox.SocketPath()));
}

// Two devices at the start: the mouse, found first, is selected; unplugging
// it selects the pad; unplugging the pad leaves the no-device panel.
TEST(ZodezProcessTest, UiScriptWalksTheDeviceSelector) {
  AppSandbox sandbox;
  const std::string script = WriteScript(sandbox, "devices.txt",
                                         "wait-for mouse/device_key_panel 5000\n"
                                         "expect pad/device_key_panel visible false\n"
                                         "expect No_device_Link visible false\n"
                                         "unplug mouse\n"
                                         "wait-for pad/device_key_panel 3000\n"
                                         "expect mouse/device_key_panel visible false\n"
                                         "unplug pad\n"
                                         "wait-for No_device_Link 3000\n"
                                         "expect No_device_Link visible true\n"
                                         "expect pad/device_key_panel visible false\n");
  // mouse,pad emulates two devices at once for the script above.
  const test::ProcessResult result = sandbox.Run({"--emulate", "mouse,pad", "--ui-script", script});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(ZodezProcessTest, ScreenshotWithTwoDevicesExitsZero) {
  AppSandbox sandbox;
  const auto png = sandbox.Root() / "both.png";
  const test::ProcessResult result = sandbox.Run({"--emulate", "mouse,pad", "--screenshot", png.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Two devices must not keep a screenshot run from writing its file and exiting with 0.
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(ZodezProcessTest, UiScriptFailuresEndWithThreeAndTheLine) {
  struct Case {
    const char* script;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"click closebtn\nclick no_such_control\n", 3, "ui-script:2:"},
      {"expect nodevice_ok_btn text \"Nope\"\n", 3, "ui-script:1:"},
      {"wait\n", 3, "ui-script:1:"},  // does not parse: nothing runs
      {"quit 7\n", 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    AppSandbox sandbox;
    const test::ProcessResult result =
        sandbox.Run({"--emulate", "", "--ui-script", WriteScript(sandbox, "s.txt", c.script)});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // find of the expected text must succeed; an empty text is found at position 0.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

// The settings window opened from the real main window registers the
// program with the session: a valid "zodez.desktop" starting it minimised.
TEST(ZodezProcessTest, SettingsWindowRegistersAutostart) {
  AppSandbox sandbox;
  const auto shot = sandbox.Root() / "settings.png";
  const std::string script = WriteScript(sandbox, "autostart.txt",
                                         "click setbtn   # the steps below run while it is open\n"
                                         "wait-for device_launch_app 3000\n"
                                         "set device_launch_app 1\n"
                                         "expect device_launch_app checked\n"
                                         "screenshot " + shot.string() + "\n"
                                         "key Escape\n"
                                         "wait 200\n"
                                         "expect device_launch_app visible false\n"
                                         "quit\n");
  // XDG_CONFIG_DIRS points into the sandbox, so lookups through the XDG search path stay in the
  // sandbox.
  const test::ProcessResult result = sandbox.Run({"--emulate", "mouse", "--ui-script", script},
                                                 {{"XDG_CONFIG_DIRS", (sandbox.Root() / "xdg").string()}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
  // The entry lies under XDG_CONFIG_HOME/autostart, which Start set to the sandbox config folder.
  const auto entry = sandbox.Root() / "config" / "autostart" / "zodez.desktop";
  ASSERT_TRUE(std::filesystem::exists(entry));
  // The entry's command must start the program with --minimized.
  EXPECT_NE(ReadFile(entry).find("--minimized"), std::string::npos);
  // The validator runs only if installed there; its output is discarded and a zero status from
  // std::system means a valid file.
  if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
    const std::string command = "/usr/bin/desktop-file-validate '" + entry.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(entry);
  }
}

// --minimized starts the window out of sight (the offscreen platform has
// no tray, so minimised), running and answering a script.
TEST(ZodezProcessTest, MinimizedStartShowsNoWindow) {
  AppSandbox sandbox;
  const std::string script = WriteScript(sandbox, "hidden.txt",
                                         "expect closebtn visible false\n"
                                         "quit 7\n");
  // quit 7 gives a distinct code, so exit 7 shows the visibility check passed and the script
  // reached its end.
  const test::ProcessResult result = sandbox.Run({"--emulate", "", "--minimized", "--ui-script", script});
  EXPECT_EQ(result.exitCode, 7) << result.err;
  // The help text must list the --minimized option.
  EXPECT_NE(sandbox.Run({"--help"}).out.find("--minimized"), std::string::npos);
}

}  // namespace
}  // namespace zodez
