// The real programs in the private PipeWire session: zodezctl's equaliser
// preset (held) and the headset page's preset button leave the equaliser in
// front of the stand-in headset sink with the preset's ten gains, and each
// program's end leaves no filter and no drop-in behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../profile/temp_folder.h"
#include "pipewire_test_session.h"
#include "platform/audio_control.h"
#include "platform/pipewire_filter_config.h"

// The child inherits the session's environment, apart from the variables Program replaces.
extern char** environ;

namespace zodez {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pwtest::Dump;
using pwtest::NodeNamed;
using pwtest::WaitFor;

constexpr const char* kStandInSink = "zodez-test.headset-sink";
constexpr AudioEqCurve kPreset2 = {7, 11, 6, -3, -11, -1, 6, 13, 6, 13};
// Preset 5 is flat: every band at 0.
constexpr AudioEqCurve kPreset5 = {};

using pwtest::EqualizerGainsAre;

bool FeedsTheStandIn() { return pwtest::FeedsOnly(std::string(kEqualizerOutputNodeName), kStandInSink); }

// A filter counts as gone only when both its sink and its output node have left the graph.
bool NoFilterLeft() {
  const Json::Value dump = Dump();
  return NodeNamed(dump, std::string(kEqualizerNodeName)).isNull() &&
         NodeNamed(dump, std::string(kEqualizerOutputNodeName)).isNull();
}

// A program of the build run with private profile folders (the drop-in
// folder is inside them too), ended by a signal or by itself.
class Program {
 public:
  Program(const fs::path& home, std::vector<std::string> args) {
    // The offscreen screen is as large as a desktop's, so the whole page fits.
    const fs::path screen = home / "screen.json";
    // The screen file is Qt's offscreen configuration, sized like a desktop so the whole page
    // fits.
    std::ofstream(screen) << R"({"screens":[{"name":"offscreen","x":0,"y":0,"width":1920,"height":1080,)"
                             R"("logicalDpi":96}]})";
    std::vector<std::string> own = {"XDG_CONFIG_HOME=" + (home / "config").string(),
                                    "XDG_DATA_HOME=" + (home / "data").string(),
                                    "QT_QPA_PLATFORM=offscreen:configfile=" + screen.string()};
    std::vector<char*> env;
    // Inherited entries for the three variables set here are dropped, so each appears only once in
    // the child's environment.
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const bool replaced = std::any_of(own.begin(), own.end(), [&](const std::string& o) {
        // The comparison includes the '=' so a longer variable name that starts with the same text
        // is kept.
        return entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
      });
      if (!replaced) env.push_back(*e);
    }
    // env points into own's strings, which live until the spawn below.
    for (std::string& entry : own) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // posix_spawn does no PATH search, so argv[0] must be a full path, as Bin gives.
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
  }
  ~Program() {
    if (pid_ > 0) {
      // A program still running when the test ends is killed and reaped, so a failed assertion
      // leaves nothing behind.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // The exit code once it ended (after SIGNAL, when one is given).
  int End(int signal = 0) {
    if (pid_ <= 0) return -1;
    if (signal != 0) kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // As shells do, a signal death is reported as 128 plus the signal number; a SIGTERM handled
    // cleanly returns 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

class PipeWireEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    const std::string why = pwtest::SessionUnavailableReason();
    if (!why.empty()) GTEST_SKIP() << why;
    // Each test needs an empty graph to start from, or its checks could pass on an earlier test's
    // filter.
    ASSERT_TRUE(NoFilterLeft()) << "an earlier test left a filter";
  }
  // ZODEZ_BINARY_DIR must be defined at build time; the programs live in its bin folder.
  std::string Bin(const char* name) const { return (fs::path(ZODEZ_BINARY_DIR) / "bin" / name).string(); }
  bool DropInLeft() const {
    // This is the drop-in path under the program's private XDG_CONFIG_HOME, following the same
    // rule as DefaultDropInFolder.
    return fs::exists(home_.path() / "config" / "pipewire" / "pipewire.conf.d" / std::string(kDropInFileName));
  }

  TempFolder home_;
};

TEST_F(PipeWireEndToEnd, ZodezctlHoldsThePresetInFrontOfTheHeadsetUntilItEnds) {
  struct Case {
    const char* preset;
    AudioEqCurve gains;
  };
  for (const Case& c : {Case{"2", kPreset2}, Case{"5", kPreset5}}) {
    SCOPED_TRACE(c.preset);
    // --hold keeps zodezctl running with the preset applied until the test sends SIGTERM.
    Program ctl(home_.path(), {Bin("zodezctl"), "--emulate", "headset", "headset", "audio", "eq", "preset", c.preset,
                               "--hold"});
    ASSERT_TRUE(ctl.Started());
    EXPECT_TRUE(WaitFor(FeedsTheStandIn, 10s)) << "the equaliser is not in front of the stand-in sink";
    EXPECT_TRUE(WaitFor([&] { return EqualizerGainsAre(c.gains); })) << "the gains are not the preset's";
    EXPECT_EQ(ctl.End(SIGTERM), 0);
    EXPECT_TRUE(WaitFor(NoFilterLeft)) << "the filter outlived zodezctl";
    EXPECT_FALSE(DropInLeft());
  }
}

TEST_F(PipeWireEndToEnd, ThePagesPresetPlaysWhileTheWindowRunsAndLeavesWithIt) {
  const fs::path script = home_.path() / "preset.ui";
  // The script waits for the panel, opens the tab and clicks preset 2; the final long wait keeps
  // the window running until the test's SIGTERM ends it.
  std::ofstream(script) << "wait-for headset/device_key_panel 10000\n"
                           "wait 800\n"
                           "click headset/6533_voice_Op_tab\n"
                           "wait 300\n"
                           "click headset/6533_eq_option_2\n"
                           "wait 60000\n";
  Program app(home_.path(), {Bin("zodez"), "--emulate", "headset", "--ui-script", script.string()});
  ASSERT_TRUE(app.Started());
  EXPECT_TRUE(WaitFor(FeedsTheStandIn, 20s)) << "the equaliser is not in front of the stand-in sink";
  EXPECT_TRUE(WaitFor([] { return EqualizerGainsAre(kPreset2); }, 20s)) << "the gains are not preset 2's";
  // Exit code 0 after SIGTERM shows the window shut down normally, removing its filter and writing
  // no drop-in.
  EXPECT_EQ(app.End(SIGTERM), 0);
  EXPECT_TRUE(WaitFor(NoFilterLeft)) << "the filter outlived the window";
  EXPECT_FALSE(DropInLeft());
}

}  // namespace
}  // namespace zodez
