/*
 * Turns a press, drag and release over the panel into a rubber-band selection of its device key
 * buttons. A press on an enabled panel arms the drag, the first mouse move starts it, and every
 * further move recomputes the normalised band and repaints. On release, EndDrag sets each device
 * button's selection from whether it meets the band, then notifies the paint manager. The two
 * flags and the start and current points are shared across these events, so they rely on events
 * arriving as down, moves, up.
 */
#include "widgets/select_panel.h"

#include <algorithm>

#include "dui/paint_manager.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

// Orders the two corners so a drag in any direction gives the same band, e.g. start (50,40) and
// current (10,70) give left 10, right 50, top 40, bottom 70.
RECT Spanned(POINT a, POINT b) {
  RECT rc;
  rc.left = std::min(a.x, b.x);
  rc.right = std::max(a.x, b.x);
  rc.top = std::min(a.y, b.y);
  rc.bottom = std::max(a.y, b.y);
  return rc;
}

// Whether two rectangles share any area; a band of zero width or height
// (a straight horizontal or vertical drag) still meets what it crosses.
bool Meets(const RECT& item, const RECT& band) {
  // An item spanning x 5 to 20 meets a vertical band at x 10 (5 <= 10 and 10 < 20) but not one at
  // x 20, because the item's right and bottom edges are excluded.
  return item.left <= band.right && band.left < item.right && item.top <= band.bottom && band.top < item.bottom;
}

}  // namespace

void CSelectPanelUI::DoEvent(TEventUI& event) {
  // The base layout sees every event first; the drag tracking below only adds to what it does.
  CVerticalLayoutUI::DoEvent(event);
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        m_bArmed = true;
        m_ptStart = event.ptMouse;
      }
      break;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) m_ptCurrent = event.ptMouse;
      // The first move after an armed press becomes a drag, so a press and release with no move in
      // between never reaches EndDrag.
      if (m_bArmed) m_bDragging = true;
      if (m_bDragging) {
        m_ptCurrent = event.ptMouse;
        m_rcSelect = Spanned(m_ptStart, m_ptCurrent);
        Invalidate();
      }
      break;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        m_bArmed = false;
        m_bDragging = false;
        m_ptStart = m_ptCurrent;
      }
      m_bArmed = false;
      if (m_bDragging) EndDrag();
      break;
    default:
      break;
  }
}

void CSelectPanelUI::EndDrag() {
  m_bDragging = false;
  m_ptStart = m_ptCurrent;
  for (CControlUI* child : m_items) {
    if (child->GetClass() != "DeviceKeyButton") continue;
    // Every device button is set, not only the ones inside the band: a button outside it is
    // deselected, so each band replaces the previous selection.
    if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(child)) key->SetSelected(Meets(key->GetPos(), m_rcSelect) ? 1 : 0);
  }
  Invalidate();
  // The notification is sent after the selection flags are set, so a handler reading the buttons
  // sees the new selection.
  if (m_pManager) m_pManager->SendNotify(this, "click_select_end");
}

}  // namespace zodez
