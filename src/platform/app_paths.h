#pragma once
// Where the program's files live.
//
// - user data folder: $XDG_DATA_HOME (default ~/.local/share) + the product
//   name; one kind folder below it per device kind holds that kind's
//   profiles, "ProfileList.ini" and its macro and light libraries;
// - application folder: the executable's folder when it holds "skin/" (a
//   build tree), else <prefix>/share/zodez for a program installed in
//   <prefix>/bin; its "DefaultData" folder holds the shipped defaults,
//   its "Font" folder the shipped font faces;
// - config folder: $XDG_CONFIG_HOME (default ~/.config) + the product name.
//
// An AppPaths value is plain data: tests build one on a temporary root, the
// program takes the process-wide one made from the environment.

#include <filesystem>
#include <string_view>

namespace zodez {

inline constexpr std::string_view kProductName = "TZ610 Dozuzu Zodez";

// The device kinds that keep files, each with its folder name.
enum class DeviceKindFolder { Zodez, Keyboard, ZodezPad, HD, Keyboard8250 };
std::string_view KindFolderName(DeviceKindFolder kind);

class AppPaths {
 public:
  AppPaths(std::filesystem::path user_data_folder, std::filesystem::path application_folder,
           std::filesystem::path config_folder);

  // Every folder below one root: root/data, root/app, root/config (tests).
  static AppPaths UnderRoot(const std::filesystem::path& root);
  // From $XDG_DATA_HOME, $XDG_CONFIG_HOME, $HOME and the executable's folder.
  static AppPaths FromEnvironment();

  // The process-wide paths: FromEnvironment() until SetCurrent replaces them.
  static AppPaths Current();
  static void SetCurrent(const AppPaths& paths);
  static void ResetCurrent();

  const std::filesystem::path& UserDataFolder() const { return user_data_; }
  const std::filesystem::path& ApplicationFolder() const { return application_; }
  const std::filesystem::path& ConfigFolder() const { return config_; }
  std::filesystem::path DefaultDataFolder() const { return application_ / "DefaultData"; }
  // The faces of the program's font sets, loaded for the process at start.
  std::filesystem::path FontFolder() const { return application_ / "Font"; }

  // The kind's folder below the user data folder, created (with its parent)
  // when missing; creation errors are left to the file operations that follow.
  std::filesystem::path KindFolder(DeviceKindFolder kind) const;
  std::filesystem::path KindFolder(std::string_view kind_folder_name) const;
  // DefaultData / (kind folder name + ".Json").
  std::filesystem::path DefaultDocument(DeviceKindFolder kind) const;

 private:
  std::filesystem::path user_data_;
  std::filesystem::path application_;
  std::filesystem::path config_;
};

// The folder the application's shipped files are found in: exe_folder when
// it holds "skin/", else install_share_folder.
std::filesystem::path ChooseApplicationFolder(const std::filesystem::path& exe_folder,
                                              const std::filesystem::path& install_share_folder);

// Where an installed program's shared files are: <prefix>/share/zodez for an
// executable in <prefix>/bin, wherever the prefix is (/usr, /usr/local, /opt/x).
std::filesystem::path InstalledApplicationFolder(const std::filesystem::path& exe_folder);

}  // namespace zodez
