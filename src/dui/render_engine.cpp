/*
 * Turns image description strings into TDrawInfo and draws them. ParseImageString reads the keys,
 * LoadImage fetches the picture through the resource index and the paint manager, and
 * DrawImageString applies masking and HSL shifts (cached per image in the manager). It then draws
 * as a nine-patch, as tiles, as a cached scaled copy or as a plain stretch, always clipped to the
 * control and faded. DrawImageTinted reuses the parsing and loading but replaces every colour with
 * one light colour. Text is drawn either as plain text, with DT_* style flags mapped to Qt
 * alignment, or as HTML through a QTextDocument.
 */
#include "dui/render_engine.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <functional>

#include "dui/paint_manager.h"
#include "dui/resource_manager.h"

namespace zodez {
namespace {

QRect ToQRect(const RECT& rc) {
  return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

// Reads key='value' pairs; a description without '=' is a file name.
bool ForEachKey(const QString& text, const std::function<void(const QString&, const QString&)>& take) {
  // Each pass skips blanks, reads a key up to '=' or a blank, then a value quoted with ' or " that
  // runs up to the same quote, so the other quote may appear inside. The result is false for a key
  // without '=', an unquoted value or a missing closing quote, and pairs before the fault have
  // already been passed to TAKE. Example: file='a.png' fade="128" gives two calls.
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n) {
    while (i < n && text[i].isSpace()) ++i;
    if (i >= n) break;
    const int keyStart = i;
    while (i < n && text[i] != '=' && !text[i].isSpace()) ++i;
    const QString key = text.mid(keyStart, i - keyStart);
    if (i >= n || text[i] != '=') return false;
    ++i;
    if (i >= n || (text[i] != '\'' && text[i] != '"')) return false;
    const QChar quote = text[i++];
    const int valueStart = i;
    while (i < n && text[i] != quote) ++i;
    if (i >= n) return false;
    take(key, text.mid(valueStart, i - valueStart));
    ++i;
  }
  return true;
}

QImage ApplyMask(const QImage& image, DWORD mask) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // The mask's alpha byte is ignored and so is each pixel's: any pixel whose RGB matches becomes
  // fully transparent.
  const QRgb key = mask & 0x00FFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((line[x] & 0x00FFFFFF) == key) line[x] = 0;
    }
  }
  return out;
}

void DrawPart(QPainter& painter, const QImage& image, const QRect& dest, const QRect& src, bool xtiled,
              bool ytiled) {
  // Empty rectangles return here, which also keeps the tiling loops below from stepping by zero.
  if (dest.isEmpty() || src.isEmpty()) return;
  if (!xtiled && !ytiled) {
    painter.drawImage(dest, image, src);
    return;
  }
  // A tiled direction steps by the source size; an untiled one covers the whole destination in one
  // step, so the tile is stretched that way. Example: a 100-wide dest with a 30-wide src and
  // xtiled gives tiles at 0, 30, 60 and 90, and the clip cuts the last one to 10 pixels.
  const int stepX = xtiled ? src.width() : dest.width();
  const int stepY = ytiled ? src.height() : dest.height();
  painter.save();
  painter.setClipRect(dest, Qt::IntersectClip);
  for (int y = dest.top(); y < dest.top() + dest.height(); y += stepY) {
    for (int x = dest.left(); x < dest.left() + dest.width(); x += stepX) {
      painter.drawImage(QRect(x, y, stepX, stepY), image, src);
    }
  }
  painter.restore();
}

