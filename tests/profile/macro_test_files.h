#pragma once
// Small helpers that lay out a macro library in a test folder.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zodez::testing {

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A ".mac" document with n events whose delays are 1 .. n.
inline std::string MacroFileWithEvents(int n) {
  std::string events;
  for (int i = 1; i <= n; ++i) {
    if (!events.empty()) events += ",";
    events += R"({"Action":"down","Button":4,"Type":10,"Delay":")" + std::to_string(i) + R"("})";
  }
  return R"({"MacroName":"m","Guid":"g","Version":64,"Events":[)" + events + "]}";
}

// "macro.config" listing the given guids as macros named after them.
inline std::string MacroListOf(const std::vector<std::string>& guids) {
  std::string list;
  for (const std::string& guid : guids) {
    if (!list.empty()) list += ",";
    list += R"({"MacroName":")" + guid + R"(","Guid":")" + guid + R"("})";
  }
  return R"({"MacroInfo":[)" + list + "]}";
}

}  // namespace zodez::testing
