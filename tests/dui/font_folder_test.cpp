// The shipped "Font" folder and the loader that makes its faces available.
#include "dui/font_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "dui_test_support.h"

namespace zodez {
namespace {

// Points at the Font folder that the build writes under its binary directory, so the first test
// checks real build output rather than files written for the test.
const QString kBuiltFontFolder = ZODEZ_BINARY_DIR "/bin/Font";

TEST(FontFolder, BuildShipsEveryFaceOfTheFontSets) {
  test::App();
  const LoadedFonts fonts = LoadFontFolder(kBuiltFontFolder);
  // A rejected list that is not empty is joined with spaces into the failure message, which shows
  // at once which files failed.
  EXPECT_TRUE(fonts.rejected.isEmpty()) << fonts.rejected.join(' ').toStdString();
  for (const char* face : {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans Thai", "Noto Sans Display"}) {
    EXPECT_TRUE(fonts.families.contains(face)) << face << " is not in " << fonts.families.join(", ").toStdString();
    // A face must also be registered in Qt's application font database, not only be named in the
    // returned list.
    EXPECT_TRUE(QFontDatabase::families().contains(face)) << face;
  }
}

TEST(FontFolder, BadFilesAreReportedAndTheRestLoads) {
  test::App();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir folder(dir.path());
  // The upper-case ".TTF" extension is still expected to load, so extensions are matched without
  // regard to case.
  ASSERT_TRUE(QFile::link(QDir(kBuiltFontFolder).filePath("NotoSansThai-Regular.ttf"),
                          folder.filePath("Thai.TTF")));
  QFile garbage(folder.filePath("broken.ttf"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a font at all");
  garbage.close();
  // The link target gone.otf is never created, so this link dangles.
  ASSERT_TRUE(QFile::link(folder.filePath("gone.otf"), folder.filePath("dangling.otf")));
  ASSERT_EQ(::mkfifo(qPrintable(folder.filePath("pipe.ttf")), 0600), 0);  // opening it would block
  // A file without a font extension is expected in neither list below: it is skipped rather than
  // rejected.
  QFile notes(folder.filePath("readme.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();

  test::LogLines log;
  for (int round = 0; round < 2; ++round) {  // a second load gives the same answer
    const LoadedFonts fonts = LoadFontFolder(dir.path());
    EXPECT_EQ(fonts.families, QStringList{"Noto Sans Thai"}) << "round " << round;
    // Rejections are bare file names in alphabetical order, and readme.txt is not among them.
    EXPECT_EQ(fonts.rejected, (QStringList{"broken.ttf", "dangling.otf", "pipe.ttf"})) << "round " << round;
  }
  EXPECT_TRUE(log.Contains("broken.ttf"));
}

TEST(FontFolder, MissingFolderLoadsNothing) {
  test::App();
  // A folder that does not exist yields two empty lists rather than a rejection.
  const LoadedFonts fonts = LoadFontFolder("/nonexistent/zodez/Font");
  EXPECT_TRUE(fonts.families.isEmpty());
  EXPECT_TRUE(fonts.rejected.isEmpty());
}

}  // namespace
}  // namespace zodez
