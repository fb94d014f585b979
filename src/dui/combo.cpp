/*
 * Implements the combo box and its drop-down. The combo owns its list items but neither lays them
 * out nor paints them: it draws only the selected item's text and an arrow. Activate creates a
 * CComboDropWnd, which opens a pop-up window with its own paint manager and lends the combo's
 * items to a CComboBodyUI root. CloseDropDown undoes that in a fixed order: reap the items from
 * the pop-up manager, clear the body without deleting them, hand them back to the combo's manager,
 * hide, then delete the window later. Every change to the items or the selection closes the pop-up
 * first and re-runs Reindex.
 */
#include "dui/combo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "dui/host_widget.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {
namespace {

// The pop-up's root: it shows the combo's items without owning them.
class CComboBodyUI : public CVerticalLayoutUI {
 public:
  // The pop-up scrolls vertically when its items are taller than the box.
  CComboBodyUI() { EnableScrollBar(true); }
  // Clears the borrowed pointers before CContainerUI's destructor runs, since that destructor
  // deletes whatever is still in m_items.
  ~CComboBodyUI() override { m_items.clear(); }
  void Release() { m_items.clear(); }
};

}  // namespace

class CComboDropWnd {
 public:
  explicit CComboDropWnd(CComboUI& owner) : m_owner(owner) {}
  ~CComboDropWnd() {
    if (m_host) {
      // Unhooked before deletion, so the hide that destruction brings does not call CloseDropDown
      // on the combo.
      m_host->onHidden = nullptr;
      delete m_host.data();
    }
  }

  bool Open() {
    CPaintManagerUI* ownerManager = m_owner.GetManager();
    // Without a widget hosting the owner there is nothing to anchor the pop-up to, so Open fails
    // before building anything and a later Release finds no body and returns.
    if (!ownerManager || !ownerManager->GetTarget() || !ownerManager->GetTarget()->HostWidget()) return false;
    QWidget* ownerHost = ownerManager->GetTarget()->HostWidget();
    // The pop-up manager takes the owner manager's shared resources before any item is attached to
    // it.
    m_manager.CopySharedResources(*ownerManager);
    m_body = new CComboBodyUI();
    m_body->SetBkColor(0xFFFFFFFF);
    m_body->SetBorderColor(0xFF8C8C8C);
    m_body->SetBorderSize(1);
    m_body->SetInset({1, 1, 1, 1});
    // Attached before the items are added, because Add passes the body's manager on to each item
    // it takes.
    m_manager.AttachDialog(m_body);
    // Height starts at 2 units and each visible item adds at least 1, even one that estimates 0.
    // Example: three items estimating 24 give 74, under the default box height of 150; twenty give
    // 482, cut to 150 and scrolled.
    int height = 2;
    for (int i = 0; i < m_owner.GetCount(); ++i) {
      CControlUI* item = m_owner.GetItemAt(i);
      m_body->Add(item);
      if (item->IsVisible()) height += std::max(1, item->EstimateSize({0, 0}).cy);
    }
    const RECT& rc = m_owner.GetPos();
    const SIZE box = m_owner.GetDropBoxSize();
    // A box width of 0 or less makes the pop-up as wide as the combo; a box height of 0 or less
    // sets no cap.
    const int width = box.cx > 0 ? box.cx : rc.Width();
    if (box.cy > 0) height = std::min(height, box.cy);
    const double s = m_manager.GetScale();
    m_host = new DuiHostWidget(m_manager, ownerHost, Qt::Popup | Qt::FramelessWindowHint);
    // A Qt::Popup window hides when the user clicks elsewhere; this callback turns that hide into
    // closing the drop-down.
    m_host->onHidden = [this] { m_owner.CloseDropDown(); };
    // Anchored at the combo's bottom-left corner, with layout units scaled to pixels before
    // mapping to the screen.
    const QPoint at = ownerHost->mapToGlobal(QPoint(static_cast<int>(rc.left * s), static_cast<int>(rc.bottom * s)));
    m_host->setGeometry(at.x(), at.y(), static_cast<int>(width * s), static_cast<int>(height * s));
    m_host->show();
    // Layout runs first so item positions exist to scroll to; with no selection GetItemAt gives
    // null and EnsureVisible does nothing.
    m_host->LayoutNow();
    m_body->EnsureVisible(m_owner.GetItemAt(m_owner.GetCurSel()));
    return true;
  }

  void Hide() {
    if (!m_host) return;
    // Unhooked first, so this deliberate hide does not call back into CloseDropDown.
    m_host->onHidden = nullptr;
    m_host->hide();
  }

