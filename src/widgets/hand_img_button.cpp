/*
 * Adds a hover picture and a delete corner to a picture button. DoEvent tracks whether the mouse
 * is inside the corner (GetDeleteRect) and turns a release there into "click_handdelete" in place
 * of the base click. PaintStatusImage reads the hot state and that corner flag to choose what to
 * draw. Picture attributes pass through PictureDescription.
 */
#include "widgets/hand_img_button.h"

#include "dui/paint_manager.h"
#include "widgets/picture_attribute.h"

namespace zodez {

// Control positions are layout units, which the window maps to pixels with
// its DPI scale, so the corner scales with the window without extra work.
RECT CHandImgButtonUI::GetDeleteRect() const {
  // E.g. an item ending at right 200, bottom 100 gives a corner spanning 170..190 by 71..91.
  RECT rc;
  rc.left = m_rcItem.right - 30;
  rc.right = m_rcItem.right - 10;
  rc.top = m_rcItem.bottom - 29;
  rc.bottom = m_rcItem.bottom - 9;
  return rc;
}

void CHandImgButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "handimage") {
    // Plain file names become file='...' descriptions; a repaint follows only for these three
    // names.
    m_sHandImage = PictureDescription(value);
  } else if (name == "deletenormalimage") {
    m_sDeleteNormalImage = PictureDescription(value);
  } else if (name == "deletehotimage") {
    m_sDeleteHotImage = PictureDescription(value);
  } else {
    CButtonUI::SetAttribute(name, value);
    return;
  }
  Invalidate();
}

void CHandImgButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEMOVE: {
      const bool hot = GetDeleteRect().Contains(event.ptMouse);
      // Repaints only when the pointer crosses the corner's edge; the move still goes on to the
      // base button.
      if (hot != m_bDeleteHot) {
        m_bDeleteHot = hot;
        Invalidate();
      }
      break;
    }
    case UIEVENT_BUTTONUP:
      // Only a release after a press on the button (captured) counts; returning before the base
      // button keeps it from also sending "click".
      if ((m_uButtonState & UISTATE_CAPTURED) && GetDeleteRect().Contains(event.ptMouse)) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (m_pManager) m_pManager->SendNotify(this, "click_handdelete");
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "msenter");
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      // Leaving clears the corner's hot state, so the next hover starts with the normal corner
      // picture.
      m_bDeleteHot = false;
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "msleave");
      return;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

void CHandImgButtonUI::PaintStatusImage(QPainter& painter) {
  CButtonUI::PaintStatusImage(painter);
  // The hand and corner pictures appear only while the button is hot.
  if (!m_pManager || !(m_uButtonState & UISTATE_HOT)) return;
  DrawImage(painter, m_sHandImage);
  const QString& corner = m_bDeleteHot ? m_sDeleteHotImage : m_sDeleteNormalImage;
  if (corner.isEmpty()) return;
  // The corner picture is placed on the corner, whatever "dest" it carries.
  const RECT rc = GetDeleteRect();
  // Dest is relative to the control; with the item at 100,50 and the corner at 170,71..190,91 it
  // is '70,21,90,41'. A value without '=' is taken as a bare file name and wrapped.
  const QString placed = QString("%1 dest='%2,%3,%4,%5'")
                             .arg(corner.contains('=') ? corner : QString("file='%1'").arg(corner))
                             .arg(rc.left - m_rcItem.left)
                             .arg(rc.top - m_rcItem.top)
                             .arg(rc.right - m_rcItem.left)
                             .arg(rc.bottom - m_rcItem.top);
  DrawImage(painter, placed);
}

}  // namespace zodez
