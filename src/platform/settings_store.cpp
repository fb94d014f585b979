/*
 * Reads and writes string values in one INI file under a per-user folder. Read walks the file line
 * by line through Classify, tracking whether the current section matches, and returns the first
 * matching key. Write checks the names and value first, then takes a process-wide mutex and
 * re-reads every line. It replaces the first matching key, or inserts a new line after the last
 * value of the matching section, or appends a new section. It then renders every line with a
 * newline and writes the whole text atomically.
 */
#include "platform/settings_store.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace zodez {
namespace {

// Appended by DefaultFolder to the configuration base as the folder name.
constexpr const char* kProductName = "TZ610 Dozuzu Zodez";

// Serialises read-modify-write cycles of this process.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// Strips spaces, tabs and CR, so files with CRLF endings classify the same; an all-blank line
// gives an empty view, e.g. " a=b\r" gives "a=b".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  // ASCII-only case folding over equal lengths: "Mouse" matches "mouse", but bytes outside A-Z
  // must be identical.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// getline drops the LF but keeps any CR; a missing or unreadable file yields no lines, which Write
// treats as an empty file.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// One line of the file, classified.
struct IniLine {
  // kOther covers blank lines, ';' and '#' comments, headers without ']' and lines without '='.
  enum class Kind { kOther, kSection, kValue } kind = Kind::kOther;
  // Both views point into the line given to Classify and are valid only while that string lives.
  std::string_view name;   // section name or key
  std::string_view value;  // value of a key line
};

IniLine Classify(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';' || text.front() == '#') return {};
  if (text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return {};
    // Text after the first ']' is ignored: "[ Mouse ] x" names section "Mouse".
    return {IniLine::Kind::kSection, Trim(text.substr(1, close - 1)), {}};
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  // Splits at the first '=', so a value may hold '=': "a = b=c" gives key "a" and value "b=c".
  return {IniLine::Kind::kValue, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// A name must equal its trimmed form, because Classify trims and a padded name could never be
// found again; a ']' would end the header early.
bool ValidSection(std::string_view section) {
  return !section.empty() && Trim(section) == section && !HasLineBreak(section) &&
         section.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
  // An '=' would split the key, and a leading '[', ';' or '#' would turn the line into a header or
  // comment.
  return !key.empty() && Trim(key) == key && !HasLineBreak(key) &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         key.front() != '#';
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

SettingsStore::SettingsStore() : folder_(DefaultFolder()) {}

std::filesystem::path SettingsStore::DefaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // XDG_CONFIG_HOME counts only when absolute; without HOME the base becomes "./.config" relative
  // to the working directory.
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / kProductName;
}

// The file is read afresh on every call; with duplicate sections or keys the first match wins, and
// key lines before any header never match.
std::optional<std::string> SettingsStore::Read(std::string_view section, std::string_view key) const {
  bool in_section = false;
  for (const std::string& line : ReadLines(FilePath())) {
    const IniLine parsed = Classify(line);
    if (parsed.kind == IniLine::Kind::kSection) {
      in_section = SameName(parsed.name, section);
    } else if (in_section && parsed.kind == IniLine::Kind::kValue && SameName(parsed.name, key)) {
      return std::string(parsed.value);
    }
  }
  return std::nullopt;
}

std::string SettingsStore::ReadOr(std::string_view section, std::string_view key,
                                  std::string_view fallback) const {
  // The fallback applies only when the key is absent; a stored empty value comes back as an empty
  // string.
  return Read(section, key).value_or(std::string(fallback));
}

bool SettingsStore::Write(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before anything on disk changes, so a rejected call creates no folder and leaves the
  // file as it was.
  if (!ValidSection(section) || !ValidKey(key) || HasLineBreak(value)) return false;
  const std::lock_guard lock(WriteMutex());
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return false;

  std::vector<std::string> lines = ReadLines(FilePath());
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool in_section = false;
  std::optional<size_t> section_end;  // insertion point after the section's last value
  bool replaced = false;
  // The loop stops at the first replacement, so later duplicates of the key stay unchanged.
  for (size_t i = 0; i < lines.size() && !replaced; ++i) {
    const IniLine parsed = Classify(lines[i]);
    if (parsed.kind == IniLine::Kind::kSection) {
      in_section = SameName(parsed.name, section);
      // A header sets the insertion point right after itself, so an empty section gets the entry
      // below its header; with a repeated section the last occurrence wins.
      if (in_section) section_end = i + 1;
    } else if (in_section && parsed.kind == IniLine::Kind::kValue) {
      if (SameName(parsed.name, key)) {
        lines[i] = entry;
        replaced = true;
      }
      // Only value lines move the insertion point: inserting y=2 into "[a]\nx=1\n\n[b]" gives
      // "[a]\nx=1\ny=2\n\n[b]".
      section_end = i + 1;
    }
  }
  if (!replaced) {
    if (section_end) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), entry);
    } else {
      // A blank separator goes before the new section unless the file is empty or already ends in
      // a blank line.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    }
  }
  std::string text;
  // Each line gets an LF, so the file always ends with a newline; CRs kept from CRLF lines stay
  // inside their lines.
  for (const std::string& line : lines) text += line + "\n";
  return WriteFileAtomic(FilePath(), text);
}

}  // namespace zodez
