/*
 * Tests a store of INI sections and keys kept in one file below a folder. It checks that values
 * round trip with section and key names matched in any case, that hand-written lines and comments
 * survive, and that names or values an INI line cannot hold are refused with the file left as it
 * was. It also checks that a folder that cannot be created fails the write without damage, and
 * that the default folder follows XDG_CONFIG_HOME when absolute, falling back to HOME/.config. The
 * fixture uses a temporary root, wiped before and after each test.
 */
#include "platform/settings_store.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace zodez {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Cleared first as well, so files left by an earlier failed run cannot change the result.
  void SetUp() override { std::filesystem::remove_all(root_); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string FileText() const {
    std::ifstream in(store_.FilePath());
    // Reads the whole file; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void StoreText(const std::string& text) {
    std::filesystem::create_directories(store_.Folder());
    std::ofstream(store_.FilePath()) << text;
  }
  std::filesystem::path root_ = test::TempPath("net_settings");
  // Declared after root_, which has to be initialised first because the store is built from it.
  SettingsStore store_{root_ / "config"};
};

TEST_F(SettingsStoreTest, ValuesRoundTripAndKeepTheRestOfTheFile) {
  // Without the folder and file, Read gives no value instead of failing.
  EXPECT_EQ(store_.Read("Update", "Host"), std::nullopt);  // no folder, no file
  EXPECT_EQ(store_.ReadOr("Update", "Host", "none"), "none");

  StoreText("; written by hand\n[Language]\nIndex = 3\n\n[Update]\n# host below\nPort=1\n");
  ASSERT_TRUE(store_.Write("update", "Host", "srv:80"));   // section name in another case
  ASSERT_TRUE(store_.Write("Language", "index", "4"));     // replaces, key in another case
  ASSERT_TRUE(store_.Write("New", "Key", "a=b"));          // '=' inside a value is fine
  ASSERT_TRUE(store_.Write("Update", "Empty", ""));
  // A new key goes to the end of its section before the blank line, and a new section goes after
  // it; a replaced line takes the key's new case and loses the spaces around '=', while the
  // comment lines stay where they were.
  EXPECT_EQ(FileText(),
            "; written by hand\n[Language]\nindex=4\n\n[Update]\n# host below\nPort=1\nHost=srv:80\n"
            "Empty=\n\n[New]\nKey=a=b\n");
  EXPECT_EQ(store_.Read("UPDATE", "host"), "srv:80");
  EXPECT_EQ(store_.Read("Language", "Index"), "4");
  EXPECT_EQ(store_.Read("New", "Key"), "a=b");
  EXPECT_EQ(store_.Read("Update", "Empty"), "");
  EXPECT_EQ(store_.Read("Language", "Port"), std::nullopt);  // keys belong to their section
}

TEST_F(SettingsStoreTest, RefusesWhatAnIniLineCannotHold) {
  ASSERT_TRUE(store_.Write("S", "K", "kept"));
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"", "K", "v"}, {"S]", "K", "v"},  {"S", "", "v"},     {"S", "K=1", "v"},
      {"S", "[K", "v"}, {"S", "K", "a\nb"}, {"S", "K", "a\rb"}, {"S", " K", "v"},
      {"S", "K", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(store_.Write(c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(FileText(), "[S]\nK=kept\n");
}

TEST_F(SettingsStoreTest, UnwritableFolderFailsWithoutDamage) {
  StoreText("[S]\nK=1\n");
  // The folder lies below a regular file, so it can never be created.
  SettingsStore blocked(store_.FilePath() / "below-a-file");
  EXPECT_FALSE(blocked.Write("S", "K", "2"));
  EXPECT_EQ(FileText(), "[S]\nK=1\n");
}

TEST_F(SettingsStoreTest, DefaultFolderFollowsXdgConfigHome) {
  // Copied into restore straight away, because the setenv calls below may invalidate the pointer
  // getenv returned.
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(SettingsStore::DefaultFolder(), std::filesystem::path("/cfg/TZ610 Dozuzu Zodez"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/x", 1);
  // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to HOME/.config.
  EXPECT_EQ(SettingsStore::DefaultFolder(),
            std::filesystem::path(std::getenv("HOME")) / ".config" / "TZ610 Dozuzu Zodez");
  if (saved) {
    ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace zodez
