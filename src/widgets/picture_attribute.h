#pragma once
// Picture attributes of the image buttons take either a plain file name of
// the skin folder or an image description; this turns either into a
// description the render engine draws.

#include <QString>

namespace zodez {

// "file='NAME'" when VALUE names an existing file of the resource folder,
// else VALUE unchanged (an image description, or empty).
QString PictureDescription(const QString& value);

}  // namespace zodez
