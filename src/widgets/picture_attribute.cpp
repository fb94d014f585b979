/*
 * Wraps a plain name in file='...' only when it resolves to an existing file; an empty value, a
 * value holding a quote or an unresolved name passes through unchanged.
 */
#include "widgets/picture_attribute.h"

#include <QFileInfo>

#include "dui/paint_manager.h"

namespace zodez {

QString PictureDescription(const QString& value) {
  if (value.isEmpty() || value.contains('\'')) return value;
  const QFileInfo file(CPaintManagerUI::ResolvePath(value));
  if (file.exists() && file.isFile()) return QString("file='%1'").arg(value);
  return value;
}

}  // namespace zodez
