#pragma once
// What the program's code expects of the skin, in one place, so the skin
// checker can hold every layout to it:
//  - RequiredNames: per layout, the control names the code looks up (a
//    page that finds "DPI_slider_0" by name adds it to its layout's row);
//  - ProgramControlClasses: layout tags the program's windows create in
//    CreateControl (the checker accepts them and builds placeholders);
//  - CompositeLayouts: tags a window replaces by the tree of another layout.
// Every page or window that finds controls by name adds its rows here.

#include <QHash>
#include <QStringList>
#include <vector>

namespace zodez {

struct RequiredLayoutNames {
  QString layout;  // skin-relative file or resource index name
  QStringList names;
};

const std::vector<RequiredLayoutNames>& RequiredNames();
const QStringList& ProgramControlClasses();
const QHash<QString, QString>& CompositeLayouts();
// Control names a layout may use for several controls (the code handles
// every control of the name alike).
const QStringList& RepeatableNames();

}  // namespace zodez
