// Where the shipped files are found: beside the program in a build tree,
// else in <prefix>/share/zodez for the prefix the program is installed in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/app_paths.h"

namespace zodez {
namespace {

TEST(ApplicationFolder, InstalledProgramsLookBesideTheirBinFolder) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/usr/bin", "/usr/share/zodez"},
      {"/usr/local/bin", "/usr/local/share/zodez"},
      {"/opt/zodez/bin/", "/opt/zodez/share/zodez"},
      {"/home/u/.local/bin/../bin", "/home/u/.local/share/zodez"},
  };
  for (const auto& [exe, share] : cases) EXPECT_EQ(InstalledApplicationFolder(exe), std::filesystem::path(share)) << exe;
}

TEST(ApplicationFolder, BuildTreeWithSkinWinsOverTheInstalledFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zodez-paths-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  const std::filesystem::path bin = root / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path installed = InstalledApplicationFolder(bin);
  EXPECT_EQ(installed, root / "share" / "zodez");
  EXPECT_EQ(ChooseApplicationFolder(bin, installed), installed);  // an installed program: no skin beside it
  std::filesystem::create_directories(bin / "skin");
  EXPECT_EQ(ChooseApplicationFolder(bin, installed), bin);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zodez
