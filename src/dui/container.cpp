/*
 * Lays out, scrolls, paints and hit-tests containers of child controls. CContainerUI owns its
 * children, deleting them in its destructor or in RemoveAt, and passes its manager down on each
 * add. SetPos computes the content rect from the inset, header room and scroll offsets, places the
 * children and records the content height and width; the scroll ranges, thumb geometry and
 * EnsureVisible all derive from those two numbers, and each scroll change re-runs SetPos through
 * Replace. The base layout stacks children at one origin, the vertical and horizontal layouts
 * share LayoutLine, and the tab layout shows one page at a time.
 */
#include "dui/container.h"

#include <QPainter>
#include <algorithm>

#include "dui/paint_manager.h"

namespace zodez {

CContainerUI::~CContainerUI() {
  // Children are owned: whatever m_items still holds is deleted with the container.
  for (CControlUI* item : m_items) delete item;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  // Out of range, including -1, gives null, which callers take as no item.
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  const auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  const int from = GetItemIndex(control);
  // index is the target position after the control has been taken out, so it must be below the
  // current count.
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) {
  return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // Rejects null, positions past the end and a control already here; an index equal to the count
  // appends.
  if (!control || index < 0 || index > GetCount() || GetItemIndex(control) >= 0) return false;
  m_items.insert(m_items.begin() + index, control);
  // The child gets this container's manager and this container as parent; it is initialised only
  // when a manager is present.
  control->SetManager(m_pManager, this, m_pManager != nullptr);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  m_items.erase(m_items.begin() + index);
  if (m_pManager) {
    // The whole subtree is reaped from the manager before the child leaves, so the manager holds
    // no pointer to a control being deleted or detached.
    control->Walk([this](CControlUI* c) {
      m_pManager->ReapControl(c);
      return false;
    });
  }
  if (doNotDestroy) {
    // A detached child lives on with no manager and no parent, and the caller owns it.
    control->SetManager(nullptr, nullptr, false);
  } else {
    delete control;
  }
  NeedUpdate();
  Invalidate();
  return true;
}

// Removes from the end, one child per call, so no later element shifts on each step.
void CContainerUI::RemoveAll() {
  while (!m_items.empty()) RemoveAt(GetCount() - 1);
}

void CContainerUI::SetInset(RECT rc) {
  m_rcInset = rc;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  // Negative padding becomes 0.
  m_iChildPadding = std::max(0, padding);
  NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  m_bVScroll = vertical;
  m_bHScroll = horizontal;
  // Turning an axis off also resets its offset, so content is not left scrolled away.
  if (!vertical) m_nScrollY = 0;
  if (!horizontal) m_nScrollX = 0;
  NeedUpdate();
}

int CContainerUI::GetHScrollRange() const {
  if (!m_bHScroll) return 0;
  const int visible = m_rcItem.Width() - m_rcInset.left - m_rcInset.right;
  // Example: 300 units of content in a 200-wide container with insets of 10 each side gives 300 -
  // 180 = 120 units of scroll.
  return std::max(0, m_nContentWidth - visible);
}

void CContainerUI::Replace() {
  const RECT rc = m_rcItem;
  m_rcItem = {};  // forces SetPos to place the children again
  SetPos(rc);
  Invalidate();
}

void CContainerUI::SetHScrollPos(int x) {
  x = std::clamp(x, 0, GetHScrollRange());
  // An unchanged position does no layout and sends no notice.
  if (x == m_nScrollX) return;
  m_nScrollX = x;
  Replace();
  // "scroll" carries the new offset; lParam 1 marks the horizontal bar, while SetScrollPos leaves
  // lParam at its default.
  if (m_pManager) m_pManager->SendNotify(this, "scroll", static_cast<WPARAM>(x), 1);
}

void CContainerUI::MeasureContentWidth(const RECT& inner) {
  int right = 0;
  for (CControlUI* child : m_items) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    // inner and the children's positions are shifted by the same scroll offset, so the measured
    // width does not change with scrolling.
    right = std::max(right, child->GetPos().right + child->GetPadding().right - inner.left);
  }
  m_nContentWidth = right;
  // Clamped again because a layout can shrink the content below the current offset.
  m_nScrollX = std::clamp(m_nScrollX, 0, GetHScrollRange());
}

