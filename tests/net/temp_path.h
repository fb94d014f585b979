// Scratch paths for tests. ctest runs test cases in parallel processes, so a
// fixed name would let one case delete another's files: the process id keeps
// them apart.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zodez::test {

inline std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::path(testing::TempDir()) / (name + "." + std::to_string(::getpid()));
}

}  // namespace zodez::test
