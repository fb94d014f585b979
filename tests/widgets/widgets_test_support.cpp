/*
 * Builds the widget tests' skin once: a static lambda starts the application, registers the custom
 * widgets and writes the solid-colour PNGs into a folder, and every later WidgetSkin call just
 * resets the resource path to it. PaintTree renders a manager's tree onto a black image, and Near
 * compares a pixel with a colour channel by channel.
 */
#include "widgets_test_support.h"

#include <QBuffer>
#include <QPainter>
#include <cstdlib>

#include "widgets/register_widgets.h"

namespace zodez::test {
namespace {

// Encodes a filled image as PNG bytes in memory, so the pictures need no source files.
QByteArray Png(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

const QString& WidgetSkin() {
  static const QString folder = [] {
    App();
    RegisterCustomWidgets();
    return WriteFiles({{"grey.png", Png({10, 10}, QColor(128, 128, 128))},
                       {"white.png", Png({10, 10}, Qt::white)},
                       {"green.png", Png({10, 10}, QColor(0, 200, 0))},
                       {"red.png", Png({10, 10}, QColor(220, 0, 0))},
                       {"blue.png", Png({10, 10}, QColor(0, 0, 220))},
                       {"big.png", Png({100, 60}, QColor(50, 50, 50))}});
  }();
  // Runs on every call, not only the first, because a test may point the resource path elsewhere,
  // as the update list item's tests do.
  CPaintManagerUI::SetResourcePath(folder);
  return folder;
}

QImage PaintTree(CPaintManagerUI& manager, SIZE size) {
  QImage image(size.cx, size.cy, QImage::Format_ARGB32);
  // Black marks anything the tree left unpainted.
  image.fill(Qt::black);
  QPainter painter(&image);
  manager.Paint(painter, {0, 0, size.cx, size.cy});
  return image;
}

bool Near(QRgb pixel, QColor color, int tolerance) {
  // Alpha is not compared, only red, green and blue.
  return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
         std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

}  // namespace zodez::test
