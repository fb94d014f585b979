/*
 * Works out the program's folders from the environment and the executable's place on disk, and
 * keeps one process-wide AppPaths behind a mutex. Current builds it from the environment on first
 * use, SetCurrent replaces it and ResetCurrent drops it so the next Current rebuilds it.
 * KindFolder creates the folder it returns.
 */
#include "platform/app_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#ifndef ZODEZ_INSTALL_PREFIX
#define ZODEZ_INSTALL_PREFIX "/usr/local"
#endif

namespace zodez {
namespace {

// An absolute value of the variable wins. Otherwise the folder is $HOME/home_relative, or
// /tmp/home_relative when HOME is unset or empty. For example, XDG_DATA_HOME="data" is ignored and
// gives $HOME/.local/share.
std::filesystem::path EnvFolder(const char* variable, const char* home_relative) {
  const char* value = std::getenv(variable);
  // Relative values are invalid for XDG variables and are ignored.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / home_relative;
}

// An empty path means the /proc/self/exe link could not be read, and FromEnvironment takes that to
// mean the place is unknown.
std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::mutex g_current_mutex;
std::unique_ptr<AppPaths> g_current;

}  // namespace

std::string_view KindFolderName(DeviceKindFolder kind) {
  switch (kind) {
    case DeviceKindFolder::Zodez: return "zodez";
    case DeviceKindFolder::Keyboard: return "keyboard";
    case DeviceKindFolder::ZodezPad: return "ZodezPad";
    case DeviceKindFolder::HD: return "HD";
    case DeviceKindFolder::Keyboard8250: return "keyboard8250";
  }
  // Reached only for a value outside the listed enumerators, such as a cast integer.
  return "zodez";
}

AppPaths::AppPaths(std::filesystem::path user_data_folder, std::filesystem::path application_folder,
                   std::filesystem::path config_folder)
    : user_data_(std::move(user_data_folder)),
      application_(std::move(application_folder)),
      config_(std::move(config_folder)) {}

AppPaths AppPaths::UnderRoot(const std::filesystem::path& root) {
  return AppPaths(root / "data" / kProductName, root / "app", root / "config" / kProductName);
}

AppPaths AppPaths::FromEnvironment() {
  const std::filesystem::path exe_folder = ExecutableFolder();
  // Without /proc the executable's place is unknown: the prefix it was built for stands in.
  const std::filesystem::path installed = exe_folder.empty()
                                              ? std::filesystem::path(ZODEZ_INSTALL_PREFIX) / "share" / "zodez"
                                              : InstalledApplicationFolder(exe_folder);
  return AppPaths(EnvFolder("XDG_DATA_HOME", ".local/share") / kProductName,
                  ChooseApplicationFolder(exe_folder, installed),
                  EnvFolder("XDG_CONFIG_HOME", ".config") / kProductName);
}

// Current returns a copy, so a later SetCurrent or ResetCurrent does not change values already
// handed out.
AppPaths AppPaths::Current() {
  std::lock_guard lock(g_current_mutex);
  if (!g_current) g_current = std::make_unique<AppPaths>(FromEnvironment());
  return *g_current;
}

void AppPaths::SetCurrent(const AppPaths& paths) {
  std::lock_guard lock(g_current_mutex);
  g_current = std::make_unique<AppPaths>(paths);
}

void AppPaths::ResetCurrent() {
  std::lock_guard lock(g_current_mutex);
  g_current.reset();
}

std::filesystem::path AppPaths::KindFolder(DeviceKindFolder kind) const {
  return KindFolder(KindFolderName(kind));
}

std::filesystem::path AppPaths::KindFolder(std::string_view kind_folder_name) const {
  auto folder = user_data_ / kind_folder_name;
  std::error_code ec;
  // Errors are dropped through ec, and the path is returned whether or not the folder exists.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::filesystem::path AppPaths::DefaultDocument(DeviceKindFolder kind) const {
  return DefaultDataFolder() / (std::string(KindFolderName(kind)) + ".Json");
}

std::filesystem::path ChooseApplicationFolder(const std::filesystem::path& exe_folder,
                                              const std::filesystem::path& install_share_folder) {
  std::error_code ec;
  // An error while checking counts the same as having no "skin" folder.
  if (!exe_folder.empty() && std::filesystem::is_directory(exe_folder / "skin", ec)) return exe_folder;
  return install_share_folder;
}

std::filesystem::path InstalledApplicationFolder(const std::filesystem::path& exe_folder) {
  std::filesystem::path bin = exe_folder.lexically_normal();
  // For "/usr/bin/", the normal form still ends in a separator and has no filename, so it is
  // trimmed to "/usr/bin". Its parent "/usr" then gives "/usr/share/zodez".
  if (!bin.has_filename()) bin = bin.parent_path();  // "/usr/bin/" names /usr/bin too
  return bin.parent_path() / "share" / "zodez";
}

}  // namespace zodez
