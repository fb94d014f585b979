/*
 * Builds one update-list row from its layout file and keeps pointers to its named parts, which
 * each setter touches only when present. BuildFromLayout runs at most once, either called directly
 * or from DoInit when the item joins its window. SetStatus then switches which marks show and sets
 * the title colours. The painting overrides draw the list's item background and, on hover, a
 * one-pixel frame in the list's hot colour.
 */
#include "widgets/update_info_list_item.h"

#include <QPainter>

#include "dui/dialog_builder.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {
namespace {

// Set in the constructor, so the row has this height before its parts are built.
constexpr int kItemHeight = 30;

struct TitleColours {
  DWORD normal;
  DWORD selected;
  DWORD disabled;
};

// Items with nothing to offer (0 and 7) keep a plain title; every other
// status is shown in the accent colour.
TitleColours ColoursOf(int status) {
  if (status == 0 || status == 7) return {0xFFFFFFFF, 0xFFFFFFFF, 0xFF666666};
  return {0xFF0099FF, 0xFFFFFFFF, 0xFF0078C8};
}

// Statuses 4 and 6 show the busy mark, and SetStatus uses the same test for the percentage, so the
// two always show or hide together.
bool ShowsBusyMark(int status) { return status == 4 || status == 6; }

}  // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI() {
  SetFixedHeight(kItemHeight);
}

void CUpdateInfoListItemUI::DoInit() {
  if (!m_built) BuildFromLayout();
}

bool CUpdateInfoListItemUI::BuildFromLayout() {
  if (m_built) return true;
  // Marked built before the layout is read, so DoInit and later calls never build the parts a
  // second time.
  m_built = true;
  CDialogBuilder builder;
  // When the layout cannot be read, the part pointers stay null and every setter and getter below
  // does nothing or returns an empty value.
  if (!builder.Create(kLayout, nullptr, nullptr, this)) return false;
  // The parts are looked up once; an item built without them still lists.
  m_check = dynamic_cast<CCheckBoxUI*>(Part("check_name_select"));
  m_oldRev = Part("OldRev");
  m_newRev = Part("updateRev");
  m_busy = Part("update_status_ing");
  m_progress = Part("update_progress_value");
  m_done = Part("update_status_ok");
  return true;
}

CControlUI* CUpdateInfoListItemUI::Part(const char* name) const {
  // Walk is not const, hence the cast; the predicate skips the item itself, so an item carrying a
  // part's name never finds itself.
  auto* self = const_cast<CUpdateInfoListItemUI*>(this);
  return self->Walk([name, self](CControlUI* control) { return control != self && control->GetName() == name; });
}

CCheckBoxUI* CUpdateInfoListItemUI::CheckBox() const { return m_check; }

void CUpdateInfoListItemUI::SetTitle(const CDuiString& title) {
  if (m_check) m_check->SetText(title);
}

CDuiString CUpdateInfoListItemUI::GetTitle() const { return m_check ? m_check->GetText() : CDuiString(); }

void CUpdateInfoListItemUI::SetLocalVersionText(const CDuiString& text) {
  if (m_oldRev) m_oldRev->SetText(text);
}

void CUpdateInfoListItemUI::SetServerVersionText(const CDuiString& text) {
  if (m_newRev) m_newRev->SetText(text);
}

CDuiString CUpdateInfoListItemUI::GetServerVersionText() const {
  return m_newRev ? m_newRev->GetText() : CDuiString();
}

void CUpdateInfoListItemUI::SetStatus(int status) {
  // Repeating a status returns at once without reapplying colours or re-enabling the check box;
  // m_status starts at -1, so the first call with any other status applies in full.
  if (status == m_status) return;
  m_status = status;
  if (m_busy) m_busy->SetVisible(ShowsBusyMark(status));
  if (m_progress) m_progress->SetVisible(ShowsBusyMark(status));
  // Only status 5 shows the done mark; e.g. status 4 shows the busy mark and percentage and hides
  // the done mark.
  if (m_done) m_done->SetVisible(status == 5);
  const TitleColours colours = ColoursOf(status);
  SetTitleTextColor(colours.normal);
  SetTitleSelectedTextColor(colours.selected);
  SetTitleDisabledTextColor(colours.disabled);
  // The check box is enabled on every status change, even if SetEnabled(false) disabled it before.
  if (m_check) m_check->SetEnabled(true);
  Invalidate();
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
  // The number is shown as given, e.g. 42 shows "42%".
  if (m_progress) m_progress->SetText(QString::number(percent) + "%");
}

