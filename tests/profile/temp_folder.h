/*
 * Creates a uniquely named folder on construction and deletes the whole tree in the destructor;
 * copying is deleted so that only one object ever removes it.
 */
#pragma once
// A fresh folder below the system temporary folder, removed with its content.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zodez {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zodez-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX inside the string's own buffer, so pattern becomes the
    // created path; on failure the errno value is thrown.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zodez
