/*
 * Shows a picture in a button and lets the user pan across a larger picture by dragging.
 * LoadPicture reads only the picture's size and resets the source window; MoveWindowTo clamps the
 * window's top-left corner, and Rebuild turns it into the description that PaintStatusImage draws.
 * The drag state is kept in m_bDragging and m_ptLast, set on press and cleared on release, and
 * SetPos clamps again when the button is resized. The cursor attribute sets the host widget's
 * cursor while the mouse is over the button.
 */
#include "widgets/hand_img_select_button.h"

#include <QImageReader>
#include <QWidget>
#include <algorithm>
#include <array>
#include <utility>

#include "dui/paint_manager.h"

namespace zodez {

bool CHandImgSelectButtonUI::ParseCursor(const QString& name, Qt::CursorShape& shape) {
  // The lookup ignores case; an unknown name leaves SHAPE as it was, so a bad cursor attribute
  // keeps the previous cursor.
  static const std::array<std::pair<const char*, Qt::CursorShape>, 14> kCursors = {{
      {"arrow", Qt::ArrowCursor},
      {"ibeam", Qt::IBeamCursor},
      {"wait", Qt::WaitCursor},
      {"cross", Qt::CrossCursor},
      {"uparrow", Qt::UpArrowCursor},
      {"size", Qt::SizeAllCursor},
      {"icon", Qt::ArrowCursor},
      {"sizenwse", Qt::SizeFDiagCursor},
      {"sizenesw", Qt::SizeBDiagCursor},
      {"sizewe", Qt::SizeHorCursor},
      {"sizens", Qt::SizeVerCursor},
      {"sizeall", Qt::SizeAllCursor},
      {"no", Qt::ForbiddenCursor},
      {"hand", Qt::PointingHandCursor},
  }};
  for (const auto& [key, value] : kCursors) {
    if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
      shape = value;
      return true;
    }
  }
  return false;
}

QSize CHandImgSelectButtonUI::ButtonSize() const {
  // Before layout has placed the button its rectangle is empty, so the fixed size is used.
  const int width = m_rcItem.Width() > 0 ? m_rcItem.Width() : GetFixedWidth();
  const int height = m_rcItem.Height() > 0 ? m_rcItem.Height() : GetFixedHeight();
  return {width, height};
}

void CHandImgSelectButtonUI::LoadPicture(const QString& name) {
  m_sPicture = name;
  m_nLeft = m_nTop = 0;
  // Only the header is read: the size decides how the picture is drawn.
  QImageReader reader(CPaintManagerUI::ResolvePath(name));
  // An empty name, or a file whose size the reader cannot read, leaves an invalid size, which
  // Rebuild treats as not larger than the button, so the picture is drawn whole.
  m_szPicture = name.isEmpty() ? QSize() : reader.size();
  if (!m_szPicture.isValid()) m_szPicture = QSize();
  Rebuild();
}

void CHandImgSelectButtonUI::Rebuild() {
  if (m_sPicture.isEmpty()) {
    m_sDrawn.clear();
    return;
  }
  const QSize button = ButtonSize();
  // Being larger in either dimension is enough to draw through a window.
  const bool larger = m_szPicture.isValid() &&
                      (m_szPicture.width() > button.width() || m_szPicture.height() > button.height());
  m_sDrawn = QString("file='%1' ").arg(m_sPicture);
  if (larger) {
    // The window is clipped to the picture's edges; e.g. a 400 x 50 picture in a 100 x 80 button
    // at 50,0 gives source '50,0,150,50'.
    const int right = std::min(m_nLeft + button.width(), m_szPicture.width());
    const int bottom = std::min(m_nTop + button.height(), m_szPicture.height());
    m_sDrawn += QString("source='%1,%2,%3,%4'").arg(m_nLeft).arg(m_nTop).arg(right).arg(bottom);
  }
}

void CHandImgSelectButtonUI::MoveWindowTo(int left, int top) {
  const QSize button = ButtonSize();
  // The max(0, ...) keeps the upper bound at 0 or more, which std::clamp needs, when the picture
  // is smaller than the button or has no size; e.g. a picture 400 wide in a button 100 wide turns
  // left 350 into 300.
  m_nLeft = std::clamp(left, 0, std::max(0, m_szPicture.width() - button.width()));
  m_nTop = std::clamp(top, 0, std::max(0, m_szPicture.height() - button.height()));
  Rebuild();
  Invalidate();
}

void CHandImgSelectButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "handimage") {
    LoadPicture(value);
    Invalidate();
  } else if (name == "cursor") {
    // Does not repaint; the cursor takes effect at the next mouse enter.
    ParseCursor(value, m_cursor);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgSelectButtonUI::SetPos(RECT rc) {
  CButtonUI::SetPos(rc);
  // The window keeps its place but follows the button's size.
  MoveWindowTo(m_nLeft, m_nTop);
}

void CHandImgSelectButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        m_bDragging = true;
        m_ptLast = event.ptMouse;
      }
      break;
    case UIEVENT_MOUSEMOVE:
      if (m_bDragging) {
        // Moves the window by the mouse's movement since the last event; the last point is updated
        // even when the clamp held the window at an edge.
        MoveWindowTo(m_nLeft + event.ptMouse.x - m_ptLast.x, m_nTop + event.ptMouse.y - m_ptLast.y);
        m_ptLast = event.ptMouse;
      }
      break;
    case UIEVENT_BUTTONUP:
      // Any release ends the drag.
      m_bDragging = false;
      break;
    case UIEVENT_MOUSEENTER:
      // The cursor is set on the hosting widget, and only when the manager has a target that has
      // one.
      if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget())
        m_pManager->GetTarget()->HostWidget()->setCursor(m_cursor);
      CButtonUI::DoEvent(event);
      if (m_pManager) m_pManager->SendNotify(this, "msenter");
      return;
    case UIEVENT_MOUSELEAVE:
      if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget())
        m_pManager->GetTarget()->HostWidget()->unsetCursor();
      CButtonUI::DoEvent(event);
      if (m_pManager) m_pManager->SendNotify(this, "msleave");
      return;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

void CHandImgSelectButtonUI::PaintStatusImage(QPainter& painter) {
  CButtonUI::PaintStatusImage(painter);
  DrawImage(painter, m_sDrawn);
}

}  // namespace zodez