int CContainerUI::GetScrollRange() const {
  // The header room sits above the scrolled area, so it shrinks the visible height.
  const int visible = m_rcItem.Height() - m_rcInset.top - m_rcInset.bottom - m_nHeaderRoom;
  return std::max(0, m_nContentHeight - visible);
}

void CContainerUI::SetScrollPos(int y) {
  y = std::clamp(y, 0, GetScrollRange());
  if (y == m_nScrollY) return;
  m_nScrollY = y;
  Replace();
  if (m_pManager) m_pManager->SendNotify(this, "scroll", static_cast<WPARAM>(y));
}

// Only direct children count; anything else returns at once.
void CContainerUI::EnsureVisible(CControlUI* control) {
  if (GetItemIndex(control) < 0) return;
  const RECT& pos = control->GetPos();
  const int left = m_rcItem.left + m_rcInset.left;
  const int right = m_rcItem.right - m_rcInset.right;
  if (m_bHScroll && pos.left < left) {
    SetHScrollPos(m_nScrollX - (left - pos.left));
  } else if (m_bHScroll && pos.right > right) {
    // Scrolls right by the overflow but never past the item's left edge. Example: view from 0 to
    // 100, item from 150 to 300: min(200, 150) = 150 aligns its left edge; an item from 90 to 120
    // moves by 20.
    SetHScrollPos(m_nScrollX + std::min(pos.right - right, pos.left - left));
  }
  if (!m_bVScroll) return;
  const int top = m_rcItem.top + m_rcInset.top + m_nHeaderRoom;
  const int bottom = m_rcItem.bottom - m_rcInset.bottom;
  if (pos.top < top) {
    SetScrollPos(m_nScrollY - (top - pos.top));
  } else if (pos.bottom > bottom) {
    SetScrollPos(m_nScrollY + (pos.bottom - bottom));
  }
}

void CContainerUI::SetContentHeight(int height) {
  m_nContentHeight = height;
  // Only the offset is corrected, with no relayout, since SetPos calls this itself.
  const int clamped = std::clamp(m_nScrollY, 0, GetScrollRange());
  if (clamped != m_nScrollY) m_nScrollY = clamped;
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* item : m_items) item->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  Invalidate();
}