// Nine-patch drawing: corners keep their size, edges stretch one way.
void DrawNinePatch(QPainter& painter, const QImage& image, const QRect& dest, const QRect& src, const RECT& c,
                   const TDrawInfo& info) {
  // Column and row edges in source and destination: a 30-wide src with corner left 5 and right 5
  // gives 0,5,25,30, and a 100-wide dest gives 0,5,95,100, so only the middle column stretches.
  // Corners wider than the destination produce negative sizes, which DrawPart skips as empty.
  const int xs[4] = {src.left(), src.left() + c.left, src.left() + src.width() - c.right,
                     src.left() + src.width()};
  const int ys[4] = {src.top(), src.top() + c.top, src.top() + src.height() - c.bottom, src.top() + src.height()};
  const int xd[4] = {dest.left(), dest.left() + c.left, dest.left() + dest.width() - c.right,
                     dest.left() + dest.width()};
  const int yd[4] = {dest.top(), dest.top() + c.top, dest.top() + dest.height() - c.bottom,
                     dest.top() + dest.height()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // "hole" leaves out the centre cell only.
      if (row == 1 && col == 1 && info.hole) continue;
      const QRect s(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
      const QRect d(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
      const bool middle = row == 1 && col == 1;
      // Only the centre cell can tile; edges and corners always stretch.
      DrawPart(painter, image, d, s, middle && info.xtiled, middle && info.ytiled);
    }
  }
}

// A large image stretched over its destination (a window background) is
// scaled once per size, the way drawImage samples it, and then copied: a
// small repaint over it otherwise scales on every paint.
bool DrawScaledCopy(QPainter& painter, CPaintManagerUI& manager, const QImage& image, const QRect& dest,
                    const QRect& src) {
  // Sources smaller than 128×128 pixels are drawn directly.
  constexpr int kLargeImagePixels = 128 * 128;
  const double scale = manager.GetScale();
  // The target size is in device pixels: a 960×540 destination at scale 2 asks for 1920×1080.
  const QSize pixels(static_cast<int>(dest.width() * scale + 0.5), static_cast<int>(dest.height() * scale + 0.5));
  // No copy is made when the source already has the target size (a 1920×1080 source into 960×540
  // at scale 2) or the target is empty; false lets the caller draw normally.
  if (src.width() * src.height() < kLargeImagePixels || pixels == src.size() || pixels.isEmpty()) return false;
  // The key holds the image's cache key, the source part and the target size, so each window size
  // gets its own entry.
  const QString key = QString("scaled|%1|%2,%3,%4x%5|%6x%7")
                          .arg(image.cacheKey())
                          .arg(src.x())
                          .arg(src.y())
                          .arg(src.width())
                          .arg(src.height())
                          .arg(pixels.width())
                          .arg(pixels.height());
  const QImage scaled = manager.CachedImage(
      key, [&] { return image.copy(src).scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation); });
  painter.drawImage(dest, scaled);
  return true;
}

// The image's alpha shapes the light; its colour is the light colour. A
// light spot is tinted on every step of an effect: a loop over its few
// pixels costs far less than a painter on the image.
QImage TintedByAlpha(const QImage& image, QRgb colour) {
  QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
  // The device pixel ratio is carried over so the tinted copy draws at the same logical size.
  tinted.setDevicePixelRatio(image.devicePixelRatio());
  const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
    // Only the alpha of the source pixel survives; RGB is the light colour, premultiplied by that
    // alpha.
    for (int x = 0; x < source.width(); ++x) out[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), qAlpha(in[x])));
  }
  return tinted;
}

// The decoded image for INFO at the size it will be drawn.
QImage LoadImage(CPaintManagerUI& manager, const TDrawInfo& info, const QRect& dest) {
  // The name is first looked up in the resource index.
  const CDuiString path = CResourceManager::GetInstance().GetImagePath(info.file);
  // SVGs are rendered at the destination size, whether marked by restype='svg' or by a .svg
  // ending; other images come whole from the manager.
  if (info.svg || path.endsWith(".svg", Qt::CaseInsensitive)) return manager.GetSvgImage(path, dest.size());
  return manager.GetImage(path);
}

}  // namespace

TDrawInfo CRenderEngine::ParseImageString(const QString& description) {
  TDrawInfo info;
  const QString text = description.trimmed();
  // Without '=' the whole trimmed text is the file name, and the info stays valid with default
  // values.
  if (!text.contains('=')) {
    info.file = text;
    return info;
  }
  // Unknown keys, and values that ParseRect or ParseColor reject, are ignored; only a syntax fault
  // in the list makes the info invalid. "file" and "res" set the same field, so the later one
  // wins.
  info.valid = ForEachKey(text, [&info](const QString& key, const QString& value) {
    RECT rc;
    if (key == "file" || key == "res") {
      info.file = value;
    } else if (key == "restype") {
      info.svg = value.compare("svg", Qt::CaseInsensitive) == 0;
    } else if (key == "dest" && ParseRect(value, rc)) {
      info.dest = rc;
      info.hasDest = true;
    } else if (key == "source" && ParseRect(value, rc)) {
      info.source = rc;
      info.hasSource = true;
    } else if (key == "corner" && ParseRect(value, rc)) {
      info.corner = rc;
    } else if (key == "mask") {
      info.hasMask = ParseColor(value, info.mask);
    } else if (key == "fade") {
      // A non-numeric fade reads as 0 through toInt; anything else is clamped into 0..255.
      info.fade = std::clamp(value.toInt(), 0, 255);
    } else if (key == "hole") {
      info.hole = ParseBool(value);
    } else if (key == "xtiled") {
      info.xtiled = ParseBool(value);
    } else if (key == "ytiled") {
      info.ytiled = ParseBool(value);
    } else if (key == "hsl") {
      const QStringList parts = value.split(',');
      // An hsl value without exactly three parts is ignored; each part is clamped to its own
      // range.
      if (parts.size() == 3) {
        info.hue = std::clamp(parts[0].toInt(), -180, 180);
        info.saturation = std::clamp(parts[1].toInt(), -100, 100);
        info.lightness = std::clamp(parts[2].toInt(), -100, 100);
      }
    }
  });
  // A well-formed key list without file or res is still invalid.
  if (info.file.isEmpty()) info.valid = false;
  return info;
}

