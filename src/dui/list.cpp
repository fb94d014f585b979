/*
 * Implements list behaviour. TListInfoUI holds the looks that an owner shares with its elements.
 * The free functions ListItemBkColor and ListItemEvent give both element kinds the same background
 * choice and the same input handling. CListUI keeps each element's index, its owner pointer and
 * the selected index in step as elements are added and removed. An element never changes the
 * selection itself: a click or an arrow key asks the owner through Select or SelectItem, and the
 * owner marks the old and new elements with SetSelectedState before sending "itemselect". The
 * header is held apart from the layout's children, so CListUI places, paints, hit-tests and walks
 * it itself.
 */
#include "dui/list.h"

#include <QPainter>

#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {

// Each recognised name updates one field and returns true, which lets CListUI::SetAttribute stop
// there. A colour or padding name whose value fails to parse falls through to the last branch and
// returns false, so the list then tries it as one of its own attributes.
bool TListInfoUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  RECT rc;
  if (name == "itemfont") {
    nFont = value.toInt();
  } else if (name == "itemalign") {
    // The alignment bits are cleared first, so setting "right" after "center" does not keep the
    // old centring. A value naming neither word leaves the text left-aligned.
    uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (value.contains("center")) uTextStyle |= DT_CENTER;
    if (value.contains("right")) uTextStyle |= DT_RIGHT;
  } else if (name == "itemendellipsis") {
    uTextStyle = ParseBool(value) ? (uTextStyle | DT_END_ELLIPSIS) : (uTextStyle & ~DT_END_ELLIPSIS);
  } else if (name == "itemtextpadding" && ParseRect(value, rc)) {
    rcTextPadding = rc;
  } else if (name == "itemtextcolor" && ParseColor(value, color)) {
    dwTextColor = color;
  } else if (name == "itembkcolor" && ParseColor(value, color)) {
    dwBkColor = color;
  } else if (name == "itemselectedtextcolor" && ParseColor(value, color)) {
    dwSelectedTextColor = color;
  } else if (name == "itemselectedbkcolor" && ParseColor(value, color)) {
    dwSelectedBkColor = color;
  } else if (name == "itemhottextcolor" && ParseColor(value, color)) {
    dwHotTextColor = color;
  } else if (name == "itemhotbkcolor" && ParseColor(value, color)) {
    dwHotBkColor = color;
  } else if (name == "itemdisabledtextcolor" && ParseColor(value, color)) {
    dwDisabledTextColor = color;
  } else if (name == "itemaltbk") {
    bAlternateBk = ParseBool(value);
  } else if (name == "itemaltbkcolor" && ParseColor(value, color)) {
    dwAlternateBkColor = color;
  } else {
    return false;
  }
  return true;
}

// An element with no owner cannot be selected. This covers an element that was never added and one
// that was removed, since RemoveAt clears the owner. The owner decides whether the index is
// acceptable.
bool IListItemUI::Select(bool notify) {
  return m_pOwner && m_pOwner->SelectItem(m_iIndex, false, notify);
}

// Picks the first colour that is set, in the order selected, hot, alternate row, then plain; a
// zero colour counts as unset and is skipped. For example, with bAlternateBk on and the element
// neither selected nor hot, index 3 gets dwAlternateBkColor and index 2 gets dwBkColor. A zero
// result tells the caller to paint its own background instead.
DWORD ListItemBkColor(IListOwnerUI* owner, int index, bool selected, bool hot) {
  if (!owner) return 0;
  const TListInfoUI& info = *owner->GetListInfo();
  if (selected && info.dwSelectedBkColor) return info.dwSelectedBkColor;
  if (hot && info.dwHotBkColor) return info.dwHotBkColor;
  if (info.bAlternateBk && index % 2 == 1 && info.dwAlternateBkColor) return info.dwAlternateBkColor;
  return info.dwBkColor;
}

