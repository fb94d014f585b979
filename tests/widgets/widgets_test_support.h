#pragma once
// Helpers for the custom widgets' tests: the classes registered, a skin
// folder of small solid-colour pictures, and a window painted into an image.

#include <QImage>
#include <QString>

#include "dui_test_support.h"

namespace zodez::test {

// Registers the custom widgets (once) and returns a skin folder holding
// solid 10 x 10 pictures "grey.png", "white.png", "green.png", "red.png",
// "blue.png" and a 100 x 60 "big.png"; the folder is the resource path.
const QString& WidgetSkin();
// Paints the whole laid-out tree of MANAGER into an image of SIZE.
QImage PaintTree(CPaintManagerUI& manager, SIZE size);
// Whether PIXEL is close to COLOR (antialiasing and opacity aside).
bool Near(QRgb pixel, QColor color, int tolerance = 40);

}  // namespace zodez::test