bool CRenderEngine::DrawImageString(QPainter& painter, CPaintManagerUI& manager, const RECT& rcItem,
                                    const QString& description) {
  const TDrawInfo info = ParseImageString(description);
  if (!info.valid) return false;
  QRect dest = ToQRect(rcItem);
  if (info.hasDest) {
    // "dest" is offset from the control's top-left corner: dest='10,5,30,25' on a control at
    // (100,50) draws a 20×20 area at (110,55).
    dest = QRect(rcItem.left + info.dest.left, rcItem.top + info.dest.top, info.dest.Width(), info.dest.Height());
  }
  // The destination must be known before loading, since SVGs are rendered at its size.
  QImage image = LoadImage(manager, info, dest);
  if (image.isNull()) return false;
  const bool shifted = info.hue || info.saturation || info.lightness;
  if (info.hasMask || shifted) {
    // Masking and colour shifts touch every pixel: done once per image.
    const QString key = QString("%1|%2x%3|%4|%5,%6,%7")
                            .arg(CPaintManagerUI::ResolvePath(CResourceManager::GetInstance().GetImagePath(info.file)))
                            .arg(image.width())
                            .arg(image.height())
                            .arg(info.hasMask ? info.mask : 0x1000000u)
                            .arg(info.hue)
                            .arg(info.saturation)
                            .arg(info.lightness);
    image = manager.CachedImage(key, [&] {
      QImage adjusted = image;
      if (info.hasMask) adjusted = ApplyMask(adjusted, info.mask);
      if (shifted) adjusted = AdjustHsl(adjusted, info.hue, info.saturation, info.lightness);
      return adjusted;
    });
  }
  QRect src = image.rect();
  // "source" is intersected with the image, so a rectangle reaching outside is cut; an empty
  // result draws nothing but still returns true.
  if (info.hasSource) src = QRect(info.source.left, info.source.top, info.source.Width(), info.source.Height()) & image.rect();
  painter.save();
  painter.setClipRect(ToQRect(rcItem), Qt::IntersectClip);
  // fade multiplies the opacity already set on the painter, so it combines with any outer fading.
  painter.setOpacity(painter.opacity() * info.fade / 255.0);
  const RECT& c = info.corner;
  // Any non-zero corner value selects nine-patch drawing.
  if (c.left || c.top || c.right || c.bottom) {
    DrawNinePatch(painter, image, dest, src, c, info);
  } else if (info.xtiled || info.ytiled || !DrawScaledCopy(painter, manager, image, dest, src)) {
    DrawPart(painter, image, dest, src, info.xtiled, info.ytiled);
  }
  painter.restore();
  return true;
}

