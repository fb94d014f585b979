#pragma once
// Starting the program with the user's session. One interface; the Linux
// implementation registers an XDG autostart entry, "zodez.desktop", in the
// user's autostart folder. A system-wide entry (an autostart folder of
// $XDG_CONFIG_DIRS) is switched off for the user by a user entry of the
// same name with Hidden=true. The program is started with --minimized, so
// it opens to the tray.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

// The outcome of a change; on failure, why (for the user, naming the file).
struct AutostartResult {
  bool ok = true;
  std::string error;

  static AutostartResult Done() { return {}; }
  static AutostartResult Failed(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

class IAutostart {
 public:
  virtual ~IAutostart() = default;
  // Whether the session will start the program: what is registered now,
  // whatever was asked before.
  virtual bool IsEnabled() const = 0;
  // Registers `program` (an absolute path) to start with the session.
  virtual AutostartResult Enable(const std::filesystem::path& program) = 0;
  virtual AutostartResult Disable() = 0;
};

inline constexpr std::string_view kAutostartFileName = "zodez.desktop";
inline constexpr std::string_view kMinimizedOption = "--minimized";

struct XdgAutostartFolders {
  std::filesystem::path user;                 // written
  std::vector<std::filesystem::path> system;  // read, most important first
};
// $XDG_CONFIG_HOME (or ~/.config) and $XDG_CONFIG_DIRS (or /etc/xdg), each
// with "autostart" appended; relative values are ignored.
XdgAutostartFolders XdgAutostartFoldersFromEnvironment();

std::unique_ptr<IAutostart> CreateXdgAutostart(XdgAutostartFolders folders);
std::unique_ptr<IAutostart> CreateXdgAutostart();

// The program this process runs, for Enable; empty when it cannot be known.
std::filesystem::path RunningProgram();

// One argument of an Exec line, quoted by the Desktop Entry rules and then
// escaped as a string value. Nothing for text an Exec line cannot carry
// (control characters, invalid UTF-8).
std::optional<std::string> QuoteExecArgument(std::string_view argument);

// Whether an entry's text switches the program on: it has a
// "[Desktop Entry]" group without Hidden=true or
// X-GNOME-Autostart-enabled=false.
bool DesktopEntryEnabled(std::string_view text);

// Remembers the state in memory, for tests of the windows that use it.
class FakeAutostart : public IAutostart {
 public:
  bool IsEnabled() const override { return enabled_; }
  AutostartResult Enable(const std::filesystem::path& program) override {
    if (failure_) return AutostartResult::Failed(*failure_);
    enabled_ = true;
    program_ = program;
    return AutostartResult::Done();
  }
  AutostartResult Disable() override {
    if (failure_) return AutostartResult::Failed(*failure_);
    enabled_ = false;
    return AutostartResult::Done();
  }

  // Every change fails with this reason until cleared with nothing.
  void FailWith(std::optional<std::string> why) { failure_ = std::move(why); }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  const std::filesystem::path& Program() const { return program_; }

 private:
  bool enabled_ = false;
  std::filesystem::path program_;
  std::optional<std::string> failure_;
};

}  // namespace zodez
