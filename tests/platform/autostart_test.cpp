// The XDG autostart entry against scratch XDG folders.

#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zodez {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes for exact comparison. A file that cannot be opened yields an
// empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders first, so entries can be dropped into system folders that do not
// exist yet. The write's success is not checked.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The Exec line's value, or empty.
std::string ExecOf(const std::string& entry) {
  // Takes the first line anywhere in the text that starts with "Exec=", whatever group it is in.
  // `rfind(..., 0)` is a prefix test.
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return "";
}

// Runs desktop-file-validate on a file: empty when it is valid, else its output.
std::string Validate(const fs::path& file) {
  // stderr is merged into the captured text. A file counts as valid only when the tool exits 0 and
  // prints nothing, so any warning counts as a failure. If `popen` fails, a fixed message is
  // returned.
  const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.empty()) return "";
  }
  return output.empty() ? "desktop-file-validate failed" : output;
}

// Uses the shell's `command -v`. Tests skip their validation step when this is false.
bool ValidatorPresent() { return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }

class XdgAutostartTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and test name so concurrent runs do not collide, and it
  // is removed first to clear leftovers. The user folder contains a space, and the two system
  // folders are listed in priority order.
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("autostart." + std::to_string(::getpid()) + "." +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    folders_.user = root_ / "home config" / "autostart";
    folders_.system = {root_ / "xdg1" / "autostart", root_ / "xdg2" / "autostart"};
    autostart_ = CreateXdgAutostart(folders_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path UserFile() const { return folders_.user / kAutostartFileName; }
  fs::path SystemFile(size_t i) const { return folders_.system[i] / kAutostartFileName; }
  // The program file is never created; the tests only use its path, which also contains a space.
  fs::path Program(const std::string& name = "zodez") const { return root_ / "bin dir" / name; }

  fs::path root_;
  XdgAutostartFolders folders_;
  std::unique_ptr<IAutostart> autostart_;
};

// The Exec value quotes the program path and appends --minimized, and must not carry --emulate.
// The validator check comes last, so a skip does not hide the checks above.
TEST_F(XdgAutostartTest, EnableWritesAnEntryThatStartsTheProgramMinimised) {
  EXPECT_FALSE(autostart_->IsEnabled());
  const AutostartResult enabled = autostart_->Enable(Program());
  ASSERT_TRUE(enabled) << enabled.error;
  EXPECT_TRUE(autostart_->IsEnabled());
  const std::string entry = ReadText(UserFile());
  EXPECT_EQ(ExecOf(entry), "\"" + Program().string() + "\" --minimized");
  EXPECT_EQ(entry.find("--emulate"), std::string::npos);
  if (!ValidatorPresent()) GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
  EXPECT_EQ(Validate(UserFile()), "");
}

// The second `Disable` runs with no entry on disk and must still succeed.
TEST_F(XdgAutostartTest, DisableRemovesTheUserEntry) {
  ASSERT_TRUE(autostart_->Enable(Program()));
  const AutostartResult disabled = autostart_->Disable();
  ASSERT_TRUE(disabled) << disabled.error;
  EXPECT_FALSE(fs::exists(UserFile()));
  EXPECT_FALSE(autostart_->IsEnabled());
  EXPECT_TRUE(autostart_->Disable());  // nothing registered: nothing to do
}

// A system entry in the second folder counts as enabled. `Disable` must leave that file alone and
// write a user override instead.
TEST_F(XdgAutostartTest, SystemEntryIsHiddenForTheUser) {
  WriteText(SystemFile(1), "# installed by the package\n[Desktop Entry]\nType=Application\nName=Zodez\n"
                           "Exec=/usr/bin/zodez --minimized\nHidden=false\nActions=Other;\n\n"
                           "[Desktop Action Other]\nName=Other\nExec=/usr/bin/zodez\n");
  EXPECT_TRUE(autostart_->IsEnabled());

  const AutostartResult disabled = autostart_->Disable();
  ASSERT_TRUE(disabled) << disabled.error;
  EXPECT_FALSE(autostart_->IsEnabled());
  const std::string user = ReadText(UserFile());
  // Worked offset: the copied comment line "# installed by the package\n" is 27 characters. So the
  // override keeps that line, puts `Hidden=true` first in the main group, and drops the old
  // `Hidden=false`.
  EXPECT_EQ(user.find("[Desktop Entry]\nHidden=true\nType=Application"), 27u) << user;
  EXPECT_EQ(user.find("Hidden=false"), std::string::npos) << user;
  EXPECT_TRUE(fs::exists(SystemFile(1)));  // never touched
  if (ValidatorPresent()) {
    EXPECT_EQ(Validate(UserFile()), "");
  }

  // Enabling again replaces the override with the user's own entry.
  ASSERT_TRUE(autostart_->Enable(Program()));
  EXPECT_TRUE(autostart_->IsEnabled());
  EXPECT_EQ(ReadText(UserFile()).find("Hidden="), std::string::npos) << ReadText(UserFile());
}

// The user file shadows the system files, and the first system folder shadows the second.
// `Hidden=true` or the GNOME key turns the entry off, but only inside the main group. A user file
// with no [Desktop Entry] group still shadows the system entry and reads as off. `root_` is wiped
// per case so files do not leak between cases.
TEST_F(XdgAutostartTest, WhatIsRegisteredDecides) {
  const std::string on = "[Desktop Entry]\nType=Application\nName=Z\nExec=z\n";
  struct Case {
    const char* name;
    std::optional<std::string> user, system0, system1;
    bool enabled;
  } cases[] = {
      {"nothing", {}, {}, {}, false},
      {"user entry", on, {}, {}, true},
      {"user Hidden=true wins over a system entry", on + "Hidden=true\n", on, {}, false},
      {"user entry wins over a hidden system entry", on, on + "Hidden=true\n", {}, true},
      {"the first system folder wins", {}, on + "Hidden=true\n", on, false},
      {"the second system folder counts", {}, {}, on, true},
      {"GNOME's switch", on + "X-GNOME-Autostart-enabled=false\n", {}, {}, false},
      {"Hidden in another group", on + "[Desktop Action A]\nHidden=true\n", {}, {}, true},
      {"not an entry", std::string("Exec=z\n"), on, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    if (c.user) WriteText(UserFile(), *c.user);
    if (c.system0) WriteText(SystemFile(0), *c.system0);
    if (c.system1) WriteText(SystemFile(1), *c.system1);
    EXPECT_EQ(autostart_->IsEnabled(), c.enabled);
  }
}

TEST_F(XdgAutostartTest, PathsWithSpacesQuotesAndSpecialCharacters) {
  struct Case {
    std::string name;
    std::string exec;  // the Exec value expected, before " --minimized"
  } cases[] = {
      {"plain", "\"DIR/plain\""},
      {"a \"quoted\" name", "\"DIR/a \\\\\"quoted\\\\\" name\""},
      {"back\\slash", "\"DIR/back\\\\\\\\slash\""},
      {"cost $HOME `x`", "\"DIR/cost \\\\$HOME \\\\`x\\\\`\""},
      {"100%", "\"DIR/100%%\""},
      {"it's; (x)", "\"DIR/it's; (x)\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(autostart_->Enable(Program(c.name)));
    std::string expected = c.exec;
    // `Program("")` ends in an empty name, so its `parent_path` is the "bin dir" folder that
    // replaces DIR.
    expected.replace(expected.find("DIR"), 3, Program("").parent_path().string());
    EXPECT_EQ(ExecOf(ReadText(UserFile())), expected + " --minimized");
    if (ValidatorPresent()) {
    EXPECT_EQ(Validate(UserFile()), "");
  }
  }
}

// A newline in the path is refused with a "cannot be written" message. A relative path and a name
// of raw bytes are refused too, and none of the three may leave a file behind.
TEST_F(XdgAutostartTest, FailuresSayWhy) {
  // A path no desktop entry can carry, and a relative one.
  AutostartResult result = autostart_->Enable(Program("line\nbreak"));
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("cannot be written"), std::string::npos) << result.error;
  EXPECT_FALSE(autostart_->Enable("zodez"));
  EXPECT_FALSE(autostart_->Enable(Program("\xff\xfe")));
  EXPECT_FALSE(fs::exists(UserFile()));

  // The user's config folder is a file, so the autostart folder cannot be made
  // (a permission test would not fail for root).
  WriteText(root_ / "home config", "not a folder");
  result = autostart_->Enable(Program());
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("autostart"), std::string::npos) << result.error;
  EXPECT_FALSE(autostart_->IsEnabled());

  // A system entry cannot be hidden there either: the box must not say "off".
  WriteText(SystemFile(0), "[Desktop Entry]\nType=Application\nName=Z\nExec=z\n");
  result = autostart_->Disable();
  EXPECT_FALSE(result);
  EXPECT_TRUE(autostart_->IsEnabled());
}

TEST_F(XdgAutostartTest, AnEntryThatCannotBeRemovedIsReported) {
  // A folder sitting at the entry's path makes removal fail. The error must name that path.
  fs::create_directories(UserFile() / "in the way");  // a folder where the file should be
  const AutostartResult result = autostart_->Disable();
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(UserFile().string()), std::string::npos) << result.error;
}

