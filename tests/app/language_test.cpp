/*
 * Tests the language list reader, the selector that stores and restores the chosen language, and
 * the font set each language installs. Each test gets a fresh temporary folder for the config
 * files and settings stores it writes, and uses the real skin so resource texts load. Most cases
 * read the shipped list: its first entry is "en", and choosing index 1 stores "2052".
 * ApplyLanguage stores the entry's identifier and re-lays out the manager it is given, and a new
 * selector on the same store reads the same index back. The font face follows the index unless the
 * entry names one.
 */
#include "app/language.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/app_test_support.h"
#include "dui/font_folder.h"
#include "dui/ui_driver.h"

namespace zodez {
namespace {

// Read from the source tree, so these tests check the list as it sits in the data folder.
const std::filesystem::path kShippedConfig = ZODEZ_SOURCE_DIR "/data/Language.config";

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRealSkin();
    // Every path the tests write lies under this folder, so a folder that could not be made must
    // stop the test.
    ASSERT_TRUE(dir.isValid());
  }
  std::filesystem::path Folder() const { return dir.path().toStdString(); }
  std::filesystem::path WriteConfig(const std::string& text) const {
    const std::filesystem::path file = Folder() / "Language.config";
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // reads the file; binary mode keeps the text byte for byte.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  QTemporaryDir dir;
};

TEST_F(LanguageTest, ShippedListNamesLanguageFilesThatLoad) {
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(kShippedConfig);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "en");
  for (const LanguageEntry& entry : entries) {
    EXPECT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromStdString(entry.file))) << entry.file;
    EXPECT_FALSE(entry.text.empty()) << entry.file;
  }
}

TEST_F(LanguageTest, MalformedListsGiveNoEntries) {
  // Each of these must fail: empty text, non-JSON, a top-level array, "Language" that is not an
  // array, an entry with no Language_ID, and an ID given as the string "1033" rather than a
  // number.
  const char* bad[] = {
      "",
      "not json",
      "[]",
      R"({"Language": {}})",
      R"({"Language": [{"Language_name": "en", "Language_file": "lang/en.xml", "Language_text": "English"}]})",
      R"({"Language": [{"Language_name": "en", "Language_file": "lang/en.xml", "Language_ID": "1033",
                        "Language_text": "English"}]})",
  };
  for (const char* text : bad) EXPECT_TRUE(ReadLanguageConfig(WriteConfig(text)).empty()) << text;
  // A missing file gives an empty list rather than an error.
  EXPECT_TRUE(ReadLanguageConfig(Folder() / "missing.config").empty());
}

TEST_F(LanguageTest, StoredIdentifierChoosesTheIndex) {
  struct Case {
    const char* stored;  // null: nothing stored
    int index;
  };
  // Only the exact identifier "2052" selects index 1. Nothing stored, an unknown number,
  // non-digits, trailing junk such as "2052x" and an empty value all fall back to 0.
  const Case cases[] = {{nullptr, 0}, {"2052", 1}, {"1033", 0}, {"9999", 0}, {"abc", 0}, {"2052x", 0}, {"", 0}};
  for (const Case& c : cases) {
    // Each case gets its own store folder, such as "s2052" or "none", so one case's write cannot
    // leak into the next.
    const std::filesystem::path folder = Folder() / (c.stored ? std::string("s") + c.stored : "none");
    SettingsStore store(folder);
    if (c.stored) {
      ASSERT_TRUE(store.Write(LanguageSelector::kSection, LanguageSelector::kKey, c.stored));
    }
    LanguageSelector selector(kShippedConfig, store);
    EXPECT_EQ(selector.ReadLanguageIndex(), c.index) << (c.stored ? c.stored : "(none)");
  }
  SettingsStore store(Folder() / "broken");
  ASSERT_TRUE(store.Write(LanguageSelector::kSection, LanguageSelector::kKey, "2052"));
  // A valid stored identifier still gives 0 when the list cannot be read.
  EXPECT_EQ(LanguageSelector(Folder() / "missing.config", store).ReadLanguageIndex(), 0);
}

