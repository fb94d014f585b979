#pragma once
// The faces the program's font sets name are shipped in the application's
// "Font" folder and loaded for this process only, so the interface looks
// the same whether or not they are installed on the system.

#include <QString>
#include <QStringList>

namespace zodez {

struct LoadedFonts {
  QStringList families;  // every family the folder's font files hold, sorted
  QStringList rejected;  // font files that could not be loaded
};

// Loads every .ttf, .otf and .ttc file of FOLDER (symbolic links followed).
// A file loaded before is not loaded again; its families still count. A
// missing folder loads nothing. Needs the application object; UI thread only.
LoadedFonts LoadFontFolder(const QString& folder);

}  // namespace zodez
