/*
 * Draws a list of labelled values, each stored as non-negative, as a pie or as a row of pillars
 * inside the control's rectangle. AddItem and SetAttribute change the data or the look and
 * invalidate, so the paint manager calls PaintStatusImage, which picks PaintPie or PaintHistogram
 * from the view. Both views use ItemColor for each item's colour and PaintLabel for text, which
 * follows the html and font attributes. Nothing is drawn until the values add up to more than
 * zero.
 */
#include "widgets/chart_view.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {
namespace {

// Indexed by item position modulo its size, so item 18 reuses the first entry.
constexpr std::array<DWORD, 18> kColors = {
    0xFF3C8CE7, 0xFFF0643C, 0xFF5AC85A, 0xFFF5C232, 0xFF9B5DE5, 0xFF22B8CF, 0xFFE64980, 0xFF8CC152, 0xFFFD7E14,
    0xFF4263EB, 0xFFA0522D, 0xFF20C997, 0xFFD6336C, 0xFF868E96, 0xFF74C0FC, 0xFFFFD43B, 0xFF5F3DC4, 0xFF2B8A3E,
};
constexpr int kLegendSquare = 18;
constexpr int kLegendGap = 6;
constexpr int kShadowOffset = 4;

// Accepts only a non-negative integer; after a failed parse or a negative number OUT keeps its
// previous value, so a bad height or width attribute leaves the current setting in place.
bool ParseInt(const QString& text, int& out) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok && value >= 0) out = value;
  return ok && value >= 0;
}

}  // namespace

DWORD CChartViewUI::ItemColor(int index) {
  return kColors[static_cast<size_t>(index) % kColors.size()];
}

void CChartViewUI::AddItem(const QString& label, double value) {
  // A negative or non-finite value has no share of a pie or a height.
  m_items.push_back({label, std::isfinite(value) && value > 0 ? value : 0});
  Invalidate();
}

void CChartViewUI::RemoveAllItems() {
  m_items.clear();
  Invalidate();
}

double CChartViewUI::Total() const {
  double total = 0;
  for (const Item& item : m_items) total += item.value;
  return total;
}

void CChartViewUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "view") {
    // Any other view name, an empty one included, selects the pie.
    m_view = value.compare("histpgram", Qt::CaseInsensitive) == 0 ? View::Histogram : View::Pie;
  } else if (name == "showtext") {
    m_bShowText = ParseBool(value);
  } else if (name == "showhtml") {
    m_bShowHtml = ParseBool(value);
  } else if (name == "font") {
    // Unlike the size attributes, the font id takes any integer, negative included; text that is
    // not a number keeps the current id.
    bool ok = false;
    const int id = value.toInt(&ok);
    if (ok) m_iFont = id;
  } else if (name == "shadowimage") {
    m_sShadowImage = value;
  } else if (name == "shadowimageheight") {
    ParseInt(value, m_nShadowImageHeight);
  } else if (name == "pillarimage") {
    m_sPillarImage = value;
  } else if (name == "pillarimagewidth") {
    ParseInt(value, m_nPillarImageWidth);
  } else {
    // Unknown names go to the base control; the return skips the repaint below, which only this
    // control's own attributes trigger.
    CControlUI::SetAttribute(name, value);
    return;
  }
  Invalidate();
}

void CChartViewUI::PaintLabel(QPainter& painter, const RECT& rc, const QString& text, unsigned style) {
  if (!m_pManager) return;
  // A text colour of 0 counts as unset and falls back to a fixed default.
  const DWORD color = GetTextColor() ? GetTextColor() : 0xFF000000;
  if (m_bShowHtml) {
    CRenderEngine::DrawHtmlText(painter, *m_pManager, rc, text, color, m_iFont, style);
  } else {
    CRenderEngine::DrawText(painter, *m_pManager, rc, text, color, m_iFont, style);
  }
}

void CChartViewUI::PaintStatusImage(QPainter& painter) {
  // When every value is 0 (negative ones were stored as 0), the total is zero; stopping here also
  // keeps the divisions in both views away from zero.
  if (!m_pManager || m_items.empty() || Total() <= 0) return;
  if (m_view == View::Pie) {
    PaintPie(painter);
  } else {
    PaintHistogram(painter);
  }
}