TEST_F(LanguageTest, SwitchingLanguageRerendersTextsAndIsRemembered) {
  SettingsStore store(Folder());
  LanguageSelector selector(kShippedConfig, store);
  test::BuiltTree tree(R"(<Window size="300,100"><VerticalLayout>
      <Label name="t" text="message_text_4" resourcetext="true"/></VerticalLayout></Window>)");
  ASSERT_NE(tree.root, nullptr);
  CControlUI* label = tree.manager.FindControl("t");

  // Index 0 is applied first so that the move to 1 is a real change; applying the current index
  // again returns false.
  ASSERT_TRUE(selector.ApplyLanguage(0, &tree.manager));
  const QString english = label->GetText();
  ASSERT_TRUE(selector.ApplyLanguage(1, &tree.manager));
  const QString chinese = label->GetText();
  EXPECT_NE(english, "message_text_4");
  EXPECT_NE(chinese, "message_text_4");
  EXPECT_NE(english, chinese);
  EXPECT_TRUE(tree.manager.IsLayoutNeeded()) << "the switch must re-lay out and repaint";
  EXPECT_EQ(store.Read(LanguageSelector::kSection, LanguageSelector::kKey), "2052");
  // A second selector on the same store reads 1 back, which shows the choice was stored.
  EXPECT_EQ(LanguageSelector(kShippedConfig, store).ReadLanguageIndex(), 1);
  EXPECT_EQ(selector.CurrentIndex(), 1);
}

TEST_F(LanguageTest, SameOrUnknownIndexChangesNothing) {
  SettingsStore store(Folder());
  LanguageSelector selector(kShippedConfig, store);
  ASSERT_TRUE(selector.ApplyLanguage(1, nullptr));
  // Overwriting the stored value with "7" makes any later write show up.
  ASSERT_TRUE(store.Write(LanguageSelector::kSection, LanguageSelector::kKey, "7"));
  const int pastTheEnd = static_cast<int>(ReadLanguageConfig(kShippedConfig).size());
  // The same index, the index just past the end, a negative index and a far index are all refused.
  for (int index : {1, pastTheEnd, -1, 100}) {
    EXPECT_FALSE(selector.ApplyLanguage(index, nullptr)) << index;
    EXPECT_EQ(selector.CurrentIndex(), 1) << index;
    EXPECT_EQ(store.Read(LanguageSelector::kSection, LanguageSelector::kKey), "7") << "no store for " << index;
  }
}

TEST_F(LanguageTest, FontSetFollowsTheLanguageIndexUnlessTheEntryNamesAFace) {
  struct Case {
    int index;
    const char* entryFace;
    const char* face;
  };
  // With no face in the entry, indexes 0 and 2 give the CJK SC face and index 3 the Display face;
  // a face named in the entry wins over the index.
  const Case cases[] = {{0, "", "Noto Sans CJK SC"},
                        {2, "", "Noto Sans CJK SC"},
                        {3, "", "Noto Sans Display"},
                        {2, "Noto Sans CJK TC", "Noto Sans CJK TC"},
                        {5, "Noto Sans Thai", "Noto Sans Thai"}};
  for (const Case& c : cases) {
    LanguageEntry entry;
    entry.face = c.entryFace;
    CPaintManagerUI manager;
    InstallLanguageFonts(manager, LanguageFontFace(entry, c.index));
    // Ids 0 to 11 and 50 all get the same family; only style and size differ by id.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 50}) {
      ASSERT_TRUE(manager.HasFont(id)) << id;
      EXPECT_EQ(manager.GetFont(id).family(), c.face) << c.index << " " << c.entryFace;
    }
    EXPECT_TRUE(manager.GetFont(0).bold());
    EXPECT_TRUE(manager.GetFont(1).underline());
    EXPECT_EQ(manager.GetFont(3).pixelSize(), 30);
    EXPECT_TRUE(manager.GetFont(50).bold());
  }
}

TEST_F(LanguageTest, FontFaceIsReadWhenItIsText) {
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(WriteConfig(R"({"Language": [
      {"Language_name": "th", "Language_file": "lang/th.xml", "Language_ID": 1054, "Language_text": "Thai",
       "Font_face": "Noto Sans Thai"},
      {"Language_name": "de", "Language_file": "lang/de.xml", "Language_ID": 1031, "Language_text": "Deutsch",
       "Font_face": 7}]})"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].face, "Noto Sans Thai");
  EXPECT_EQ(entries[1].face, "") << "a face that is not text is ignored";
}

TEST_F(LanguageTest, EveryFaceTheShippedLanguagesUseIsShipped) {
  const QStringList shipped = LoadFontFolder(ZODEZ_BINARY_DIR "/bin/Font").families;
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(kShippedConfig);
  ASSERT_FALSE(entries.empty());
  // The index-only faces for 0 and 3 cover both defaults, and each entry's own face is checked as
  // well.
  std::vector<std::string> faces = {LanguageFontFace(0), LanguageFontFace(3)};
  for (std::size_t i = 0; i < entries.size(); ++i) faces.push_back(LanguageFontFace(entries[i], static_cast<int>(i)));
  for (const std::string& face : faces) {
    EXPECT_TRUE(shipped.contains(QString::fromStdString(face))) << face;
  }
}

}  // namespace
}  // namespace zodez