// Returns true when the event was consumed, so the element's DoEvent stops there. Other keys and
// event types return false and reach the base control class.
bool ListItemEvent(CControlUI& self, IListItemUI& item, TEventUI& event) {
  CPaintManagerUI* manager = self.GetManager();
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (self.IsEnabled()) {
        // Either handler may rebuild the list and delete this element.
        const auto alive = self.LifeToken();
        if (manager) manager->SendNotify(&self, "itemclick");
        // If the itemclick handler destroyed the element, self and item are dangling, so nothing
        // more may touch them.
        if (alive.expired()) return true;
        // The selection follows the click notification, so listeners get "itemclick" before
        // "itemselect".
        item.Select(true);
        // The liveness is checked again because an itemselect handler can also rebuild the list.
        if (!alive.expired()) self.Invalidate();
      }
      return true;
    case UIEVENT_DBLCLICK:
      if (self.IsEnabled()) self.Activate();
      return true;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN) {
        self.Activate();
        return true;
      }
      if ((event.chKey == VK_UP || event.chKey == VK_DOWN) && item.GetOwner()) {
        // The step starts from the owner's current selection, not from this element's index. With
        // no selection (-1), Up gives -2 and is dropped, while Down gives 0.
        const int next = item.GetOwner()->GetCurSel() + (event.chKey == VK_UP ? -1 : 1);
        if (next >= 0) item.GetOwner()->SelectItem(next, true, true);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ------------------------------------------------------- label element

CListLabelElementUI::CListLabelElementUI() {
  // 22 is the default row height; EstimateSize falls back to the same value when the label reports
  // no height.
  SetFixedHeight(22);
}

// Only marks the element and repaints it; sending the notification is the owner's job, in
// SelectItem.
void CListLabelElementUI::SetSelectedState(bool selected) {
  m_bSelected = selected;
  Invalidate();
}

// The base Activate can refuse, and then no "itemactivate" is sent and false is returned.
bool CListLabelElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, "itemactivate");
  return true;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
    // Hover is tracked here rather than in ListItemEvent. A disabled element never becomes hot,
    // and mouse-leave always clears the hot state.
    m_bHot = event.Type == UIEVENT_MOUSEENTER && IsEnabled();
    Invalidate();
    return;
  }
  // Shared list input goes first; only what it declines reaches the label.
  if (ListItemEvent(*this, *this, event)) return;
  CLabelUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(QPainter& painter) {
  const DWORD color = ListItemBkColor(m_pOwner, m_iIndex, m_bSelected, m_bHot);
  // A zero colour from ListItemBkColor means no list colour applies, so the label's own background
  // is painted.
  if (color) {
    CRenderEngine::DrawColor(painter, m_rcItem, color);
  } else {
    CLabelUI::PaintBkColor(painter);
  }
}

void CListLabelElementUI::PaintText(QPainter& painter) {
  // Without an owner or a manager there is no list info to draw with, so the element paints as a
  // plain label.
  if (!m_pOwner || !m_pManager) {
    CLabelUI::PaintText(painter);
    return;
  }
  const TListInfoUI& info = *m_pOwner->GetListInfo();
  // The element's own text colour wins over the list's default. The state colours below override
  // both, and a disabled element always takes dwDisabledTextColor.
  DWORD color = GetTextColor() ? GetTextColor() : info.dwTextColor;
  if (!IsEnabled()) {
    color = info.dwDisabledTextColor;
  } else if (m_bSelected && info.dwSelectedTextColor) {
    color = info.dwSelectedTextColor;
  } else if (m_bHot && info.dwHotTextColor) {
    color = info.dwHotTextColor;
  }
  const RECT& pad = info.rcTextPadding;
  // The text is inset by the list's padding. With the default padding of 4 on the left and right,
  // a row 200 wide gives text 192 wide.
  const RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
                m_rcItem.bottom - pad.bottom};
  // A font index below zero on the element defers to the list's nFont.
  CRenderEngine::DrawText(painter, *m_pManager, rc, GetText(), color, GetFont() >= 0 ? GetFont() : info.nFont,
                          info.uTextStyle);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  SIZE size = CLabelUI::EstimateSize(available);
  // Keeps rows from collapsing when the label reports no height.
  if (size.cy == 0) size.cy = 22;
  return size;
}

// --------------------------------------------------- container element

void CListContainerElementUI::SetSelectedState(bool selected) {
  m_bSelected = selected;
  Invalidate();
}

bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, "itemactivate");
  return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
    m_bHot = event.Type == UIEVENT_MOUSEENTER && IsEnabled();
    Invalidate();
    return;
  }
  // The hover, input and background rules are the same as for the label element, with the
  // horizontal layout as the fallback.
  if (ListItemEvent(*this, *this, event)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(QPainter& painter) {
  const DWORD color = ListItemBkColor(m_pOwner, m_iIndex, m_bSelected, m_bHot);
  if (color) {
    CRenderEngine::DrawColor(painter, m_rcItem, color);
  } else {
    CHorizontalLayoutUI::PaintBkColor(painter);
  }
}

SIZE CListContainerElementUI::EstimateSize(SIZE available) {
  SIZE size = CHorizontalLayoutUI::EstimateSize(available);
  // Keeps a row with no measured height at the default of 22.
  if (size.cy == 0) size.cy = 22;
  return size;
}

// ---------------------------------------------------------------- list

CListUI::CListUI() {
  EnableScrollBar(true);
}

CListUI::~CListUI() {
  // The header is not among the layout's children, so the list frees it here itself.
  delete m_pHeader;
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  const SIZE size = CHorizontalLayoutUI::EstimateSize(available);
  // A header that reports no height gets 24.
  return {size.cx, size.cy > 0 ? size.cy : 24};
}

void CListUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The header is outside the child list, so it has to be handed the manager explicitly, with this
  // list as its parent.
  if (m_pHeader) m_pHeader->SetManager(manager, this, init);
  CVerticalLayoutUI::SetManager(manager, parent, init);
}

// The header sits at the top of the inset, shifted across with the
// elements, as wide as the elements or the list, whichever is wider.
void CListUI::SetPos(RECT rc) {
  // The header's height is passed to SetHeaderRoom before the base SetPos places the elements.
  // With no header shown, the room is 0.
  const int room = HeaderShown() ? m_pHeader->EstimateSize({rc.Width(), rc.Height()}).cy : 0;
  SetHeaderRoom(room);
  CVerticalLayoutUI::SetPos(rc);
  if (!HeaderShown()) return;
  const RECT& inset = GetInset();
  // Subtracting the horizontal scroll position moves the header across with the elements. Its top
  // is not scrolled, so it stays put when the list scrolls down.
  const int left = m_rcItem.left + inset.left - GetHScrollPos();
  const int top = m_rcItem.top + inset.top;
  // For example, with the list 300 wide, zero insets and a scroll range of 200, the header is 500
  // wide, so it spans all the content that can be scrolled into view.
  const int width = std::max(m_rcItem.Width() - inset.left - inset.right, GetHScrollRange() + m_rcItem.Width() - inset.left - inset.right);
  m_pHeader->SetPos({left, top, left + width, top + room});
}

void CListUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
  // The header is painted after the elements so that it lies on top of them. It is clipped to the
  // list, because when scrolled across it extends past it.
  CVerticalLayoutUI::DoPaint(painter, rcPaint);
  if (!HeaderShown()) return;
  RECT visible;
  if (!IntersectRect(visible, rcPaint, m_rcItem)) return;
  painter.save();
  painter.setClipRect(QRect(visible.left, visible.top, visible.Width(), visible.Height()), Qt::IntersectClip);
  // Save and restore keep the clip from leaking into painting after the list.
  m_pHeader->DoPaint(painter, visible);
  painter.restore();
}

CControlUI* CListUI::FindControlAt(POINT pt) {
  // The header is tested first because it is drawn over the elements. A point on an empty part of
  // the header falls through to the elements.
  if (HeaderShown() && IsVisible() && m_rcItem.Contains(pt) && m_pHeader->GetPos().Contains(pt)) {
    if (CControlUI* hit = m_pHeader->FindControlAt(pt)) return hit;
  }
  return CVerticalLayoutUI::FindControlAt(pt);
}

CControlUI* CListUI::Walk(const std::function<bool(CControlUI*)>& visit) {
  // Children are visited before the header, so a name search finds an element before a header item
  // with the same name.
  if (CControlUI* found = CVerticalLayoutUI::Walk(visit)) return found;
  return m_pHeader ? m_pHeader->Walk(visit) : nullptr;
}

