/*
 * Value controls: CProgressUI keeps a value clamped into [min, max] and paints the share of its
 * rectangle that the value fills, as a colour and/or a clipped fore image. CSliderUI reuses that
 * same fraction to place a thumb, and turns mouse, wheel and key input back into values with the
 * inverse mapping. The setters keep min ≤ value ≤ max, so Fraction and FilledRect never see a
 * value outside the range. The slider sends its notifications through its paint manager, and
 * paints its thumb after the base class has drawn the filled part.
 */
#include "dui/progress.h"

#include <QPainter>
#include <algorithm>

#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {

// A minimum above the maximum drags the maximum up with it, then SetValue re-clamps the current
// value. Invalidate runs even when the value stays, because the filled share still changes: with
// max 100 and value 75, raising min from 0 to 50 takes the fill from 75% to 50%.
void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  if (m_nMax < m_nMin) m_nMax = m_nMin;
  SetValue(m_nValue);
  Invalidate();
}

// A maximum below the minimum is raised to the minimum, which gives an empty range that Fraction
// reports as 0.
void CProgressUI::SetMaxValue(int max) {
  m_nMax = std::max(max, m_nMin);
  SetValue(m_nValue);
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, m_nMin, m_nMax);
  // Nothing is repainted when the clamped value equals the current one.
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
}

void CProgressUI::SetHorizontal(bool on) {
  m_bHorizontal = on;
  Invalidate();
}

void CProgressUI::SetForeImage(const CDuiString& image) {
  m_sForeImage = image;
  Invalidate();
}

void CProgressUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "min") {
    SetMinValue(value.toInt());
  } else if (name == "max") {
    SetMaxValue(value.toInt());
  } else if (name == "value") {
    SetValue(value.toInt());
  } else if (name == "hor") {
    SetHorizontal(ParseBool(value));
  } else if (name == "foreimage") {
    SetForeImage(value);
  } else if (name == "forecolor" && ParseColor(value, color)) {
    m_dwForeColor = color;
    Invalidate();
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

double CProgressUI::Fraction() const {
  // Guards the division when min equals max.
  if (m_nMax <= m_nMin) return 0.0;
  // Example: min 0, max 200, value 50 gives 0.25.
  return static_cast<double>(m_nValue - m_nMin) / (m_nMax - m_nMin);
}

RECT CProgressUI::FilledRect() const {
  RECT rc = m_rcItem;
  if (m_bHorizontal) {
    // Horizontal bars fill from the left: 0.25 of a 200-pixel control gives right = left + 50,
    // rounded to the nearest pixel.
    rc.right = rc.left + static_cast<int>(rc.Width() * Fraction() + 0.5);
  } else {
    // Vertical bars fill upward from the bottom.
    rc.top = rc.bottom - static_cast<int>(rc.Height() * Fraction() + 0.5);
  }
  return rc;
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
  const RECT filled = FilledRect();
  // At the minimum the filled part is empty, so neither colour nor image is drawn.
  if (filled.IsEmpty()) return;
  if (m_dwForeColor) CRenderEngine::DrawColor(painter, filled, m_dwForeColor);
  if (!m_sForeImage.isEmpty()) {
    // The fore image spans the whole control; the value decides how much shows.
    painter.save();
    painter.setClipRect(QRect(filled.left, filled.top, filled.Width(), filled.Height()), Qt::IntersectClip);
    DrawImage(painter, m_sForeImage);
    painter.restore();
  }
}

// ---------------------------------------------------------------- slider

CSliderUI::CSliderUI() {
  SetKeyboardEnabled(true);
}

void CSliderUI::SetThumbSize(SIZE size) {
  // Each side is kept at least one pixel.
  m_szThumb = {std::max(1, size.cx), std::max(1, size.cy)};
  Invalidate();
}

RECT CSliderUI::GetThumbRect() const {
  const double f = Fraction();
  if (IsHorizontal()) {
    // The thumb's left edge travels over the width minus the thumb, so it stays inside the control
    // at both ends: width 110, thumb 10 and fraction 0.5 give left + 50.
    const int left = m_rcItem.left + static_cast<int>((m_rcItem.Width() - m_szThumb.cx) * f + 0.5);
    const int top = m_rcItem.top + (m_rcItem.Height() - m_szThumb.cy) / 2;
    return {left, top, left + m_szThumb.cx, top + m_szThumb.cy};
  }
  // Vertically the minimum sits at the bottom, matching the fill direction of CProgressUI.
  const int top = m_rcItem.bottom - m_szThumb.cy - static_cast<int>((m_rcItem.Height() - m_szThumb.cy) * f + 0.5);
  const int left = m_rcItem.left + (m_rcItem.Width() - m_szThumb.cx) / 2;
  return {left, top, left + m_szThumb.cx, top + m_szThumb.cy};
}

// Inverse of GetThumbRect, taking the pointer as the thumb's centre: left 0, width 110, thumb 10
// and x 55 give (55 - 5) / 100 = 0.5, so a 0..100 range yields 50. With a track of zero or less
// every point maps to the minimum.
int CSliderUI::ValueAt(POINT pt) const {
  const int range = GetMaxValue() - GetMinValue();
  double f = 0.0;
  if (IsHorizontal()) {
    const int track = m_rcItem.Width() - m_szThumb.cx;
    if (track > 0) f = static_cast<double>(pt.x - m_rcItem.left - m_szThumb.cx / 2) / track;
  } else {
    const int track = m_rcItem.Height() - m_szThumb.cy;
    if (track > 0) f = static_cast<double>(m_rcItem.bottom - m_szThumb.cy / 2 - pt.y) / track;
  }
  f = std::clamp(f, 0.0, 1.0);
  return GetMinValue() + static_cast<int>(f * range + 0.5);
}

void CSliderUI::MoveTo(int value, const char* notification) {
  // SetValue clamps first and the notification carries the clamped value. It is sent even when the
  // value did not change, such as an arrow key pressed at the maximum.
  SetValue(value);
  if (m_pManager) m_pManager->SendNotify(this, notification, static_cast<WPARAM>(GetValue()));
}

void CSliderUI::DoEvent(TEventUI& event) {
  // While disabled, all events go to the base class, so input changes no value and sends nothing.
  if (!IsEnabled() && event.Type != UIEVENT_TIMER) {
    CProgressUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      m_bDragging = true;
      // Pressing moves the value without a notification; "valuechanged" follows on release.
      m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
      SetValue(ValueAt(event.ptMouse));
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bDragging) {
        const int value = ValueAt(event.ptMouse);
        // During a drag only real changes send "movevaluechanged".
        if (value != GetValue()) MoveTo(value, "movevaluechanged");
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_bDragging) {
        m_bDragging = false;
        m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        MoveTo(ValueAt(event.ptMouse), "valuechanged");
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      // A wheel wParam of 0 adds one step; any other value subtracts one.
      MoveTo(GetValue() + (event.wParam == 0 ? m_nStep : -m_nStep), "valuechanged");
      return;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_LEFT || event.chKey == VK_DOWN) {
        MoveTo(GetValue() - m_nStep, "valuechanged");
        return;
      }
      if (event.chKey == VK_RIGHT || event.chKey == VK_UP) {
        MoveTo(GetValue() + m_nStep, "valuechanged");
        return;
      }
      // Other keys go on to the base class.
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      SetHot(event.Type == UIEVENT_MOUSEENTER);
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  const QStringList parts = value.split(',');
  // A "thumbsize" without exactly two comma parts falls through to the base classes.
  if (name == "thumbsize" && parts.size() == 2) {
    SetThumbSize({parts[0].toInt(), parts[1].toInt()});
  } else if (name == "thumbimage") {
    m_sThumbImage = value;
  } else if (name == "thumbhotimage") {
    m_sThumbHotImage = value;
  } else if (name == "thumbpushedimage") {
    m_sThumbPushedImage = value;
  } else if (name == "thumbcolor" && ParseColor(value, color)) {
    m_dwThumbColor = color;
  } else if (name == "step") {
    SetChangeStep(value.toInt());
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

void CSliderUI::PaintStatusImage(QPainter& painter) {
  CProgressUI::PaintStatusImage(painter);
  // The thumb images are drawn through the manager, so without one only the filled part shows.
  if (!m_pManager) return;
  const RECT thumb = GetThumbRect();
  // Image descriptions take "dest" relative to the control, so the thumb is shifted by the item
  // origin: a 10×10 thumb 50 pixels from the left edge and at the top gives dest='50,0,60,10'.
  const RECT relative{thumb.left - m_rcItem.left, thumb.top - m_rcItem.top, thumb.right - m_rcItem.left,
                      thumb.bottom - m_rcItem.top};
  const QString dest = QString(" dest='%1,%2,%3,%4'")
                           .arg(relative.left)
                           .arg(relative.top)
                           .arg(relative.right)
                           .arg(relative.bottom);
  auto draw = [&](const CDuiString& image) {
    if (image.isEmpty()) return false;
    // A description containing '=' is already a key list and just gets the dest key appended; a
    // bare name is first wrapped as file='name'.
    const QString description = image.contains('=') ? image + dest : "file='" + image + "'" + dest;
    return DrawImage(painter, description);
  };
  // Tries the pushed, then the hot, then the normal image. A state whose image is empty or fails
  // to draw falls through to the next, and the rounded block below is painted only when all of
  // them fail.
  if ((m_uButtonState & UISTATE_PUSHED) && draw(m_sThumbPushedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && draw(m_sThumbHotImage)) return;
  if (draw(m_sThumbImage)) return;
  // Without images the thumb is a plain rounded block.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(m_dwThumbColor));
  painter.drawRoundedRect(QRectF(thumb.left, thumb.top, thumb.Width(), thumb.Height()), 3, 3);
  painter.restore();
}

}  // namespace zodez
