#pragma once
// CRenderEngine: draws image descriptions and text for controls.
//
// An image description is either a plain file name or a list of keys:
//   file='a.png' dest='l,t,r,b' source='l,t,r,b' corner='l,t,r,b'
//   mask='#FFFF00FF' fade='128' hole='true' xtiled='true' ytiled='true'
//   hsl='h,s,l' restype='svg' res='name'
// "dest" is relative to the control, "source" picks a part of the image,
// "corner" keeps the borders unstretched (nine-patch), "mask" makes one
// colour transparent, "fade" is the opacity 0-255, "hole" leaves the middle
// of a nine-patch out, "hsl" shifts hue/saturation/lightness (-180..180,
// -100..100, -100..100), "res" names an image of the resource index.

#include <QRect>
#include <QString>

#include "dui/control.h"

class QPainter;
class QImage;

namespace zodez {

class CPaintManagerUI;

struct TDrawInfo {
  QString file;
  RECT dest;
  bool hasDest = false;
  RECT source;
  bool hasSource = false;
  RECT corner;
  DWORD mask = 0;
  bool hasMask = false;
  int fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
  int hue = 0;
  int saturation = 0;
  int lightness = 0;
  bool svg = false;
  bool valid = true;  // false when the description itself is malformed
};

class CRenderEngine {
 public:
  static TDrawInfo ParseImageString(const QString& description);
  // Draws DESCRIPTION inside RCITEM; false (and a log line once per name)
  // when the image cannot be found.
  static bool DrawImageString(QPainter& painter, CPaintManagerUI& manager, const RECT& rcItem,
                              const QString& description);
  // Draws DESCRIPTION's shape filled with the light colour VALUE (as pages
  // hand it: red in bits 0-7, blue in bits 8-15, green in bits 16-23) at
  // opacity STRENGTH 0-255; MARK 0 draws nothing.
  static bool DrawImageTinted(QPainter& painter, CPaintManagerUI& manager, const RECT& rcItem,
                              const QString& description, DWORD value, int strength, int mark);
  static void DrawColor(QPainter& painter, const RECT& rc, DWORD argb);
  static void DrawText(QPainter& painter, CPaintManagerUI& manager, const RECT& rc, const QString& text,
                       DWORD argb, int font, unsigned style);
  // Simple HTML (b, i, u, font color, br) in the label's rectangle.
  static void DrawHtmlText(QPainter& painter, CPaintManagerUI& manager, const RECT& rc, const QString& html,
                           DWORD argb, int font, unsigned style);
  static QImage AdjustHsl(const QImage& image, int hue, int saturation, int lightness);
};

}  // namespace zodez