void CListUI::Reindex() {
  // Indices are child positions. A child that is not an IListItemUI is skipped, but it still takes
  // up its position.
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) {
      item->SetIndex(i);
      item->SetOwner(this);
    }
  }
}

bool CListUI::Add(CControlUI* control) {
  return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
  // A header is never inserted as a child. It replaces the current header, which is deleted, and
  // INDEX is ignored. Adding the header already held returns false and leaves it in place.
  if (auto* header = dynamic_cast<CListHeaderUI*>(control)) {
    if (header == m_pHeader) return false;
    delete m_pHeader;
    m_pHeader = header;
    header->SetManager(m_pManager, this, true);
    NeedUpdate();
    return true;
  }
  if (!CVerticalLayoutUI::AddAt(control, index)) return false;
  // Inserting before the selected item keeps that item selected; a
  // selection named before its item existed stays on its index.
  if (m_iCurSel >= index && m_iCurSel < GetCount() - 1) ++m_iCurSel;
  // For instance, with 5 elements and selection 2, inserting at 1 makes the count 6 and moves the
  // selection to 3. A selection of 7, set before its element existed, fails the GetCount() - 1
  // test and is left alone.
  Reindex();
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  // An unknown control gives -1 and false without any change.
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  // The owner is cleared before removal, so an element kept alive with doNotDestroy no longer
  // points at this list.
  if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(index))) item->SetOwner(nullptr);
  if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
  // Removing the selected element leaves no selection, without an "itemselect". Removing one above
  // it moves the selection up by one: selection 4, remove 1, gives 3.
  if (index == m_iCurSel) {
    m_iCurSel = -1;
  } else if (index < m_iCurSel) {
    --m_iCurSel;
  }
  Reindex();
  return true;
}

void CListUI::RemoveAll() {
  // The selection is reset without notification.
  m_iCurSel = -1;
  CVerticalLayoutUI::RemoveAll();
}

bool CListUI::SelectItem(int index, bool takeFocus, bool notify) {
  // Reselecting the current index succeeds at once and sends nothing.
  if (index == m_iCurSel) return true;
  auto* next = dynamic_cast<IListItemUI*>(GetItemAt(index));
  // A non-negative index must name an enabled list element, otherwise the selection is kept and
  // false is returned. A negative index deselects: the old element is unmarked and no new one is
  // marked.
  if (index >= 0 && (!next || !GetItemAt(index)->IsEnabled())) return false;
  const int old = m_iCurSel;
  if (auto* previous = dynamic_cast<IListItemUI*>(GetItemAt(old))) previous->SetSelectedState(false);
  m_iCurSel = index;
  if (next) {
    next->SetSelectedState(true);
    // Scrolling and focusing happen only when an element was actually marked.
    EnsureItemVisible(index);
    if (takeFocus) GetItemAt(index)->SetFocus();
  }
  if (notify && m_pManager) {
    // Both the new index and the old index can be -1.
    m_pManager->SendNotify(this, "itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  }
  return true;
}

bool CListUI::SelectItemActivate(int index) {
  if (!SelectItem(index, false, true)) return false;
  // SelectItem returns early without scrolling when INDEX is already selected, so scrolling here
  // also covers that case.
  EnsureItemVisible(index);
  return true;
}

void CListUI::EnsureItemVisible(int index) {
  if (CControlUI* item = GetItemAt(index)) EnsureVisible(item);
}

void CListUI::SetAttribute(const QString& name, const QString& value) {
  if (m_info.SetAttribute(name, value)) {
    Invalidate();
  } else if (name == "header") {
    // Any value other than "hidden" shows the header again.
    m_bHeaderHidden = value == "hidden";
    NeedUpdate();
  } else if (name == "multiexpanding") {
    // One element is expanded at most here; the attribute is accepted.
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

void CListUI::DoEvent(TEventUI& event) {
  // On the list itself, Up and Down are bounded at both ends. The key is consumed even when the
  // move is out of range.
  if (event.Type == UIEVENT_KEYDOWN && (event.chKey == VK_UP || event.chKey == VK_DOWN)) {
    const int next = m_iCurSel + (event.chKey == VK_UP ? -1 : 1);
    if (next >= 0 && next < GetCount()) SelectItem(next, true, true);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

}  // namespace zodez
