/*
 * Passes Qt widget events to the paint manager. Every handler does nothing once Detach has cleared
 * the manager. Positions arrive in device-independent pixels and are divided by the manager's
 * scale before they reach the manager's mouse, wheel, key and character calls. Painting lays out
 * at the widget's current size and then scales the painter, so the manager paints in layout units.
 * A left press may start a system move or resize of a frameless window, and the manager sees the
 * press only when neither starts.
 */
#include "dui/host_widget.h"

#include "dui/accessible.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

namespace zodez {

DuiHostWidget::DuiHostWidget(CPaintManagerUI& manager, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_manager(&manager) {
  InstallDuiAccessibility();
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Registers this widget as the manager's paint target; Detach undoes it with Init(nullptr).
  m_manager->Init(this);
}

DuiHostWidget::~DuiHostWidget() {
  Detach();
}

void DuiHostWidget::Detach() {
  if (m_manager) m_manager->Init(nullptr);
  m_manager = nullptr;
  // The owner's callbacks are cleared as well, so no closure that captures the owner runs after
  // detaching.
  onCloseRequest = nullptr;
  onHidden = nullptr;
  onResized = nullptr;
  onEscape = nullptr;
}

void DuiHostWidget::RequestRepaint(const RECT& rc) {
  if (!m_manager) return;
  const double s = m_manager->GetScale();
  // Floors the origin and rounds the size up plus one pixel, so fractional scales leave no stale
  // edge pixels. Example at scale 1.5: left 3 and width 5 give x = floor(4.5) = 4 and width
  // ceil(7.5) + 1 = 9.
  update(QRect(static_cast<int>(std::floor(rc.left * s)), static_cast<int>(std::floor(rc.top * s)),
               static_cast<int>(std::ceil(rc.Width() * s)) + 1, static_cast<int>(std::ceil(rc.Height() * s)) + 1));
}

void DuiHostWidget::RequestLayout() {
  // Only schedules a paint; paintEvent lays out through LayoutNow before it paints.
  update();
}

SIZE DuiHostWidget::LayoutSize() const {
  if (!m_manager) return {};
  const double s = m_manager->GetScale();
  // Rounds to the nearest layout unit: a width of 301 at scale 1.5 gives 200.67 + 0.5, which is
  // 201.
  return {static_cast<int>(width() / s + 0.5), static_cast<int>(height() / s + 0.5)};
}

POINT DuiHostWidget::ToLayout(QPointF pos) const {
  if (!m_manager) return {};
  const double s = m_manager->GetScale();
  // Floors rather than truncates, so a point just left of the widget (x = -0.5 after scaling) maps
  // to -1, not 0.
  return {static_cast<int>(std::floor(pos.x() / s)), static_cast<int>(std::floor(pos.y() / s))};
}

void DuiHostWidget::LayoutNow() {
  if (!m_manager) return;
  m_manager->Layout(LayoutSize());
}

void DuiHostWidget::paintEvent(QPaintEvent* event) {
  if (!m_manager) return;
  LayoutNow();
  QPainter painter(this);
  const double s = m_manager->GetScale();
  painter.scale(s, s);
  const QRect r = event->rect();
  // The dirty rect goes back to layout units with an exclusive right and bottom: Qt's inclusive
  // right() of 299 at scale 1.5 gives ceil(300 / 1.5) = 200.
  const RECT rc{static_cast<int>(r.left() / s), static_cast<int>(r.top() / s),
                static_cast<int>(std::ceil((r.right() + 1) / s)), static_cast<int>(std::ceil((r.bottom() + 1) / s))};
  m_manager->Paint(painter, rc);
}

void DuiHostWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_manager) return;
  // Marks the layout stale before laying out at the new size, then lets the owner react.
  m_manager->NeedLayout();
  LayoutNow();
  if (onResized) onResized();
}

bool DuiHostWidget::StartWindowDrag(POINT pt) {
  // Only a top-level, non-popup widget with a native window can be moved or resized by the system.
  if (!m_manager || !isWindow() || !windowHandle() || (windowFlags() & Qt::Popup) == Qt::Popup) return false;
  const SIZE size = LayoutSize();
  const RECT& box = m_manager->GetSizeBox();
  Qt::Edges edges;
  if (!isMaximized()) {
    if (pt.x < box.left) edges |= Qt::LeftEdge;
    // Size-box widths come from the manager, and the right and bottom bands are measured from the
    // far side: with a right width of 4 and a layout width of 200, x >= 196 is on the right edge.
    if (pt.x >= size.cx - box.right) edges |= Qt::RightEdge;
    if (pt.y < box.top) edges |= Qt::TopEdge;
    if (pt.y >= size.cy - box.bottom) edges |= Qt::BottomEdge;
  }
  // Resizing needs at least one non-zero size-box side; otherwise the press is tested against the
  // caption.
  if (edges && (box.left || box.top || box.right || box.bottom)) return windowHandle()->startSystemResize(edges);
  const RECT& cap = m_manager->GetCaptionRect();
  // The caption's right inset is taken from the right edge, but its bottom is an absolute offset
  // from the top.
  const bool inCaption = pt.x >= cap.left && pt.x < size.cx - cap.right && pt.y >= cap.top && pt.y < cap.bottom;
  if (!inCaption) return false;
  // Controls that act on the mouse keep it; plain labels and layouts do not.
  CControlUI* hit = m_manager->FindControl(pt);
  static const QStringList passive{"Control", "Label", "Text", "Container", "VerticalLayout", "HorizontalLayout",
                                   "TabLayout"};
  // A press on empty caption space (no hit) or on a passive class moves the window.
  if (hit && !passive.contains(hit->GetClass())) return false;
  return windowHandle()->startSystemMove();
}

void DuiHostWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!m_manager) return;
  m_manager->OnMouseMove(ToLayout(event->position()));
}

void DuiHostWidget::mousePressEvent(QMouseEvent* event) {
  if (!m_manager) return;
  const POINT pt = ToLayout(event->position());
  // A left press that started a system move or resize is not passed to the manager.
  if (event->button() == Qt::LeftButton && StartWindowDrag(pt)) return;
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    m_manager->OnButtonDown(pt, event->button() == Qt::RightButton);
  }
}

void DuiHostWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_manager) return;
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    m_manager->OnButtonUp(ToLayout(event->position()), event->button() == Qt::RightButton);
  }
}

void DuiHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_manager) return;
  if (event->button() == Qt::LeftButton) m_manager->OnDoubleClick(ToLayout(event->position()));
}

void DuiHostWidget::wheelEvent(QWheelEvent* event) {
  if (!m_manager) return;
  // One notch is 120; touchpads deliver parts of notches.
  m_wheelRemainder += event->angleDelta().y();
  const POINT pt = ToLayout(event->position());
  while (m_wheelRemainder >= 120) {
    m_manager->OnWheel(pt, false);
    m_wheelRemainder -= 120;
  }
  while (m_wheelRemainder <= -120) {
    m_manager->OnWheel(pt, true);
    m_wheelRemainder += 120;
  }
}

void DuiHostWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (m_manager) m_manager->OnMouseLeave();
}

int VirtualKeyFromQt(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return 0x09;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      break;
  }
  // Qt's codes for digits and capital letters equal their ASCII codes, so they pass through
  // unchanged. Keys not listed map to 0, and no key-down is sent for them.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  return 0;
}

void DuiHostWidget::keyPressEvent(QKeyEvent* event) {
  if (!m_manager) return;
  // When the owner handles Escape, the manager never sees the key.
  if (event->key() == Qt::Key_Escape && onEscape) {
    onEscape();
    return;
  }
  bool taken = false;
  if (const int vk = VirtualKeyFromQt(event->key())) taken = m_manager->OnKeyDown(vk);
  const QString text = event->text();
  for (QChar ch : text) {
    // Only printable characters reach OnChar; control characters and DEL do not. Each one marks
    // the event as handled.
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F) {
      m_manager->OnChar(ch.unicode());
      taken = true;
    }
  }
  // An event the manager did not take goes to QWidget's default handling, so it can reach the
  // parent.
  if (!taken) QWidget::keyPressEvent(event);
}

void DuiHostWidget::closeEvent(QCloseEvent* event) {
  // The window decides (WM_CLOSE); Qt must not close it behind its back.
  if (onCloseRequest) {
    event->ignore();
    onCloseRequest();
    return;
  }
  QWidget::closeEvent(event);
}

void DuiHostWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Runs on every hide, not only when a pop-up loses its grab.
  if (onHidden) onHidden();
}

void DuiHostWidget::ShowToolTip(const QString& text, POINT pt) {
  // Scales the layout point to widget pixels, using a scale of 1 once detached.
  const double s = m_manager ? m_manager->GetScale() : 1.0;
  QToolTip::showText(mapToGlobal(QPoint(static_cast<int>(pt.x * s), static_cast<int>(pt.y * s))), text, this);
}

void DuiHostWidget::HideToolTip() {
  QToolTip::hideText();
}

bool DuiHostWidget::focusNextPrevChild(bool next) {
  // Returning false reports that no focus change happened here.
  if (!m_manager || !m_manager->MoveFocus(next)) return false;
  // An edit that took the focus opened its overlay, which has Qt's focus;
  // any other control is served by the host itself.
  QWidget* focused = QApplication::focusWidget();
  const bool overlay = focused && focused != this && isAncestorOf(focused) && focused->isVisible();
  if (!overlay) setFocus(Qt::TabFocusReason);
  return true;
}

bool DuiHostWidget::event(QEvent* event) {
  // The paint manager times tool tips itself (hover delay, hide on leave);
  // Qt's own tool-tip request is not needed.
  if (event->type() == QEvent::ToolTip) return true;
  return QWidget::event(event);
}

}  // namespace zodez
