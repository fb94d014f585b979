#pragma once
// CSelectPanelUI: a vertical layout holding device hot-spots. Dragging
// across its empty area spans a rubber band; when the button is released,
// every "DeviceKeyButton" child is marked selected or not by whether it
// meets the band, and the panel sends "click_select_end". A click without
// movement selects nothing and sends nothing. The band itself is not drawn.

#include "dui/container.h"

namespace zodez {

class CSelectPanelUI : public CVerticalLayoutUI {
 public:
  CDuiString GetClass() const override { return "SelectPanel"; }
  void DoEvent(TEventUI& event) override;

  bool IsArmed() const { return m_bArmed; }
  bool IsDragging() const { return m_bDragging; }
  // The last band, normalised (left <= right, top <= bottom).
  const RECT& GetSelectRect() const { return m_rcSelect; }

 private:
  void EndDrag();

  bool m_bArmed = false;
  bool m_bDragging = false;
  POINT m_ptStart;
  POINT m_ptCurrent;
  RECT m_rcSelect;
};

}  // namespace zodez
