#pragma once
// A profile folder and a default-data folder in a fresh temporary folder,
// with helpers to lay out small profile documents.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez::testing {

inline void WriteFileText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProfileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(defaults_);
  }

  // Writes a default document whose section 0 is the given JSON text.
  void WriteDefaultSection(const std::string& sectionJson) {
    WriteFileText(default_document_, R"({"Device":[)" + sectionJson + "]}");
  }

  std::filesystem::path ProfileFile(const std::string& id) const { return folder_ / (id + ".Json"); }

  Json::Value Document(const std::filesystem::path& file) const { return ReadJsonDocument(file); }

  TempFolder root_;
  std::filesystem::path folder_ = root_.path() / "data" / "zodez";
  std::filesystem::path defaults_ = root_.path() / "app" / "DefaultData";
  std::filesystem::path default_document_ = defaults_ / "zodez.Json";
};

}  // namespace zodez::testing