bool CRenderEngine::DrawImageTinted(QPainter& painter, CPaintManagerUI& manager, const RECT& rcItem,
                                    const QString& description, DWORD value, int strength, int mark) {
  // MARK 0 returns before any parsing or loading.
  if (mark == 0) return false;
  const TDrawInfo info = ParseImageString(description);
  if (!info.valid) return false;
  QRect dest = ToQRect(rcItem);
  if (info.hasDest) {
    dest = QRect(rcItem.left + info.dest.left, rcItem.top + info.dest.top, info.dest.Width(), info.dest.Height());
  }
  const QImage loaded = LoadImage(manager, info, dest);
  if (loaded.isNull()) return false;
  // Example: value 0x00112233 gives red 0x33, green 0x11 and blue 0x22.
  const QImage tinted = TintedByAlpha(loaded, qRgb(value & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF));
  QRect src = tinted.rect();
  if (info.hasSource) src = QRect(info.source.left, info.source.top, info.source.Width(), info.source.Height()) & tinted.rect();
  painter.save();
  painter.setClipRect(ToQRect(rcItem), Qt::IntersectClip);
  // Only STRENGTH sets the opacity here; the fade, corner, tiling, mask and hsl keys of the
  // description are not applied.
  painter.setOpacity(painter.opacity() * std::clamp(strength, 0, 255) / 255.0);
  painter.drawImage(dest, tinted, src);
  painter.restore();
  return true;
}

void CRenderEngine::DrawColor(QPainter& painter, const RECT& rc, DWORD argb) {
  painter.fillRect(ToQRect(rc), ToQColor(argb));
}

void CRenderEngine::DrawText(QPainter& painter, CPaintManagerUI& manager, const RECT& rc, const QString& text,
                             DWORD argb, int font, unsigned style) {
  if (text.isEmpty() || rc.IsEmpty()) return;
  const QFont qfont = manager.GetFont(font);
  int flags = 0;
  // Horizontally, center wins over right, else left; vertically, vcenter wins over bottom, else
  // top.
  flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  // Word wrapping needs DT_WORDBREAK without DT_SINGLELINE.
  const bool wrap = (style & DT_WORDBREAK) && !(style & DT_SINGLELINE);
  if (wrap) flags |= Qt::TextWordWrap;
  QString shown = text;
  // Only unwrapped text is elided, cut to the rectangle's width with a trailing ellipsis.
  if ((style & DT_END_ELLIPSIS) && !wrap) {
    shown = QFontMetrics(qfont).elidedText(text, Qt::ElideRight, rc.Width());
  }
  painter.save();
  painter.setFont(qfont);
  painter.setPen(ToQColor(argb));
  painter.drawText(ToQRect(rc), flags, shown);
  painter.restore();
}

void CRenderEngine::DrawHtmlText(QPainter& painter, CPaintManagerUI& manager, const RECT& rc, const QString& html,
                                 DWORD argb, int font, unsigned style) {
  if (html.isEmpty() || rc.IsEmpty()) return;
  QTextDocument doc;
  doc.setDefaultFont(manager.GetFont(font));
  doc.setDocumentMargin(0);
  // The colour is set as a body style, so font colours inside the HTML still override it.
  doc.setDefaultStyleSheet(QString("body{color:%1}").arg(ToQColor(argb).name()));
  doc.setHtml("<body>" + html + "</body>");
  // The wrapping width is the rectangle's, and the height then follows from the content.
  doc.setTextWidth(rc.Width());
  const double height = doc.size().height();
  double y = rc.top;
  // A document taller than the rectangle gets a negative offset when centred, and the clip cuts
  // both ends.
  if (style & DT_VCENTER) y += (rc.Height() - height) / 2;
  if (style & DT_BOTTOM) y += rc.Height() - height;
  painter.save();
  painter.setClipRect(ToQRect(rc), Qt::IntersectClip);
  painter.translate(rc.left, y);
  doc.drawContents(&painter);
  painter.restore();
}

QImage CRenderEngine::AdjustHsl(const QImage& image, int hue, int saturation, int lightness) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QColor c = QColor::fromRgba(line[x]);
      float h, s, l, a;
      c.getHslF(&h, &s, &l, &a);
      // Qt reports hue -1 for achromatic colours; those get no hue shift and are set with hue 0.
      // Adding 1 before fmod keeps negative shifts in range: hue 0.1 shifted by -180 gives
      // fmod(0.1 - 0.5 + 1, 1) = 0.6.
      if (h >= 0) h = std::fmod(h + hue / 360.0f + 1.0f, 1.0f);
      // Saturation and lightness move by percentage points and are clamped to 0..1; alpha is kept
      // unchanged.
      s = std::clamp(s + saturation / 100.0f, 0.0f, 1.0f);
      l = std::clamp(l + lightness / 100.0f, 0.0f, 1.0f);
      c.setHslF(h < 0 ? 0 : h, s, l, a);
      line[x] = c.rgba();
    }
  }
  return out;
}

}  // namespace zodez