// An absolute XDG_CONFIG_HOME is used as given. XDG_CONFIG_DIRS is split on colons with relative
// and empty parts dropped. A relative XDG_CONFIG_HOME falls back to HOME/.config, and an unset
// XDG_CONFIG_DIRS gives /etc/xdg. These environment changes stay set for the rest of the process.
TEST(XdgAutostartFolders, FromTheEnvironment) {
  ::setenv("XDG_CONFIG_HOME", "/scratch/config", 1);
  ::setenv("XDG_CONFIG_DIRS", "/etc/one:relative:/etc/two:", 1);
  XdgAutostartFolders folders = XdgAutostartFoldersFromEnvironment();
  EXPECT_EQ(folders.user, fs::path("/scratch/config/autostart"));
  EXPECT_EQ(folders.system, (std::vector<fs::path>{"/etc/one/autostart", "/etc/two/autostart"}));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/scratch/home", 1);
  ::unsetenv("XDG_CONFIG_DIRS");
  folders = XdgAutostartFoldersFromEnvironment();
  EXPECT_EQ(folders.user, fs::path("/scratch/home/.config/autostart"));
  EXPECT_EQ(folders.system, (std::vector<fs::path>{"/etc/xdg/autostart"}));
}

// After `FailWith`, `Disable` returns that error and leaves the remembered state enabled.
TEST(FakeAutostart, RemembersAndFailsOnRequest) {
  FakeAutostart fake;
  ASSERT_TRUE(fake.Enable("/usr/bin/zodez"));
  EXPECT_TRUE(fake.IsEnabled());
  EXPECT_EQ(fake.Program(), fs::path("/usr/bin/zodez"));
  fake.FailWith("read-only");
  const AutostartResult result = fake.Disable();
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, "read-only");
  EXPECT_TRUE(fake.IsEnabled());
}

}  // namespace
}  // namespace zodez
