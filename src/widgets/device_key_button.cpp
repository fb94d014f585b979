/*
 * Paints a hot-spot of a device picture in layers over the base button and reports double-clicks.
 * The page drives it through setters: SetTint stores the light colour without repainting, while
 * the key image setters invalidate so that PaintStatusImage redraws with the new marks. Layout
 * attributes supply the three picture names.
 */
#include "widgets/device_key_button.h"

#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {

void CDeviceKeyButtonUI::SetTint(DWORD value, DWORD strength, std::uint8_t mark) {
  m_dwTintValue = value;
  m_dwStrength = strength;
  m_bTintMark = mark;
}

void CDeviceKeyButtonUI::SetKeyImageHidden(int hidden) {
  // Repaints only when the value changes; the other two setters always repaint.
  if (m_nKeyImageHidden == hidden) return;
  m_nKeyImageHidden = hidden;
  Invalidate();
}

void CDeviceKeyButtonUI::SetUnsetShown(int shown) {
  m_nUnsetShown = shown;
  Invalidate();
}

void CDeviceKeyButtonUI::SetUnsetMark(int mark) {
  m_nUnsetMark = mark;
  Invalidate();
}

void CDeviceKeyButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "lightimage") {
    m_sLightImage = value;
    Invalidate();
  } else if (name == "keysetimage") {
    m_sKeySetImage = value;
    Invalidate();
  } else if (name == "keyunsetimage") {
    m_sKeyUnsetImage = value;
    Invalidate();
  } else if (name == "gmnametextcolor") {
    // Layouts may carry a name colour for the key label; nothing draws it.
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
  // A double-click is consumed here and never reaches the base button, even outside the rectangle
  // or while disabled.
  if (event.Type == UIEVENT_DBLCLICK) {
    if (IsEnabled() && m_rcItem.Contains(event.ptMouse)) {
      m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "dbclick");
    }
    return;
  }
  CButtonUI::DoEvent(event);
}

bool CDeviceKeyButtonUI::IsMouseOver() const {
  return m_pManager && m_pManager->GetHover() == this;
}

void CDeviceKeyButtonUI::PaintStatusImage(QPainter& painter) {
  CButtonUI::PaintStatusImage(painter);
  if (!m_pManager) return;
  // The tint needs a nonzero mark, no hover and a light image.
  if (m_bTintMark && !IsMouseOver() && !m_sLightImage.isEmpty()) {
    CRenderEngine::DrawImageTinted(painter, *m_pManager, m_rcItem, m_sLightImage, m_dwTintValue,
                                   static_cast<int>(m_dwStrength), m_bTintMark);
  }
  // The unset mark takes precedence: only the unset image is drawn and the set image is skipped.
  if (m_nUnsetMark) {
    if (!m_sKeyUnsetImage.isEmpty()) DrawImage(painter, m_sKeyUnsetImage);
    return;
  }
  if (m_nUnsetShown && !m_sKeyUnsetImage.isEmpty()) DrawImage(painter, m_sKeyUnsetImage);
  // Drawn last, the set image lies over the unset one when both apply.
  if (!m_nKeyImageHidden && !m_sKeySetImage.isEmpty()) DrawImage(painter, m_sKeySetImage);
}

}  // namespace zodez
