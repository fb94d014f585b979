/*
 * Keeps an attached native window over this control's rectangle: Attach, SetVisible and SetPos
 * each end in SyncWindow. SyncWindow scales the rectangle by the paint manager's scale and moves
 * it into screen coordinates when the window is not a child of the host widget. It shows the
 * window only while the control is shown in the tree and has a non-empty area.
 */
#include "widgets/wnd.h"

#include "dui/paint_manager.h"

namespace zodez {

bool CWndUI::Attach(QWidget* window) {
  // A second Attach is refused until Detach clears the slot.
  if (!window || m_window) return false;
  m_window = window;
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  SyncWindow();
  return true;
}

QWidget* CWndUI::Detach() {
  QWidget* window = m_window;
  m_window = nullptr;
  return window;
}

void CWndUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  SyncWindow();
}

void CWndUI::SetPos(RECT rc) {
  CControlUI::SetPos(rc);
  SyncWindow();
}

void CWndUI::SyncWindow() {
  if (!m_window) return;
  const double scale = m_pManager ? m_pManager->GetScale() : 1.0;
  // Each edge is rounded to the nearest pixel, e.g. left 10 at scale 1.25 becomes 13 (12.5 + 0.5).
  QRect target(static_cast<int>(m_rcItem.left * scale + 0.5), static_cast<int>(m_rcItem.top * scale + 0.5),
               static_cast<int>(m_rcItem.Width() * scale + 0.5), static_cast<int>(m_rcItem.Height() * scale + 0.5));
  QWidget* host = m_pManager && m_pManager->GetTarget() ? m_pManager->GetTarget()->HostWidget() : nullptr;
  if (host && m_window->parentWidget() != host) target.moveTopLeft(host->mapToGlobal(target.topLeft()));
  // setGeometry neither raises nor activates the window.
  m_window->setGeometry(target);
  const bool shown = IsShownInTree() && m_rcItem.Width() > 0 && m_rcItem.Height() > 0;
  // setVisible is called only when the wanted state differs from the window's current one.
  if (shown != m_window->isVisible()) m_window->setVisible(shown);
}

}  // namespace zodez
