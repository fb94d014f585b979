#pragma once
// CHandImgButtonUI: a picture button that shows a second picture over
// itself while the mouse is over it, and a small delete corner near its
// bottom-right edge: releasing the button inside the corner sends
// "click_handdelete" instead of "click". Entering and leaving send
// "msenter" and "msleave".

#include "dui/label.h"

namespace zodez {

class CHandImgButtonUI : public CButtonUI {
 public:
  CDuiString GetClass() const override { return "HandImgButton"; }

  // The 20 x 20 delete corner: 30..10 pixels left of the right edge and
  // 29..9 above the bottom, in layout units (scaled with the window).
  RECT GetDeleteRect() const;
  bool IsDeleteHot() const { return m_bDeleteHot; }
  const QString& GetHandImage() const { return m_sHandImage; }
  const QString& GetDeleteNormalImage() const { return m_sDeleteNormalImage; }
  const QString& GetDeleteHotImage() const { return m_sDeleteHotImage; }

  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  QString m_sHandImage;
  QString m_sDeleteNormalImage;
  QString m_sDeleteHotImage;
  bool m_bDeleteHot = false;
};

}  // namespace zodez