void CContainerUI::SetAttribute(const QString& name, const QString& value) {
  RECT rc;
  DWORD color = 0;
  if (name == "inset" && ParseRect(value, rc)) {
    SetInset(rc);
  } else if (name == "childpadding") {
    SetChildPadding(value.toInt());
  } else if (name == "vscrollbar") {
    EnableScrollBar(ParseBool(value));
  } else if (name == "scrollstep") {
    // A step under 1 becomes 1.
    m_nScrollStep = std::max(1, value.toInt());
  } else if (name == "scrollthumbcolor" && ParseColor(value, color)) {
    m_dwThumbColor = color;
  } else if (name == "mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else if (name == "hscrollbar") {
    // The vertical setting is kept as it is.
    EnableScrollBar(m_bVScroll, ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

RECT CContainerUI::ContentRect() const {
  RECT rc{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
          m_rcItem.bottom - m_rcInset.bottom};
  // The top moves down by the header room and both edges up by the scroll offset, so scrolled
  // children are placed above the view; the rect's height shrinks by the header room.
  rc.top += m_nHeaderRoom - m_nScrollY;
  rc.bottom -= m_nScrollY;
  rc.left -= m_nScrollX;
  rc.right -= m_nScrollX;
  return rc;
}

void CContainerUI::PlaceFloat(CControlUI* child, const RECT& /*inner*/) {
  // Float positions are relative to the container's top-left corner and ignore both inset and
  // scrolling; a fixed width or height overrides the float rect's own.
  const RECT& pos = child->GetFloatPos();
  const int width = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : pos.Width();
  const int height = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : pos.Height();
  const int left = m_rcItem.left + pos.left;
  const int top = m_rcItem.top + pos.top;
  child->SetPos({left, top, left + std::max(0, width), top + std::max(0, height)});
}

void CContainerUI::SetPos(RECT rc) {
  CControlUI::SetPos(rc);
  const RECT inner = ContentRect();
  int extent = 0;
  for (CControlUI* child : m_items) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloat(child, inner);
      continue;
    }
    const RECT& pad = child->GetPadding();
    const SIZE want = child->EstimateSize({inner.Width(), inner.Height()});
    // Without a wanted size a child fills the content rect minus its padding. Example: inner width
    // 200 with padding 5 each side gives 190.
    int w = want.cx > 0 ? want.cx : inner.Width() - pad.left - pad.right;
    int h = want.cy > 0 ? want.cy : inner.Height() - pad.top - pad.bottom;
    // The upper bound is raised to the minimum when the maximum is smaller, so std::clamp always
    // gets lo ≤ hi and the minimum wins.
    w = std::clamp(w, child->GetMinWidth(), std::max(child->GetMinWidth(), child->GetMaxWidth()));
    h = std::clamp(h, child->GetMinHeight(), std::max(child->GetMinHeight(), child->GetMaxHeight()));
    // Each child is placed at the same origin, so they overlap; the content height is the tallest
    // child with its padding.
    const RECT placed{inner.left + pad.left, inner.top + pad.top, inner.left + pad.left + w, inner.top + pad.top + h};
    child->SetPos(placed);
    extent = std::max(extent, pad.top + h + pad.bottom);
  }
  SetContentHeight(extent);
  MeasureContentWidth(inner);
}

int CContainerUI::LayoutLine(const RECT& inner, bool vertical) {
  std::vector<CControlUI*> line;
  for (CControlUI* child : m_items) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloat(child, inner);
    } else {
      line.push_back(child);
    }
  }
  const int avail = vertical ? inner.Height() : inner.Width();
  const int cross = vertical ? inner.Width() : inner.Height();
  // First pass: fixed extents along the axis.
  std::vector<int> along(line.size(), 0);
  int fixedTotal = 0;
  int flexible = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    CControlUI* c = line[i];
    const RECT& pad = c->GetPadding();
    const SIZE want = c->EstimateSize({inner.Width(), inner.Height()});
    // Only the size along the axis is used here; padding and the gaps between children are charged
    // to fixedTotal for every child.
    const int fixed = vertical ? want.cy : want.cx;
    fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
    if (i > 0) fixedTotal += m_iChildPadding;
    if (fixed > 0) {
      const int lo = vertical ? c->GetMinHeight() : c->GetMinWidth();
      const int hi = std::max(lo, vertical ? c->GetMaxHeight() : c->GetMaxWidth());
      along[i] = std::clamp(fixed, lo, hi);
      fixedTotal += along[i];
    } else {
      // -1 marks a child that takes a share of the leftover space in the next pass.
      along[i] = -1;
      ++flexible;
    }
  }
  // Second pass: share what is left among the flexible children.
  int remaining = std::max(0, avail - fixedTotal);
  // Example: vertical, 300 available, child A wants 50, B and C want nothing, gap 10, no padding:
  // fixedTotal is 70, B gets 230 / 2 = 115, and C gets the remaining 115 / 1.
  for (size_t i = 0; i < line.size() && flexible > 0; ++i) {
    if (along[i] >= 0) continue;
    CControlUI* c = line[i];
    const int lo = vertical ? c->GetMinHeight() : c->GetMinWidth();
    const int hi = std::max(lo, vertical ? c->GetMaxHeight() : c->GetMaxWidth());
    // Each flexible child takes an even share of what is still left, so rounding remainders and
    // whatever a clamp gives up pass on to later children.
    along[i] = std::clamp(remaining / flexible, lo, hi);
    remaining = std::max(0, remaining - along[i]);
    --flexible;
  }
  // Third pass: place them.
  int cursor = vertical ? inner.top : inner.left;
  const int start = cursor;
  for (size_t i = 0; i < line.size(); ++i) {
    CControlUI* c = line[i];
    const RECT& pad = c->GetPadding();
    // EstimateSize is asked again for the cross size, which the first pass did not keep.
    const SIZE want = c->EstimateSize({inner.Width(), inner.Height()});
    const int wantCross = vertical ? want.cx : want.cy;
    const int padCross = vertical ? pad.left + pad.right : pad.top + pad.bottom;
    // Without a wanted cross size a child spans the whole cross extent minus its padding.
    int across = wantCross > 0 ? wantCross : cross - padCross;
    const int lo = vertical ? c->GetMinWidth() : c->GetMinHeight();
    across = std::clamp(across, lo, std::max(lo, vertical ? c->GetMaxWidth() : c->GetMaxHeight()));
    if (i > 0) cursor += m_iChildPadding;
    RECT rc;
    if (vertical) {
      cursor += pad.top;
      rc = {inner.left + pad.left, cursor, inner.left + pad.left + across, cursor + along[i]};
      cursor += along[i] + pad.bottom;
    } else {
      cursor += pad.left;
      rc = {cursor, inner.top + pad.top, cursor + along[i], inner.top + pad.top + across};
      cursor += along[i] + pad.right;
    }
    c->SetPos(rc);
  }
  // The length used along the axis, paddings and gaps included; the vertical layout stores it as
  // content height.
  return cursor - start;
}

void CContainerUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
  RECT visible;
  // Nothing is painted when the dirty rect misses the container.
  if (!IntersectRect(visible, rcPaint, m_rcItem)) return;
  CControlUI::DoPaint(painter, rcPaint);
  painter.save();
  // Children are clipped to the painted part of the container, so scrolled content does not spill
  // outside it.
  painter.setClipRect(QRect(visible.left, visible.top, visible.Width(), visible.Height()), Qt::IntersectClip);
  for (CControlUI* child : m_items) {
    if (!child->IsVisible()) continue;
    RECT overlap;
    // Children paint in order, so later ones cover earlier ones; FindControlAt tests in reverse to
    // match.
    if (IntersectRect(overlap, visible, child->GetPos())) child->DoPaint(painter, visible);
  }
  const RECT thumb = GetThumbRect();
  if (!thumb.IsEmpty()) {
    // The thumb is drawn 2 units in from each side of the 8-unit bar.
    painter.fillRect(QRect(thumb.left + 2, thumb.top, thumb.Width() - 4, thumb.Height()), ToQColor(m_dwThumbColor));
  }
  const RECT hthumb = GetHThumbRect();
  if (!hthumb.IsEmpty()) {
    painter.fillRect(QRect(hthumb.left, hthumb.top + 2, hthumb.Width(), hthumb.Height() - 4), ToQColor(m_dwThumbColor));
  }
  painter.restore();
}

RECT CContainerUI::GetScrollBarRect() const {
  if (!m_bVScroll || GetScrollRange() <= 0) return {};
  // An 8-unit strip on the right, below the header room, present only when vertical scrolling is
  // on and there is something to scroll.
  return {m_rcItem.right - 8, m_rcItem.top + m_nHeaderRoom, m_rcItem.right, m_rcItem.bottom};
}

RECT CContainerUI::GetHScrollBarRect() const {
  // The range is already 0 when horizontal scrolling is off, so that covers the flag too.
  if (GetHScrollRange() <= 0) return {};
  // Stops short of the vertical bar when both show, so they do not overlap.
  const int right = GetScrollBarRect().IsEmpty() ? m_rcItem.right : m_rcItem.right - 8;
  return {m_rcItem.left, m_rcItem.bottom - 8, right, m_rcItem.bottom};
}

