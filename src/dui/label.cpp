/*
 * Implements the text controls. A label picks a text colour for its state and draws its text,
 * plain or as simple HTML, inside its padded rect. A button keeps hot, pushed and captured bits
 * set by mouse and key events, and picks its background colour and status image from them. An
 * option adds a selected bit and joins the paint manager's option group of its name, so selecting
 * one member clears the others. Activation runs the tab binding before sending "click", and a life
 * token stops any further use of a control that a page switch or a notification deleted.
 */
#include "dui/label.h"

#include <QFontMetrics>
#include <QPainter>

#include "dui/container.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"

namespace zodez {

CLabelUI::CLabelUI() : m_uTextStyle(DT_VCENTER | DT_SINGLELINE) {}

void CLabelUI::SetTextStyle(unsigned style) {
  m_uTextStyle = style;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}

int CLabelUI::MeasureTextWidth() const {
  if (!m_pManager) return 0;
  // Measures the whole text as one line with the label's font and adds the horizontal padding; it
  // returns 0 without a manager.
  return QFontMetrics(m_pManager->GetFont(GetFont())).horizontalAdvance(GetText()) + m_rcTextPadding.left +
         m_rcTextPadding.right;
}

void CLabelUI::SetAttribute(const QString& name, const QString& value) {
  RECT rc;
  DWORD color = 0;
  if (name == "align") {
    // The horizontal flags are cleared first, so a value that has neither word (such as "left")
    // leaves none of them set.
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value.contains("center")) m_uTextStyle |= DT_CENTER;
    if (value.contains("right")) m_uTextStyle |= DT_RIGHT;
  } else if (name == "valign") {
    m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    // A value that has neither word leaves all vertical flags cleared.
    if (value.contains("vcenter") || value.contains("center")) m_uTextStyle |= DT_VCENTER;
    if (value.contains("bottom")) m_uTextStyle |= DT_BOTTOM;
  } else if (name == "endellipsis") {
    m_uTextStyle = ParseBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS);
  } else if (name == "wordbreak") {
    // Word breaking and single-line mode are switched together, so exactly one of them is set.
    m_uTextStyle = ParseBool(value) ? ((m_uTextStyle | DT_WORDBREAK) & ~DT_SINGLELINE)
                                    : ((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
  } else if (name == "textpadding" && ParseRect(value, rc)) {
    SetTextPadding(rc);
  } else if (name == "disabledtextcolor" && ParseColor(value, color)) {
    SetDisabledTextColor(color);
  } else if (name == "showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (name == "autocalcwidth") {
    // Only sets the flag; EstimateSize uses it at the next layout.
    m_bAutoWidth = ParseBool(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE size = CControlUI::EstimateSize(available);
  // Measured width is used only when the base estimate leaves the width at 0.
  if (m_bAutoWidth && size.cx == 0) size.cx = MeasureTextWidth();
  return size;
}

DWORD CLabelUI::CurrentTextColor() const {
  if (!IsEnabled()) {
    // Fallback order when disabled: the label's own colour, then the manager's default, then a
    // fixed value. A colour of 0 counts as unset.
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  }
  return GetTextColor() ? GetTextColor() : 0xFF000000;
}

RECT CLabelUI::TextRect() const {
  return {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
          m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

void CLabelUI::PaintText(QPainter& painter) {
  if (!m_pManager) return;
  const CDuiString text = GetText();
  // Empty text draws nothing, not even an empty HTML layout.
  if (text.isEmpty()) return;
  const RECT rc = TextRect();
  if (m_bShowHtml) {
    CRenderEngine::DrawHtmlText(painter, *m_pManager, rc, text, CurrentTextColor(), GetFont(), m_uTextStyle);
  } else {
    CRenderEngine::DrawText(painter, *m_pManager, rc, text, CurrentTextColor(), GetFont(), m_uTextStyle);
  }
}

CTextUI::CTextUI() {
  // Replaces the label's default style, so wrapped text starts without single-line or vertical
  // centring.
  SetTextStyle(DT_WORDBREAK);
}

// ---------------------------------------------------------------- button

bool CButtonUI::Activate() {
  // When the base refuses activation, neither the tab binding nor "click" runs.
  if (!CControlUI::Activate()) return false;
  // The notification may destroy this button (a page switch, a closing
  // window), so the tab binding goes first.
  const auto alive = LifeToken();
  BindTriggerTabSel();
  if (!alive.expired() && m_pManager) m_pManager->SendNotify(this, "click");
  return true;
}

void CButtonUI::BindTriggerTabSel() {
  // Needs both a layout name and an index of at least 0. A control that has the name but is no tab
  // layout fails the cast and is left alone.
  if (m_sBindTabLayoutName.isEmpty() || m_iBindTabIndex < 0 || !m_pManager) return;
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_pManager->FindControl(m_sBindTabLayoutName))) {
    tab->SelectItem(m_iBindTabIndex);
  }
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Disabling drops hot, pushed and captured, so a button enabled again shows no stale press.
  if (!enabled) m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        // A double-click counts as another press.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        const bool inside = m_rcItem.Contains(event.ptMouse);
        const unsigned before = m_uButtonState;
        // While captured, the pushed look follows whether the pointer is inside, and the button
        // repaints only when that changes.
        m_uButtonState = inside ? (m_uButtonState | UISTATE_PUSHED) : (m_uButtonState & ~UISTATE_PUSHED);
        if (before != m_uButtonState) Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // Releasing outside the button cancels the click.
        if (m_rcItem.Contains(event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      // Entering makes only an enabled button hot; leaving always clears it.
      if (IsEnabled()) SetHot(true);
      return;
    case UIEVENT_MOUSELEAVE:
      SetHot(false);
      return;
    case UIEVENT_KEYDOWN:
      // Space arrives as 0x20, the code VirtualKeyFromQt gives Qt::Key_Space. Keys other than
      // Return and space go on to the label's handling.
      if (event.chKey == VK_RETURN || event.chKey == ' ') {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    // Pushed wins over hot, and an unset (0) colour falls through to the label's choice.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) return m_dwHotTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(QPainter& painter) {
  DWORD color = 0;
  if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED)) color = m_dwPushedBkColor;
  // Same order for the background: pushed, then hot, then the label's own background.
  if (!color && IsEnabled() && (m_uButtonState & UISTATE_HOT)) color = m_dwHotBkColor;
  if (color) {
    CRenderEngine::DrawColor(painter, m_rcItem, color);
  } else {
    CLabelUI::PaintBkColor(painter);
  }
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
  // Each state falls back to the normal image when it has none of its own.
  if (!IsEnabled() && DrawImage(painter, m_sDisabledImage)) return;
  if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && DrawImage(painter, m_sPushedImage)) return;
  if (IsEnabled() && (m_uButtonState & UISTATE_HOT)) {
    if (DrawImage(painter, m_sHotImage)) {
      // The hot fore image is drawn over the hot image, and at the end over the normal image when
      // there is no hot image.
      DrawImage(painter, m_sHotForeImage);
      return;
    }
  }
  // A focused image that is drawn ends painting here, with nothing drawn over it.
  if (IsFocused() && DrawImage(painter, m_sFocusedImage)) return;
  DrawImage(painter, m_sNormalImage);
  if (IsEnabled() && (m_uButtonState & UISTATE_HOT)) DrawImage(painter, m_sHotForeImage);
}

void CButtonUI::SetNormalImage(const CDuiString& image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const CDuiString& image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const CDuiString& image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const CDuiString& image) {
  m_sDisabledImage = image;
  Invalidate();
}

void CButtonUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "normalimage") {
    SetNormalImage(value);
  } else if (name == "hotimage") {
    SetHotImage(value);
  } else if (name == "pushedimage") {
    SetPushedImage(value);
  } else if (name == "focusedimage") {
    m_sFocusedImage = value;
  } else if (name == "disabledimage") {
    SetDisabledImage(value);
  } else if (name == "hotforeimage") {
    m_sHotForeImage = value;
  } else if (name == "hotbkcolor" && ParseColor(value, color)) {
    m_dwHotBkColor = color;
  } else if (name == "pushedbkcolor" && ParseColor(value, color)) {
    m_dwPushedBkColor = color;
  } else if (name == "hottextcolor" && ParseColor(value, color)) {
    m_dwHotTextColor = color;
  } else if (name == "pushedtextcolor" && ParseColor(value, color)) {
    m_dwPushedTextColor = color;
  } else if (name == "bindtabindex") {
    // QString::toInt gives 0 for a non-numeric value, which binds page 0.
    BindTabIndex(value.toInt());
  } else if (name == "bindtablayoutname") {
    BindTabLayoutName(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// ---------------------------------------------------------------- option

COptionUI::~COptionUI() {
  // Leaves its option group so the manager keeps no pointer to a destroyed option.
  if (m_pManager && !m_sGroupName.isEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (m_pManager && m_pManager != manager && !m_sGroupName.isEmpty()) {
    // Moving to another manager leaves the old manager's group before the base class switches
    // managers.
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
  }
  CButtonUI::SetManager(manager, parent, init);
  if (manager && !m_sGroupName.isEmpty()) manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const CDuiString& group) {
  if (group == m_sGroupName) return;
  if (m_pManager && !m_sGroupName.isEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = group;
  if (m_pManager && !m_sGroupName.isEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
  // Re-applies the current selection without notifying, so a selected option joining a group
  // clears the group's other selected members.
  Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool notify) {
  const bool changed = m_bSelected != selected;
  m_bSelected = selected;
  m_uButtonState = selected ? (m_uButtonState | UISTATE_SELECTED) : (m_uButtonState & ~UISTATE_SELECTED);
  if (selected && m_pManager && !m_sGroupName.isEmpty()) {
    if (const auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
      // Loops over a copy so that a "selectchanged" handler run while another member is cleared
      // can change the group without upsetting the loop. Every member is assumed to be an option.
      const std::vector<CControlUI*> members = *group;
      for (CControlUI* member : members) {
        auto* other = static_cast<COptionUI*>(member);
        // Cleared members get the same notify flag, so their notifications are sent before this
        // option's own.
        if (other != this && other->IsSelected()) other->Selected(false, notify);
      }
    }
  }
  Invalidate();
  // The notification carries 1 for selected and 0 for cleared, and is sent only when the state
  // actually changed.
  if (changed && notify && m_pManager) m_pManager->SendNotify(this, "selectchanged", selected ? 1 : 0);
}

bool COptionUI::Activate() {
  if (!CControlUI::Activate()) return false;
  const auto alive = LifeToken();
  BindTriggerTabSel();
  // The binding may have switched a page that deleted this option; if so, nothing more is done.
  if (alive.expired()) return true;
  // A grouped option stays selected when clicked again; a lone one toggles.
  if (!m_sGroupName.isEmpty()) {
    Selected(true);
  } else {
    Selected(!m_bSelected);
  }
  if (!alive.expired() && m_pManager) m_pManager->SendNotify(this, "click");
  return true;
}

DWORD COptionUI::CurrentTextColor() const {
  // The selected text colour applies only while enabled, whereas the selected background at 752 is
  // drawn even when disabled.
  if (m_bSelected && IsEnabled() && m_dwSelectedTextColor) return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(QPainter& painter) {
  if (m_bSelected && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(painter, m_rcItem, m_dwSelectedBkColor);
  } else {
    CButtonUI::PaintBkColor(painter);
  }
}

void COptionUI::PaintStatusImage(QPainter& painter) {
  if (m_bSelected) {
    bool drawn = false;
    // Selected images fall back from pushed to hot to plain selected, then to the button's
    // unselected looks; the fore image is drawn over every state.
    if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED)) drawn = DrawImage(painter, m_sSelectedPushedImage);
    if (!drawn && IsEnabled() && (m_uButtonState & UISTATE_HOT)) drawn = DrawImage(painter, m_sSelectedHotImage);
    if (!drawn) drawn = DrawImage(painter, m_sSelectedImage);
    if (!drawn) CButtonUI::PaintStatusImage(painter);
  } else {
    CButtonUI::PaintStatusImage(painter);
  }
  DrawImage(painter, m_sForeImage);
}

void COptionUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "group") {
    SetGroup(value);
  } else if (name == "selected") {
    // Setting the selection from markup sends no notification.
    Selected(ParseBool(value), false);
  } else if (name == "selectedimage") {
    SetSelectedImage(value);
  } else if (name == "selectedhotimage") {
    m_sSelectedHotImage = value;
  } else if (name == "selectedpushedimage") {
    m_sSelectedPushedImage = value;
  } else if (name == "foreimage") {
    m_sForeImage = value;
  } else if (name == "selectedbkcolor" && ParseColor(value, color)) {
    m_dwSelectedBkColor = color;
  } else if (name == "selectedtextcolor" && ParseColor(value, color)) {
    m_dwSelectedTextColor = color;
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

}  // namespace zodez