  // Forgets the items (the combo takes them back) and the pop-up's state
  // about them.
  void Release() {
    if (!m_body) return;
    for (int i = 0; i < m_owner.GetCount(); ++i) {
      // Each item's whole subtree is reaped from the pop-up manager, so that manager keeps nothing
      // pointing at controls it no longer shows.
      m_owner.GetItemAt(i)->Walk([this](CControlUI* c) {
        m_manager.ReapControl(c);
        return false;
      });
    }
    // The body then forgets the items, so deleting it later leaves them alive.
    static_cast<CComboBodyUI*>(m_body)->Release();
  }

  CPaintManagerUI& Manager() { return m_manager; }

 private:
  CComboUI& m_owner;
  CPaintManagerUI m_manager;
  CContainerUI* m_body = nullptr;
  QPointer<DuiHostWidget> m_host;
};

CComboUI::CComboUI() {
  SetKeyboardEnabled(true);
}

CComboUI::~CComboUI() {
  CloseDropDown();
}

void CComboUI::Reindex() {
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) {
      // Each list item learns its position, its owner and whether it is the selection; controls of
      // other kinds are skipped but still count toward the indices.
      item->SetIndex(i);
      item->SetOwner(this);
      item->SetSelectedState(i == m_iCurSel);
    }
  }
}

bool CComboUI::Add(CControlUI* control) {
  return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index) {
  CloseDropDown();
  // After a successful insert, the selection moves with its item only when it named an existing
  // one, judged by the count before the insert. Example: three items with 2 selected, insert at 1:
  // the new count is 4, 2 < 3, so the selection becomes 3. With 5 selected over three items it
  // stays 5.
  if (!CContainerUI::AddAt(control, index)) return false;
  // Inserting before the selected item keeps that item selected; a
  // selection named before its item existed stays on its index.
  if (m_iCurSel >= index && m_iCurSel < GetCount() - 1) ++m_iCurSel;
  Reindex();
  Invalidate();
  return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  CloseDropDown();
  // The owner is cleared before removal, whether the item is then destroyed or detached.
  if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(index))) item->SetOwner(nullptr);
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  // Removing the selected item leaves no selection rather than moving it to a neighbour; removing
  // an earlier item shifts the index down by one.
  if (index == m_iCurSel) {
    m_iCurSel = -1;
  } else if (index < m_iCurSel) {
    --m_iCurSel;
  }
  Reindex();
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  CloseDropDown();
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

