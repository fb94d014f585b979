#include "widgets/circle_progress.h"

#include <QPainter>
#include <algorithm>

#include "dui/paint_manager.h"

namespace zodez {
namespace {

constexpr int kRingInset = 10;

QRectF Disc(const RECT& rc, int inset) {
  return QRectF(rc.left + inset, rc.top + inset, rc.Width() - 2.0 * inset, rc.Height() - 2.0 * inset);
}

}  // namespace

double CCircleProgressUI::SweepDegrees() const {
  const int range = GetMaxValue() - GetMinValue();
  if (range <= 0) return 0;
  // The share is counted from the minimum: a ring of 50..150 at 100 is half
  // full, not one and a half turns.
  return std::clamp(360.0 * (GetValue() - GetMinValue()) / range, 0.0, 360.0);
}

void CCircleProgressUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "forecolor") ParseColor(value, m_dwForeColor);
  CProgressUI::SetAttribute(name, value);
}

void CCircleProgressUI::PaintBkColor(QPainter& painter) {
  if (!GetBkColor()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(GetBkColor()));
  painter.drawEllipse(Disc(m_rcItem, 0));
  painter.restore();
}

void CCircleProgressUI::PaintStatusImage(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double sweep = SweepDegrees();
  if (sweep > 0) {
    painter.setBrush(ToQColor(m_dwForeColor));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree:
    // the bottom is -90 and a clockwise sweep is negative.
    painter.drawPie(Disc(m_rcItem, 0), -90 * 16, static_cast<int>(-sweep * 16));
  }
  if (m_rcItem.Width() > 2 * kRingInset && m_rcItem.Height() > 2 * kRingInset) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(Disc(m_rcItem, kRingInset));
  }
  painter.restore();
}

}  // namespace zodez