RECT CContainerUI::GetHThumbRect() const {
  const RECT bar = GetHScrollBarRect();
  if (bar.IsEmpty()) return {};
  const int track = bar.Width();
  // Thumb length is track² / content width, at least 20 units and at most the whole track.
  const int thumb = std::min(track, std::max(20, track * track / std::max(1, m_nContentWidth)));
  const int left = bar.left + (track - thumb) * m_nScrollX / std::max(1, GetHScrollRange());
  return {left, bar.top, left + thumb, bar.bottom};
}

RECT CContainerUI::GetThumbRect() const {
  const RECT bar = GetScrollBarRect();
  if (bar.IsEmpty()) return {};
  const int track = bar.Height();
  const int thumb = std::min(track, std::max(20, track * track / std::max(1, m_nContentHeight)));
  // Example: track 100, content 400 gives a thumb of 25; with a range of 300 and an offset of 150,
  // top = bar.top + 75 × 150 / 300 = bar.top + 37.
  const int top = bar.top + (track - thumb) * m_nScrollY / std::max(1, GetScrollRange());
  return {bar.left, top, bar.right, top + thumb};
}

// The scroll bars: drag a thumb, or page by clicking beside it. True when
// the event was the bars'.
bool CContainerUI::DoScrollBarEvent(TEventUI& event) {
  const RECT bar = GetScrollBarRect();
  const RECT hbar = GetHScrollBarRect();
  if (event.Type == UIEVENT_BUTTONDOWN && bar.Contains(event.ptMouse)) {
    const RECT thumb = GetThumbRect();
    if (thumb.Contains(event.ptMouse)) {
      m_bDraggingThumb = true;
      // The grab offset keeps the same point of the thumb under the pointer during a drag; one
      // field serves both bars, since only one can be dragged at a time.
      m_nThumbGrab = event.ptMouse.y - thumb.top;
    } else {
      // A click beside the thumb pages by the inner height, back or forward by which side was hit;
      // SetScrollPos clamps the result.
      const int page = m_rcItem.Height() - m_rcInset.top - m_rcInset.bottom;
      SetScrollPos(m_nScrollY + (event.ptMouse.y < thumb.top ? -page : page));
    }
    return true;
  }
  if (event.Type == UIEVENT_BUTTONDOWN && hbar.Contains(event.ptMouse)) {
    const RECT thumb = GetHThumbRect();
    if (thumb.Contains(event.ptMouse)) {
      m_bDraggingHThumb = true;
      m_nThumbGrab = event.ptMouse.x - thumb.left;
    } else {
      const int page = m_rcItem.Width() - m_rcInset.left - m_rcInset.right;
      SetHScrollPos(m_nScrollX + (event.ptMouse.x < thumb.left ? -page : page));
    }
    return true;
  }
  if (event.Type == UIEVENT_MOUSEMOVE && m_bDraggingThumb) {
    const int room = bar.Height() - GetThumbRect().Height();
    if (room > 0) {
      // The thumb's top relative to the track maps proportionally onto the range; the product is
      // widened to 64 bits so a long track times a large range cannot overflow int.
      const int top = event.ptMouse.y - m_nThumbGrab - bar.top;
      SetScrollPos(static_cast<int>(static_cast<long long>(top) * GetScrollRange() / room));
    }
    return true;
  }
  if (event.Type == UIEVENT_MOUSEMOVE && m_bDraggingHThumb) {
    const int room = hbar.Width() - GetHThumbRect().Width();
    if (room > 0) {
      const int left = event.ptMouse.x - m_nThumbGrab - hbar.left;
      SetHScrollPos(static_cast<int>(static_cast<long long>(left) * GetHScrollRange() / room));
    }
    return true;
  }
  // The release ends either drag and is consumed wherever the pointer is.
  if (event.Type == UIEVENT_BUTTONUP && (m_bDraggingThumb || m_bDraggingHThumb)) {
    m_bDraggingThumb = m_bDraggingHThumb = false;
    return true;
  }
  return false;
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (DoScrollBarEvent(event)) return;
  // The wheel scrolls down the content, or across it when it only scrolls
  // that way.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScroll && GetScrollRange() > 0) {
    // wParam 0 scrolls back and any other value forward.
    if (event.wParam == 0) {
      LineUp();
    } else {
      LineDown();
    }
    return;
  }
  if (event.Type == UIEVENT_SCROLLWHEEL && GetHScrollRange() > 0) {
    if (event.wParam == 0) {
      LineLeft();
    } else {
      LineRight();
    }
    return;
  }
  CControlUI::DoEvent(event);
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
  if (!IsVisible() || !m_rcItem.Contains(pt)) return nullptr;
  // Points on a bar belong to the container itself, so a drag starts there even over a child.
  if (GetScrollBarRect().Contains(pt) || GetHScrollBarRect().Contains(pt)) return this;
  if (m_bMouseChildEnabled) {
    // Last child first, matching paint order, so the topmost child wins.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      if (CControlUI* hit = (*it)->FindControlAt(pt)) return hit;
    }
  }
  // With no child hit, the container takes the point only if it accepts the mouse itself.
  return IsMouseEnabled() ? this : nullptr;
}