bool CUpdateInfoListItemUI::IsChecked() const { return m_check && m_check->GetCheck(); }

void CUpdateInfoListItemUI::SetChecked(bool checked, bool notify) {
  if (m_check) m_check->SetCheck(checked, notify);
}

void CUpdateInfoListItemUI::SetEnabled(bool enabled) {
  CListContainerElementUI::SetEnabled(enabled);
  if (m_check) m_check->SetEnabled(enabled);
}

void CUpdateInfoListItemUI::SetTitleTextColor(DWORD argb) {
  if (m_check) m_check->SetTextColor(argb);
}

void CUpdateInfoListItemUI::SetTitleSelectedTextColor(DWORD argb) {
  // The colour goes to the check box as an attribute string of eight zero-padded lower-case hex
  // digits, e.g. 0xFF0099FF becomes "#ff0099ff".
  if (m_check) m_check->SetAttribute("selectedtextcolor", QString("#%1").arg(argb, 8, 16, QChar('0')));
}

void CUpdateInfoListItemUI::SetTitleDisabledTextColor(DWORD argb) {
  if (m_check) m_check->SetDisabledTextColor(argb);
}

void CUpdateInfoListItemUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "menu") {
    // Only the exact values "true" or "1" turn the menu on; any other value, such as "True", turns
    // it off.
    m_contextMenu = value == "true" || value == "1";
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

void CUpdateInfoListItemUI::DoEvent(TEventUI& event) {
  // A context-menu event stops here and never reaches the base element, whether or not "menu" is
  // sent.
  if (event.Type == UIEVENT_CONTEXTMENU) {
    if (m_contextMenu && IsEnabled() && m_pManager) m_pManager->SendNotify(this, "menu");
    return;
  }
  CListContainerElementUI::DoEvent(event);
}

void CUpdateInfoListItemUI::PaintBkColor(QPainter& painter) {
  // The hot mark is the frame; the background stays the item's own.
  const DWORD color = ListItemBkColor(m_pOwner, m_iIndex, m_bSelected, false);
  // A zero colour from the list means none applies, so the horizontal layout's own background
  // painting is used instead.
  if (color) {
    CRenderEngine::DrawColor(painter, m_rcItem, color);
  } else {
    CHorizontalLayoutUI::PaintBkColor(painter);
  }
}

bool CUpdateInfoListItemUI::MouseOver() const {
  // m_bHot covers the item itself; otherwise the hovered control's parent chain is climbed, so
  // hovering the check box or any other part also counts.
  if (m_bHot) return true;
  for (CControlUI* c = m_pManager ? m_pManager->GetHover() : nullptr; c; c = c->GetParent()) {
    if (c == this) return true;
  }
  return false;
}

void CUpdateInfoListItemUI::PaintBorder(QPainter& painter) {
  CListContainerElementUI::PaintBorder(painter);
  // A disabled item, a ticked item or an item with no owning list gets no hover frame; neither
  // does a list whose hot colour is zero (next check).
  if (!IsEnabled() || IsChecked() || !m_pOwner || !MouseOver()) return;
  const DWORD hot = m_pOwner->GetListInfo()->dwHotBkColor;
  if (!hot) return;
  painter.save();
  painter.setPen(QPen(ToQColor(hot), 1));
  painter.setBrush(Qt::NoBrush);
  // Offset by half a pixel and shrunk by one so the one-pixel pen stays inside the item, e.g. a
  // 200-wide item is stroked from x 0.5 to 199.5 relative to its left edge.
  painter.drawRect(QRectF(m_rcItem.left + 0.5, m_rcItem.top + 0.5, m_rcItem.Width() - 1, m_rcItem.Height() - 1));
  painter.restore();
}

}  // namespace zodez
