#include "dui/font_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

#include "dui/dui_log.h"

namespace zodez {
namespace {

// Families of each font file this process has loaded, by canonical path:
// loading a file twice would register its faces twice.
QHash<QString, QStringList>& LoadedFiles() {
  static QHash<QString, QStringList> files;
  return files;
}

// The families of FILE, loading it when it is new; nothing when it is no font.
QStringList FamiliesOf(const QString& file) {
  QHash<QString, QStringList>& loaded = LoadedFiles();
  if (const auto known = loaded.constFind(file); known != loaded.constEnd()) return *known;
  const int id = QFontDatabase::addApplicationFont(file);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  loaded.insert(file, families);
  return families;
}

}  // namespace

LoadedFonts LoadFontFolder(const QString& folder) {
  LoadedFonts result;
  const QDir dir(folder);
  if (!dir.exists()) return result;
  // Name filters match regardless of letter case unless asked otherwise;
  // System also lists dangling links, which are reported, never opened (as
  // is anything else that is not a regular file, such as a pipe).
  const QFileInfoList files =
      dir.entryInfoList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) {
    const QStringList families = file.isFile() ? FamiliesOf(file.canonicalFilePath()) : QStringList();
    if (families.isEmpty()) {
      DuiWarn(QString("font file %1 cannot be loaded").arg(file.filePath()));
      result.rejected << file.fileName();
      continue;
    }
    result.families << families;
  }
  result.families.removeDuplicates();
  result.families.sort();
  return result;
}

}  // namespace zodez