void CChartViewUI::PaintPie(QPainter& painter) {
  // With a legend the pie takes at most three fifths of the width, otherwise the full width,
  // capped by the height, minus room for the shadow offset; e.g. a 200 x 150 control with text
  // gives min(120, 150) - 4 = 116.
  const int side = std::min(m_rcItem.Width() * (m_bShowText ? 3 : 5) / 5, m_rcItem.Height()) - kShadowOffset;
  if (side <= 0) return;
  const QRectF pie(m_rcItem.left, m_rcItem.top + (m_rcItem.Height() - side) / 2.0, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(128, 128, 128, 60));
  // Two translucent discs, offset by 4 and by 2 units behind the pie, form the soft shadow.
  painter.drawEllipse(pie.translated(kShadowOffset, kShadowOffset));
  painter.drawEllipse(pie.translated(kShadowOffset / 2.0, kShadowOffset / 2.0));
  const double total = Total();
  // Qt angles are in 1/16 degree, counted anticlockwise from three o'clock: 90*16 is twelve
  // o'clock, and the negative spans turn clockwise.
  double start = 90 * 16;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const double span = -m_items[i].value / total * 360 * 16;
    painter.setBrush(ToQColor(ItemColor(static_cast<int>(i))));
    painter.drawPie(pie, static_cast<int>(std::lround(start)), static_cast<int>(std::lround(span)));
    // The start accumulates in double and is rounded for each slice, so rounding errors do not add
    // up; e.g. three equal items each span -1920 from 1440.
    start += span;
  }
  painter.restore();
  if (!m_bShowText) return;
  RECT row;
  // The legend starts right of the pie, past the shadow offset and one gap.
  row.left = static_cast<int>(pie.right()) + kShadowOffset + kLegendGap;
  row.right = m_rcItem.right;
  row.top = m_rcItem.top + kLegendGap;
  // Rows take 18 units plus a 6-unit gap, and they stop before a row would cross the bottom edge,
  // so later items get no legend entry.
  for (size_t i = 0; i < m_items.size() && row.top + kLegendSquare <= m_rcItem.bottom; ++i) {
    RECT square{row.left, row.top, row.left + kLegendSquare, row.top + kLegendSquare};
    CRenderEngine::DrawColor(painter, square, ItemColor(static_cast<int>(i)));
    RECT text{square.right + kLegendGap, row.top, row.right, square.bottom};
    PaintLabel(painter, text, m_items[i].label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    row.top += kLegendSquare + kLegendGap;
  }
}

void CChartViewUI::PaintHistogram(QPainter& painter) {
  // When text is shown, a 20-unit strip at the bottom holds the labels.
  const int labelHeight = m_bShowText ? 20 : 0;
  RECT plot = m_rcItem;
  plot.bottom -= labelHeight;
  if (plot.Height() <= 0 || m_items.empty()) return;
  if (!m_sShadowImage.isEmpty() && m_nShadowImageHeight > 0) {
    RECT strip{plot.left, plot.bottom - m_nShadowImageHeight, plot.right, plot.bottom};
    CRenderEngine::DrawImageString(painter, *m_pManager, strip, m_sShadowImage);
  }
  double top = 0;
  // Heights are scaled to the largest value, which fills the plot; top is above 0 because
  // PaintStatusImage checked the total.
  for (const Item& item : m_items) top = std::max(top, item.value);
  // Each item gets an equal share of the width; e.g. 300 wide with 4 items gives a slot of 75, a
  // default pillar of 45, centred 15 units into the slot.
  const int slot = m_rcItem.Width() / static_cast<int>(m_items.size());
  // A pillar image width is capped at the slot so that neighbouring pillars do not overlap.
  const int width = m_nPillarImageWidth > 0 ? std::min(m_nPillarImageWidth, slot) : slot * 3 / 5;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const int height = static_cast<int>(plot.Height() * m_items[i].value / top);
    RECT pillar;
    pillar.left = m_rcItem.left + static_cast<int>(i) * slot + (slot - width) / 2;
    pillar.right = pillar.left + width;
    pillar.bottom = plot.bottom;
    pillar.top = plot.bottom - height;
    if (!m_sPillarImage.isEmpty() && m_pManager) {
      CRenderEngine::DrawImageString(painter, *m_pManager, pillar, m_sPillarImage);
    } else {
      CRenderEngine::DrawColor(painter, pillar, ItemColor(static_cast<int>(i)));
    }
    if (m_bShowText) {
      RECT text{m_rcItem.left + static_cast<int>(i) * slot, plot.bottom, 0, m_rcItem.bottom};
      text.right = text.left + slot;
      PaintLabel(painter, text, m_items[i].label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
  }
}

}  // namespace zodez
