// Per-user configuration values kept in one INI file.
//
// The file lives in "$XDG_CONFIG_HOME/TZ610 Dozuzu Zodez/" (default
// "~/.config/TZ610 Dozuzu Zodez/"). Values are strings addressed by section and
// key; section and key names compare without regard to ASCII case. Every write
// re-reads the file, changes one value and replaces the file atomically, so a
// crash never leaves a half-written file and other values and comments survive.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zodez {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.ini";

  // Uses FOLDER instead of the default configuration folder (tests, tools).
  explicit SettingsStore(std::filesystem::path folder);
  SettingsStore();

  // The default folder: $XDG_CONFIG_HOME (or ~/.config) + the product name.
  static std::filesystem::path DefaultFolder();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path FilePath() const { return folder_ / kFileName; }

  // The value, or nothing when the file, the section or the key is missing.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadOr(std::string_view section, std::string_view key,
                     std::string_view fallback) const;

  // Sets one value, creating the folder, file, section and key as needed.
  // Returns false (and leaves the file as it was) when a name or the value
  // cannot be stored in an INI line or the file cannot be written.
  bool Write(std::string_view section, std::string_view key, std::string_view value);

 private:
  std::filesystem::path folder_;
};

}  // namespace zodez
