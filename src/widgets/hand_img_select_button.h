#pragma once
// CHandImgSelectButtonUI: a button showing a picture that the user can drag
// inside it. A picture larger than the button is drawn through a source
// window the size of the button; pressing and moving the mouse shifts that
// window over the picture, never past its edges. Entering and leaving send
// "msenter" and "msleave".

#include <QSize>
#include <Qt>

#include "dui/label.h"

namespace zodez {

class CHandImgSelectButtonUI : public CButtonUI {
 public:
  CDuiString GetClass() const override { return "HandImgSelectButton"; }

  // The description drawn: "file='NAME' " plus "source='l,t,r,b'" when the
  // picture is larger than the button, else the picture whole.
  const QString& GetDrawnImage() const { return m_sDrawn; }
  QSize GetPictureSize() const { return m_szPicture; }
  Qt::CursorShape GetCursor() const { return m_cursor; }
  // Maps a cursor attribute value to a cursor; false for an unknown name.
  static bool ParseCursor(const QString& name, Qt::CursorShape& shape);

  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;
  void SetPos(RECT rc) override;

 private:
  QSize ButtonSize() const;
  void LoadPicture(const QString& name);
  // Moves the source window to (LEFT, TOP), clamped inside the picture.
  void MoveWindowTo(int left, int top);
  void Rebuild();

  QString m_sPicture;
  QSize m_szPicture;
  int m_nLeft = 0;
  int m_nTop = 0;
  QString m_sDrawn;
  bool m_bDragging = false;
  POINT m_ptLast;
  Qt::CursorShape m_cursor = Qt::ArrowCursor;
};

}  // namespace zodez