CControlUI* CContainerUI::Walk(const std::function<bool(CControlUI*)>& visit) {
  // Preorder: this control is visited before its children, and the walk stops at the first control
  // the visitor accepts, returning it.
  if (visit(this)) return this;
  // Copy: a visitor may not change the tree, but a child walk must not see
  // a reallocated vector if it does.
  const std::vector<CControlUI*> items = m_items;
  for (CControlUI* child : items) {
    if (CControlUI* found = child->Walk(visit)) return found;
  }
  return nullptr;
}

void CVerticalLayoutUI::SetPos(RECT rc) {
  CControlUI::SetPos(rc);
  const RECT inner = ContentRect();
  SetContentHeight(LayoutLine(inner, true));
  MeasureContentWidth(inner);
}

void CHorizontalLayoutUI::SetPos(RECT rc) {
  CControlUI::SetPos(rc);
  const RECT inner = ContentRect();
  LayoutLine(inner, false);
  // A horizontal row never scrolls vertically, since its content height is the inner height.
  SetContentHeight(inner.Height());
  MeasureContentWidth(inner);
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  m_iCurSel = index;
  // Only the chosen page stays visible, and "tabselect" follows even when the index is unchanged.
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  NeedUpdate();
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, "tabselect", static_cast<WPARAM>(index));
  return true;
}

bool CTabLayoutUI::Add(CControlUI* control) {
  return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // Inserting before the shown page keeps that page shown.
  const bool currentExisted = GetCount() - 1 > m_iCurSel;
  // The pre-insert count is compared with the selection, so only a selection naming an existing
  // page moves. Example: three pages showing page 1, insert at 0: it becomes 2 and the new page is
  // hidden. With selection 5 and no pages, a new page is shown only when it lands at index 5.
  if (currentExisted && index <= m_iCurSel) {
    ++m_iCurSel;
    control->SetVisible(false);
  } else {
    control->SetVisible(index == m_iCurSel);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  if (!CContainerUI::Remove(control, doNotDestroy)) return false;
  // Removing an earlier page shifts the index down; removing the shown page shows the one taking
  // its place, or the last page when it was at the end.
  if (index < m_iCurSel) {
    --m_iCurSel;
  } else if (index == m_iCurSel && GetCount() > 0) {
    m_iCurSel = std::min(m_iCurSel, GetCount() - 1);
    GetItemAt(m_iCurSel)->SetVisible(true);
  }
  return true;
}

void CTabLayoutUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "selectedid") {
    const int index = value.toInt();
    // No range check: an index beyond the pages hides every current page and waits for AddAt to
    // show the page that lands there.
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace zodez