bool CComboUI::SelectItem(int index, bool /*takeFocus*/, bool notify) {
  // Choosing in the pop-up closes it, also when the choice is unchanged.
  CloseDropDown();
  // Reselecting the current index neither reindexes nor notifies, though the pop-up has already
  // been closed.
  if (index == m_iCurSel) return true;
  // -1 is accepted and clears the selection; an out-of-range index or a non-list control fails and
  // leaves the selection as it was.
  if (index >= 0 && !dynamic_cast<IListItemUI*>(GetItemAt(index))) return false;
  const int old = m_iCurSel;
  m_iCurSel = index;
  Reindex();
  Invalidate();
  if (notify && m_pManager) {
    m_pManager->SendNotify(this, "itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  }
  return true;
}

CDuiString CComboUI::GetText() const {
  // With no selection GetItemAt(-1) is null, so the text is empty.
  const CControlUI* item = GetItemAt(m_iCurSel);
  return item ? item->GetText() : CDuiString();
}

bool CComboUI::Activate() {
  // Refused when the base Activate refuses or the pop-up is already open, so repeated clicks never
  // stack pop-ups.
  if (!CControlUI::Activate() || m_drop) return false;
  m_drop = std::make_unique<CComboDropWnd>(*this);
  // On failure the steps follow CloseDropDown without the hide, and the pop-up is deleted at once
  // because it never showed.
  if (!m_drop->Open()) {
    m_drop->Release();
    m_drop.reset();
    TakeItemsBack();
    return false;
  }
  Invalidate();
  return true;
}

void CComboUI::TakeItemsBack() {
  // Every item is handed back to this combo and its window's manager, then the combo asks for a
  // new layout.
  for (CControlUI* item : m_items) item->SetManager(m_pManager, this, false);
  NeedUpdate();
}

void CComboUI::CloseDropDown() {
  if (!m_drop) return;
  // Releasing the pointer first makes IsDropped false and makes a reentrant call, such as one from
  // onHidden, return at once.
  CComboDropWnd* drop = m_drop.release();
  drop->Release();
  TakeItemsBack();
  drop->Hide();
  // The pop-up may be in the middle of delivering the click that closed it.
  QTimer::singleShot(0, [drop] { delete drop; });
  Invalidate();
}

CPaintManagerUI* CComboUI::GetDropManager() const {
  return m_drop ? &m_drop->Manager() : nullptr;
}

void CComboUI::SetPos(RECT rc) {
  // The items are laid out by the pop-up, not inside the combo.
  CControlUI::SetPos(rc);
}

void CComboUI::SetAttribute(const QString& name, const QString& value) {
  RECT rc;
  const QStringList parts = value.split(',');
  if (m_info.SetAttribute(name, value)) {
    Invalidate();
  } else if (name == "dropboxsize" && parts.size() == 2) {
    // The value is "width,height"; a malformed pair falls through to nothing, leaving the box size
    // unchanged.
    m_szDropBox = {parts[0].toInt(), parts[1].toInt()};
  } else if (name == "textpadding" && ParseRect(value, rc)) {
    m_rcTextPadding = rc;
  } else if (name == "normalimage") {
    m_sNormalImage = value;
  } else if (name == "hotimage") {
    m_sHotImage = value;
  } else if (name == "pushedimage") {
    m_sPushedImage = value;
  } else if (name == "disabledimage") {
    m_sDisabledImage = value;
  } else if (name == "selectedid") {
    // Layouts name the selection before the items follow.
    m_iCurSel = std::max(-1, value.toInt());
    // Values under -1 became -1, and no upper bound is checked, so an index beyond the items waits
    // for AddAt to bring its item.
    Reindex();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CComboUI::DoEvent(TEventUI& event) {
  // A disabled combo hands events to the container; a timer event reaches the switch, whose
  // default also hands it on.
  if (!IsEnabled() && event.Type != UIEVENT_TIMER) {
    CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      m_uState |= UISTATE_PUSHED;
      // The pop-up opens on button down; button up only clears the pushed look.
      Activate();
      return;
    case UIEVENT_BUTTONUP:
      m_uState &= ~UISTATE_PUSHED;
      Invalidate();
      return;
    case UIEVENT_SCROLLWHEEL: {
      // wParam 0 steps back and any other value forward; with no selection (-1) a forward step
      // selects item 0 and a backward one is ignored.
      const int next = m_iCurSel + (event.wParam == 0 ? -1 : 1);
      if (next >= 0 && next < GetCount()) SelectItem(next, false, true);
      return;
    }
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_UP || event.chKey == VK_DOWN) {
        const int next = m_iCurSel + (event.chKey == VK_UP ? -1 : 1);
        if (next >= 0 && next < GetCount()) SelectItem(next, false, true);
        return;
      }
      if (event.chKey == VK_RETURN || event.chKey == ' ') Activate();
      return;
    case UIEVENT_MOUSEENTER:
      m_uState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_uState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      CContainerUI::DoEvent(event);
  }
}

void CComboUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
  // Skips CContainerUI's painting so the items, shown in the pop-up, are not drawn inside the
  // combo.
  CControlUI::DoPaint(painter, rcPaint);
}

CControlUI* CComboUI::FindControlAt(POINT pt) {
  // Likewise every hit lands on the combo itself, never on an item.
  return CControlUI::FindControlAt(pt);
}

void CComboUI::PaintStatusImage(QPainter& painter) {
  // Images are tried as disabled, pushed, hot, normal; each falls through when it does not draw.
  if (!IsEnabled() && DrawImage(painter, m_sDisabledImage)) return;
  if ((m_uState & UISTATE_PUSHED) && DrawImage(painter, m_sPushedImage)) return;
  if ((m_uState & UISTATE_HOT) && DrawImage(painter, m_sHotImage)) return;
  if (DrawImage(painter, m_sNormalImage)) return;
  // Without images: a small arrow at the right end.
  const int cx = m_rcItem.right - 12;
  const int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
  QPainterPath arrow;
  arrow.moveTo(cx - 4, cy - 2);
  arrow.lineTo(cx + 4, cy - 2);
  arrow.lineTo(cx, cy + 3);
  arrow.closeSubpath();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A text colour of 0 counts as unset and gives the grey.
  painter.fillPath(arrow, ToQColor(GetTextColor() ? GetTextColor() : 0xFF606060));
  painter.restore();
}

void CComboUI::PaintText(QPainter& painter) {
  if (!m_pManager) return;
  const CDuiString text = GetText();
  if (text.isEmpty()) return;
  // 16 units are kept clear on the right for the arrow.
  const RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                m_rcItem.right - m_rcTextPadding.right - 16, m_rcItem.bottom - m_rcTextPadding.bottom};
  // The control's own text colour wins over the list info's, and a disabled combo always uses the
  // disabled colour.
  DWORD color = GetTextColor() ? GetTextColor() : m_info.dwTextColor;
  if (!IsEnabled()) color = m_info.dwDisabledTextColor;
  CRenderEngine::DrawText(painter, *m_pManager, rc, text, color, GetFont() >= 0 ? GetFont() : m_info.nFont,
                          DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

}  // namespace zodez
