#pragma once
// Containers: CContainerUI owns its children and stacks them all in its
// inset rectangle; the vertical and horizontal layouts line them up, giving
// fixed-size children their size and sharing the rest among the others;
// the tab layout shows one child at a time. Float children are placed by
// their "pos" relative to the container's top-left corner.

#include <algorithm>
#include <vector>

#include "dui/control.h"

namespace zodez {

class CContainerUI : public CControlUI {
 public:
  CContainerUI() = default;
  ~CContainerUI() override;
  CDuiString GetClass() const override { return "Container"; }

  int GetCount() const { return static_cast<int>(m_items.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  bool SetItemIndex(CControlUI* control, int index);
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Removes CONTROL; deletes it unless DO_NOT_DESTROY.
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();

  const RECT& GetInset() const { return m_rcInset; }
  void SetInset(RECT rc);
  int GetChildPadding() const { return m_iChildPadding; }
  void SetChildPadding(int padding);

  // Vertical scrolling of content taller than the container, horizontal
  // scrolling of content wider than it.
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  bool HasScrollBar() const { return m_bVScroll; }
  bool HasHScrollBar() const { return m_bHScroll; }
  int GetScrollPos() const { return m_nScrollY; }
  int GetScrollRange() const;
  void SetScrollPos(int y);
  void LineUp() { SetScrollPos(m_nScrollY - m_nScrollStep); }
  void LineDown() { SetScrollPos(m_nScrollY + m_nScrollStep); }
  int GetHScrollPos() const { return m_nScrollX; }
  int GetHScrollRange() const;
  void SetHScrollPos(int x);
  void LineLeft() { SetHScrollPos(m_nScrollX - m_nScrollStep); }
  void LineRight() { SetHScrollPos(m_nScrollX + m_nScrollStep); }
  // Scrolls so CONTROL (a child) is inside the visible part.
  void EnsureVisible(CControlUI* control);
  // The scroll bar along the right edge and its thumb; empty when nothing
  // scrolls.
  RECT GetScrollBarRect() const;
  RECT GetThumbRect() const;
  // The same for the horizontal bar along the bottom edge.
  RECT GetHScrollBarRect() const;
  RECT GetHThumbRect() const;

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void SetPos(RECT rc) override;
  void DoPaint(QPainter& painter, const RECT& rcPaint) override;
  void DoEvent(TEventUI& event) override;
  CControlUI* FindControlAt(POINT pt) override;
  CControlUI* Walk(const std::function<bool(CControlUI*)>& visit) override;
  // Whether hit-testing this container itself (not its children) may find it.
  void SetMouseChildEnabled(bool on) { m_bMouseChildEnabled = on; }

 protected:
  // The inset rectangle, shifted by the scroll position.
  RECT ContentRect() const;
  void PlaceFloat(CControlUI* child, const RECT& inner);
  // Lays CHILDREN along one axis; returns the content extent along it.
  int LayoutLine(const RECT& inner, bool vertical);
  void SetContentHeight(int height);
  // Room kept above the scrolled content (a list's header row).
  void SetHeaderRoom(int height) { m_nHeaderRoom = std::max(0, height); }
  int GetHeaderRoom() const { return m_nHeaderRoom; }
  // The width the laid-out children need, measured from INNER's left edge.
  void MeasureContentWidth(const RECT& inner);
  std::vector<CControlUI*> m_items;

 private:
  RECT m_rcInset;
  int m_iChildPadding = 0;
  // Places the children again at the current scroll positions.
  void Replace();
  bool DoScrollBarEvent(TEventUI& event);

  bool m_bVScroll = false;
  bool m_bHScroll = false;
  bool m_bMouseChildEnabled = true;
  int m_nScrollY = 0;
  int m_nScrollX = 0;
  int m_nContentHeight = 0;
  int m_nContentWidth = 0;
  int m_nHeaderRoom = 0;
  int m_nScrollStep = 30;
  bool m_bDraggingThumb = false;
  bool m_bDraggingHThumb = false;
  int m_nThumbGrab = 0;
  DWORD m_dwThumbColor = 0xA0808080;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  CDuiString GetClass() const override { return "VerticalLayout"; }
  void SetPos(RECT rc) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  CDuiString GetClass() const override { return "HorizontalLayout"; }
  void SetPos(RECT rc) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  CDuiString GetClass() const override { return "TabLayout"; }
  int GetCurSel() const { return m_iCurSel; }
  // Shows child INDEX and hides the others; false when out of range.
  bool SelectItem(int index);
  bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  void SetAttribute(const QString& name, const QString& value) override;

 private:
  int m_iCurSel = 0;
};

}  // namespace zodez
