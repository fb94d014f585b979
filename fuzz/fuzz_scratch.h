#pragma once
// A scratch folder for fuzz targets that write files: one per process,
// memory-backed where /dev/shm exists (every save syncs the file, which is
// cheap in memory and slow on a disk), removed when the run ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zodez::fuzz {

inline const std::filesystem::path& ScratchFolder() {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zodez-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    return fs::path(pattern);
  }();
  static const struct RemoveAtExit {
    ~RemoveAtExit() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removeAtExit;
  return folder;
}

}  // namespace zodez::fuzz
