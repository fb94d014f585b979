// The XDG autostart entry of the program.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/autostart.h"

namespace zodez {
namespace {

// The only group DesktopEntryEnabled and WithHidden look into, compared exactly and
// case-sensitively with the trimmed header line.
constexpr std::string_view kEntryGroup = "[Desktop Entry]";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Lengths of valid UTF-8 sequences; false on a broken or overlong one.
bool ValidUtf8(std::string_view text) {
  // Lead byte below 0x80 is one byte, 110xxxxx two, 1110xxxx three, 11110xxx four; any other lead,
  // such as a continuation byte, gives 0 and fails.
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms; a sequence running past the
    // end also fails.
    if (length == 0 || (length == 2 && lead < 0xC2) || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      // Every following byte of a sequence must be 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// False only when the file cannot be opened, and then text is untouched; an empty file gives true
// with empty text.
bool ReadWhole(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

// Adds ": message" only when errno is set, which is why Write clears errno before writing.
std::string DescribeErrno(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : ""; }

// The entry's text with Hidden=true first in its "[Desktop Entry]" group
// (any Hidden line of that group dropped).
std::string WithHidden(std::string_view text) {
  std::string out;
  std::istringstream lines{std::string(text)};
  std::string line;
  bool inGroup = false;
  while (std::getline(lines, line)) {
    const std::string_view trimmed = Trim(line);
    const bool header = !trimmed.empty() && trimmed.front() == '[';
    if (header) inGroup = trimmed == kEntryGroup;
    // The key is the text before the first '=', so a bare "Hidden" line without '=' is dropped
    // too; only lines of the entry group are dropped.
    if (!header && inGroup && Trim(trimmed.substr(0, trimmed.find('='))) == "Hidden") continue;
    out += line;
    out += '\n';
    // Inserted right after the header: "[Desktop Entry]\nHidden=false\nExec=x" becomes "[Desktop
    // Entry]\nHidden=true\nExec=x\n".
    if (header && inGroup) out += "Hidden=true\n";
  }
  return out;
}

class XdgAutostart : public IAutostart {
 public:
  explicit XdgAutostart(XdgAutostartFolders folders) : folders_(std::move(folders)) {}

  bool IsEnabled() const override {
    std::string text;
    // The user file takes precedence whenever it can be opened; only then is the first system file
    // consulted.
    if (ReadWhole(UserFile(), text)) return DesktopEntryEnabled(text);
    const std::optional<std::filesystem::path> system = SystemFile();
    return system && ReadWhole(*system, text) && DesktopEntryEnabled(text);
  }

  AutostartResult Enable(const std::filesystem::path& program) override {
    // RunningProgram returns an empty path on failure, which is not absolute and so fails here.
    if (!program.is_absolute()) {
      return AutostartResult::Failed("the program's path is not known (" + program.string() + ")");
    }
    const std::optional<std::string> exec = QuoteExecArgument(program.string());
    if (!exec) {
      return AutostartResult::Failed("the program's path " + program.string() +
                                     " cannot be written in a desktop entry");
    }
    std::string entry;
    entry += std::string(kEntryGroup) + "\n";
    entry += "Type=Application\n";
    entry += "Name=" + std::string(kProductName) + "\n";
    // The quoted program path followed by the minimized option.
    entry += "Exec=" + *exec + " " + std::string(kMinimizedOption) + "\n";
    entry += "Terminal=false\n";
    return Write(entry);
  }

  AutostartResult Disable() override {
    std::string systemText;
    const std::optional<std::filesystem::path> system = SystemFile();
    // Removing the user file would leave an enabled system entry active, so a Hidden copy of it is
    // written over the user file instead.
    if (system && ReadWhole(*system, systemText) && DesktopEntryEnabled(systemText)) {
      // A system-wide entry stays; the user's copy of it switches it off.
      return Write(WithHidden(systemText));
    }
    std::error_code error;
    // A missing user file is not an error for remove, so disabling twice succeeds.
    std::filesystem::remove(UserFile(), error);
    if (error) return AutostartResult::Failed("cannot remove " + UserFile().string() + ": " + error.message());
    return Verified(false);
  }

 private:
  std::filesystem::path UserFile() const { return folders_.user / kAutostartFileName; }

  std::optional<std::filesystem::path> SystemFile() const {
    // Folders are tried in list order; any error counts as no file.
    for (const std::filesystem::path& folder : folders_.system) {
      std::error_code error;
      const std::filesystem::path file = folder / kAutostartFileName;
      if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::nullopt;
  }

  AutostartResult Write(const std::string& entry) {
    std::error_code error;
    std::filesystem::create_directories(folders_.user, error);
    if (error) return AutostartResult::Failed("cannot create " + folders_.user.string() + ": " + error.message());
    // Cleared so DescribeErrno reports only an errno set by this write.
    errno = 0;
    if (!WriteFileAtomic(UserFile(), entry)) {
      return AutostartResult::Failed("cannot write " + UserFile().string() + DescribeErrno(errno));
    }
    // The expected state comes from the written text, so a Hidden copy expects disabled.
    return Verified(DesktopEntryEnabled(entry));
  }

  // What was written must be what the session now sees.
  AutostartResult Verified(bool expected) const {
    // Re-reads through IsEnabled, so an earlier-listed file with a different state is reported as
    // a failure.
    if (IsEnabled() == expected) return AutostartResult::Done();
    return AutostartResult::Failed("the autostart entry " + UserFile().string() + " did not take effect");
  }

  XdgAutostartFolders folders_;
};

std::filesystem::path XdgFolder(const char* variable, const char* homeRelative) {
  const char* value = std::getenv(variable);
  // Only an absolute value counts; otherwise HOME plus the relative folder, or /tmp without HOME.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / homeRelative;
}

}  // namespace

XdgAutostartFolders XdgAutostartFoldersFromEnvironment() {
  XdgAutostartFolders folders;
  folders.user = XdgFolder("XDG_CONFIG_HOME", ".config") / "autostart";
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  // Unset or empty means /etc/xdg; empty and relative entries are skipped and order is kept:
  // "/a::b:/c" gives /a/autostart and /c/autostart.
  std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') folders.system.push_back(std::filesystem::path(entry) / "autostart");
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

std::unique_ptr<IAutostart> CreateXdgAutostart(XdgAutostartFolders folders) {
  return std::make_unique<XdgAutostart>(std::move(folders));
}

std::unique_ptr<IAutostart> CreateXdgAutostart() {
  return CreateXdgAutostart(XdgAutostartFoldersFromEnvironment());
}

std::filesystem::path RunningProgram() {
  std::error_code error;
  // The empty path returned on error is rejected by Enable.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

// Two passes: shell-style quoting, then desktop-entry string escaping. /a\b% becomes "/a\\b%"
// after the first pass and "/a\\\\b%%" after the second.
std::optional<std::string> QuoteExecArgument(std::string_view argument) {
  if (!ValidUtf8(argument)) return std::nullopt;
  std::string quoted = "\"";
  for (char c : argument) {
    // Control bytes and DEL make the path unwritable; bytes from 0x80 up pass, having been checked
    // as UTF-8.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    // Inside double quotes these four are escaped with a backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Then the value is a string: a backslash is written twice, and a percent
  // sign is doubled so it is not read as a field code.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

// Disabled by Hidden=true or X-GNOME-Autostart-enabled=false in the entry group; a later line
// never re-enables, values compare exactly ("True" does not count), and text without the group is
// disabled.
bool DesktopEntryEnabled(std::string_view text) {
  bool inGroup = false;
  bool seenGroup = false;
  bool enabled = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline is still examined.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inGroup = line == kEntryGroup;
      seenGroup = seenGroup || inGroup;
      continue;
    }
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
      enabled = false;
    }
  }
  return seenGroup && enabled;
}

}  // namespace zodez
