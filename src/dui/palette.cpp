/*
 * A colour picker control and a spinning busy indicator that draw themselves. The palette splits
 * its rect into a hue/saturation field above a brightness bar and keeps the pick as HSV floats. A
 * press chooses which part the drag edits; each move maps the point to a value and sends
 * "colorchanged" with the packed RGB. The busy control turns an arc on a 50 ms manager timer,
 * which it holds only while running, visible and attached to a manager, with m_bTimer mirroring
 * whether that timer is set.
 */
#include "dui/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "dui/paint_manager.h"

namespace zodez {

// ---------------------------------------------------------------- palette

RECT CColorPaletteUI::FieldRect() const {
  RECT rc = m_rcItem;
  // Leaves a 4-unit gap above the bar; the clamp gives a small control an empty field rather than
  // an inverted one.
  rc.bottom = std::max(rc.top, rc.bottom - m_nBarHeight - 4);
  return rc;
}

RECT CColorPaletteUI::BarRect() const {
  return {m_rcItem.left, std::max(m_rcItem.top, m_rcItem.bottom - m_nBarHeight), m_rcItem.right, m_rcItem.bottom};
}

DWORD CColorPaletteUI::GetSelectColor() const {
  return QColor::fromHsvF(m_hue, m_saturation, m_value).rgb();
}

void CColorPaletteUI::SetSelectColor(DWORD argb) {
  // Alpha is forced to full first, so the caller's alpha byte has no effect on the pick.
  const QColor c = QColor::fromRgb(argb | 0xFF000000u);
  float h = 0, s = 0, v = 0;
  c.getHsvF(&h, &s, &v);
  if (h >= 0) m_hue = h;  // grey keeps the hue it had
  m_saturation = s;
  m_value = v;
  Invalidate();
}

void CColorPaletteUI::PickAt(POINT pt) {
  if (m_drag == Drag::Field) {
    const RECT f = FieldRect();
    // The point maps over width minus one, so the last pixel gives exactly 1.0: width 101, 50
    // units in, gives hue 0.5. max(1, ...) keeps a one-unit or empty rect from dividing by zero.
    // Saturation is inverted, full at the top edge.
    m_hue = std::clamp(static_cast<float>(pt.x - f.left) / std::max(1, f.Width() - 1), 0.0f, 1.0f);
    m_saturation = 1.0f - std::clamp(static_cast<float>(pt.y - f.top) / std::max(1, f.Height() - 1), 0.0f, 1.0f);
  } else if (m_drag == Drag::Bar) {
    const RECT b = BarRect();
    m_value = std::clamp(static_cast<float>(pt.x - b.left) / std::max(1, b.Width() - 1), 0.0f, 1.0f);
  } else {
    // A move with no drag, or a press in the gap or outside both parts, changes nothing and sends
    // no notify.
    return;
  }
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, "colorchanged", GetSelectColor());
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
  if (!IsEnabled() && event.Type != UIEVENT_TIMER) {
    CControlUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      // The bar is tested first; the field ends 4 units above it, so a press in between gives
      // Drag::None.
      m_drag = BarRect().Contains(event.ptMouse) ? Drag::Bar
               : FieldRect().Contains(event.ptMouse) ? Drag::Field
                                                     : Drag::None;
      PickAt(event.ptMouse);
      return;
    case UIEVENT_MOUSEMOVE:
      PickAt(event.ptMouse);
      return;
    case UIEVENT_BUTTONUP:
      m_drag = Drag::None;
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CColorPaletteUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "barheight") {
    m_nBarHeight = std::clamp(value.toInt(), 4, 100);
  } else if (name == "selectcolor" && ParseColor(value, color)) {
    SetSelectColor(color);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CColorPaletteUI::PaintStatusImage(QPainter& painter) {
  const RECT f = FieldRect();
  const RECT b = BarRect();
  const QRect field(f.left, f.top, f.Width(), f.Height());
  const QRect bar(b.left, b.top, b.Width(), b.Height());
  painter.save();
  QLinearGradient hues(field.topLeft(), field.topRight());
  // Seven stops around the hue circle at the current brightness; the last stop uses hue 0, so both
  // edges show the same hue.
  for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(i / 6.0f == 1.0f ? 0.0f : i / 6.0f, 1.0f, m_value));
  painter.fillRect(field, hues);
  QLinearGradient greys(field.topLeft(), field.bottomLeft());
  // The grey overlay fades from clear at the top to opaque at the bottom, so saturation falls to 0
  // there, matching PickAt.
  const int grey = static_cast<int>(m_value * 255);
  greys.setColorAt(0, QColor(grey, grey, grey, 0));
  greys.setColorAt(1, QColor(grey, grey, grey, 255));
  painter.fillRect(field, greys);
  QLinearGradient values(bar.topLeft(), bar.topRight());
  values.setColorAt(0, Qt::black);
  values.setColorAt(1, QColor::fromHsvF(m_hue, m_saturation, 1.0f));
  painter.fillRect(bar, values);
  // Markers at the chosen point and brightness.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(Qt::NoBrush);
  // The inverse of PickAt's mapping, so the ring sits on the picked point.
  const QPointF at(field.left() + m_hue * (field.width() - 1), field.top() + (1.0f - m_saturation) * (field.height() - 1));
  painter.drawEllipse(at, 4, 4);
  const double x = bar.left() + m_value * (bar.width() - 1);
  painter.drawRect(QRectF(x - 2, bar.top(), 4, bar.height()));
  painter.restore();
}

// ------------------------------------------------------------------- busy

CBusyUI::~CBusyUI() {
  if (m_bTimer && m_pManager) m_pManager->KillTimer(this, kTimerId);
}

void CBusyUI::UpdateTimer() {
  // Running, shown and attached to a manager all together want the timer; the early return keeps
  // repeated calls from setting it twice.
  const bool wanted = m_bRunning && IsVisible() && m_pManager;
  if (wanted == m_bTimer) return;
  // Recorded even without a manager, so a later paint can retry through UpdateTimer.
  m_bTimer = wanted;
  if (!m_pManager) return;
  if (wanted) {
    m_pManager->SetTimer(this, kTimerId, 50);
  } else {
    m_pManager->KillTimer(this, kTimerId);
  }
}

void CBusyUI::Start() {
  m_bRunning = true;
  UpdateTimer();
  Invalidate();
}

void CBusyUI::Stop() {
  m_bRunning = false;
  UpdateTimer();
  Invalidate();
}

void CBusyUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  UpdateTimer();
}

void CBusyUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "running") {
    ParseBool(value) ? Start() : Stop();
  } else if (name == "arccolor" && ParseColor(value, color)) {
    m_dwArcColor = color;
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CBusyUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kTimerId) {
    // Hidden through an ancestor while this control is still visible: the timer is dropped, and
    // painting restarts it.
    if (!IsShownInTree()) {
      // Hidden with a parent: rest until painted again.
      m_bTimer = false;
      if (m_pManager) m_pManager->KillTimer(this, kTimerId);
      return;
    }
    // 30 degrees per 50 ms tick, so a full turn takes 12 ticks, 600 ms.
    m_nAngle = (m_nAngle + 30) % 360;
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) return;
  CControlUI::DoEvent(event);
}

void CBusyUI::PaintStatusImage(QPainter& painter) {
  // Joining a window starts a timer that a layout's running="true" could
  // not start without one.
  if (m_bRunning && !m_bTimer) UpdateTimer();
  if (!m_bRunning) return;
  // Keeps a 2-unit margin on each side; a control under 5 units across draws nothing.
  const int side = std::min(m_rcItem.Width(), m_rcItem.Height()) - 4;
  if (side <= 0) return;
  const QRectF box(m_rcItem.left + (m_rcItem.Width() - side) / 2.0, m_rcItem.top + (m_rcItem.Height() - side) / 2.0,
                   side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ToQColor(m_dwArcColor), std::max(2, side / 8), Qt::SolidLine, Qt::RoundCap));
  // Qt angles are in sixteenths of a degree; the 270-degree span leaves a 90-degree gap that moves
  // as m_nAngle grows.
  painter.drawArc(box, -m_nAngle * 16, 270 * 16);
  painter.restore();
}

}  // namespace zodez
