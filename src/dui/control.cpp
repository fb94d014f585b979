/*
 * Holds a control's appearance and layout properties and paints them. Setters either repaint the
 * control's rectangle through the paint manager or ask it for a new layout. Markup attributes come
 * in as name/value pairs, split by ForEachAttribute and dispatched by SetAttribute. DoPaint draws
 * background colour, background image, status image, text and border in that order, clipping to
 * rounded corners only when the repaint reaches them. Unhandled events bubble to the parent.
 */
#include "dui/control.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include "dui/accessible.h"
#include "dui/dui_log.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"
#include "dui/resource_manager.h"

namespace zodez {

// Accepts an optional '#' or '0x' prefix and at most eight hex digits. Six or fewer digits get
// full alpha: "#FF0000" gives 0xFFFF0000, while "80FF0000" is kept as it is.
bool ParseColor(const QString& text, DWORD& argb) {
  QString hex = text.trimmed();
  if (hex.startsWith('#')) {
    hex = hex.mid(1);
  } else if (hex.startsWith("0x", Qt::CaseInsensitive)) {
    hex = hex.mid(2);
  }
  if (hex.isEmpty() || hex.size() > 8) return false;
  bool ok = false;
  const uint value = hex.toUInt(&ok, 16);
  if (!ok) return false;
  argb = hex.size() <= 6 ? (0xFF000000u | value) : value;
  return true;
}

QColor ToQColor(DWORD argb) {
  return QColor::fromRgba(argb);
}

// Needs exactly four comma-separated integers in left, top, right, bottom order, such as
// "0,0,100,30". RC is written only when all four parse.
bool ParseRect(const QString& text, RECT& rc) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  rc = {v[0], v[1], v[2], v[3]};
  return true;
}

// Only "true" (any case) and "1" count as true; "yes" and "" are false.
bool ParseBool(const QString& text) {
  return text.compare("true", Qt::CaseInsensitive) == 0 || text == "1";
}

namespace {
// SIZE is overwritten even when a part fails to parse, so callers use it only on a true result.
bool ParseSize(const QString& text, SIZE& size) {
  const QStringList parts = text.split(',');
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  size = {parts[0].trimmed().toInt(&ok1), parts[1].trimmed().toInt(&ok2)};
  return ok1 && ok2;
}
}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  ForgetAccessible(this);
  if (m_pManager) m_pManager->ReapControl(this);
}

// DoInit runs once per control: a later SetManager call, even with another manager, only re-links
// the manager and parent pointers.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  // A control is initialised once, when it first joins a window's tree.
  if (init && manager && !m_bInited) {
    m_bInited = true;
    DoInit();
  }
}

CDuiString CControlUI::GetText() const {
  // With resource text on, m_sText is a key looked up in the resource manager rather than the
  // shown text.
  if (m_bResourceText) return CResourceManager::GetInstance().GetText(m_sText);
  return m_sText;
}

void CControlUI::SetText(const CDuiString& text) {
  // Setting equal text returns early, so no repaint is queued.
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetResourceText(bool on) {
  m_bResourceText = on;
  Invalidate();
}

CDuiString CControlUI::GetToolTip() const {
  if (m_bResourceText && !m_sToolTip.isEmpty()) return CResourceManager::GetInstance().GetText(m_sToolTip);
  return m_sToolTip;
}

void CControlUI::SetBkColor(DWORD argb) {
  m_dwBackColor = argb;
  Invalidate();
}
void CControlUI::SetBkImage(const CDuiString& image) {
  m_sBkImage = image;
  Invalidate();
}
void CControlUI::SetBorderColor(DWORD argb) {
  m_dwBorderColor = argb;
  Invalidate();
}
void CControlUI::SetBorderSize(int size) {
  m_nBorderSize = size < 0 ? 0 : size;
  Invalidate();
}
void CControlUI::SetBorderRound(SIZE round) {
  m_cxyBorderRound = round;
  Invalidate();
}
void CControlUI::SetFont(int id) {
  m_iFont = id;
  Invalidate();
}
void CControlUI::SetTextColor(DWORD argb) {
  m_dwTextColor = argb;
  Invalidate();
}

// A rectangle with negative size collapses to zero: {10,10,5,20} becomes {10,10,10,20}. Both the
// old and the new area are invalidated, so the part the control leaves is also repainted.
void CControlUI::SetPos(RECT rc) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (rc == m_rcItem) return;
  Invalidate();
  m_rcItem = rc;
  Invalidate();
}

// The available size is ignored; the base control reports only its fixed size.
SIZE CControlUI::EstimateSize(SIZE /*available*/) {
  return m_cxyFixed;
}

void CControlUI::SetFixedWidth(int cx) {
  m_cxyFixed.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}
void CControlUI::SetFixedHeight(int cy) {
  m_cxyFixed.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}
void CControlUI::SetMinWidth(int cx) {
  m_cxyMin.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}
void CControlUI::SetMinHeight(int cy) {
  m_cxyMin.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}
void CControlUI::SetMaxWidth(int cx) {
  m_cxyMax.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}
void CControlUI::SetMaxHeight(int cy) {
  m_cxyMax.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}
void CControlUI::SetPadding(RECT rc) {
  m_rcPadding = rc;
  NeedParentUpdate();
}
void CControlUI::SetFloat(bool on) {
  m_bFloat = on;
  NeedParentUpdate();
}
// The fixed size follows the float rectangle: "10,20,110,50" gives 100x30, and an inverted
// rectangle gives 0.
void CControlUI::SetFloatPos(RECT rc) {
  m_rcFloat = rc;
  m_cxyFixed = {rc.Width() > 0 ? rc.Width() : 0, rc.Height() > 0 ? rc.Height() : 0};
  NeedParentUpdate();
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  m_bVisible = visible;
  if (!visible && m_pManager) {
    // A hidden control must not keep the focus or the capture.
    Walk([this](CControlUI* c) {
      if (m_pManager->GetFocus() == c) m_pManager->SetFocus(nullptr);
      if (m_pManager->GetCapture() == c) m_pManager->ReleaseCapture();
      return false;
    });
  }
  NeedParentUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  if (enabled) {
    m_uButtonState &= ~UISTATE_DISABLED;
  } else {
    // Disabling keeps only the selected bit and adds the disabled bit, so hot and pushed states
    // are dropped along with the focus.
    m_uButtonState = (m_uButtonState & UISTATE_SELECTED) | UISTATE_DISABLED;
    if (m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  }
  Invalidate();
}

void CControlUI::SetHot(bool hot) {
  m_uButtonState = hot ? (m_uButtonState | UISTATE_HOT) : (m_uButtonState & ~UISTATE_HOT);
  Invalidate();
}

bool CControlUI::IsFocused() const {
  return m_pManager && m_pManager->GetFocus() == this;
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

bool CControlUI::IsShownInTree() const {
  // Any hidden ancestor hides the control, even when its own flag is visible.
  for (const CControlUI* c = this; c; c = c->m_pParent) {
    if (!c->IsVisible()) return false;
  }
  return true;
}

void CControlUI::SetAttribute(const QString& name, const QString& value) {
  RECT rc;
  SIZE sz;
  DWORD color = 0;
  if (name == "name") {
    SetName(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata") {
    SetUserData(value);
  } else if (name == "resourcetext") {
    SetResourceText(ParseBool(value));
  } else if (name == "visible") {
    SetVisible(ParseBool(value));
  } else if (name == "enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == "mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (name == "keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (name == "width") {
    SetFixedWidth(value.toInt());
  } else if (name == "height") {
    SetFixedHeight(value.toInt());
  } else if (name == "minwidth") {
    SetMinWidth(value.toInt());
  } else if (name == "minheight") {
    SetMinHeight(value.toInt());
  } else if (name == "maxwidth") {
    SetMaxWidth(value.toInt());
  } else if (name == "maxheight") {
    SetMaxHeight(value.toInt());
  } else if (name == "padding" && ParseRect(value, rc)) {
    SetPadding(rc);
  } else if (name == "float") {
    SetFloat(ParseBool(value));
  } else if (name == "pos" && ParseRect(value, rc)) {
    SetFloatPos(rc);
  } else if (name == "bkcolor" && ParseColor(value, color)) {
    SetBkColor(color);
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "bordercolor" && ParseColor(value, color)) {
    SetBorderColor(color);
  } else if (name == "bordersize") {
    SetBorderSize(value.toInt());
  } else if (name == "borderround" && ParseSize(value, sz)) {
    SetBorderRound(sz);
  } else if (name == "font") {
    SetFont(value.toInt());
  } else if (name == "textcolor" && ParseColor(value, color)) {
    SetTextColor(color);
  } else if (name == "style" && m_pManager) {
    const CDuiString list = m_pManager->GetStyle(value);
    if (list.isEmpty()) {
      DuiWarn(QString("unknown style \"%1\" on %2").arg(value, GetClass()));
    } else {
      ApplyAttributeList(list);
    }
  } else {
    DuiWarn(QString("%1: unknown or malformed attribute %2=\"%3\"").arg(GetClass(), name, value));
  }
}

// Pairs read before a syntax error have already been applied when the warning is logged.
void CControlUI::ApplyAttributeList(const QString& list) {
  QString error;
  if (!ForEachAttribute(list, [this](const QString& name, const QString& value) { SetAttribute(name, value); },
                        &error)) {
    DuiWarn(error);
  }
}

bool ForEachAttribute(const QString& list, const std::function<void(const QString&, const QString&)>& take,
                      QString* error) {
  // name="value" pairs; a value may use ' or " quotes and hold the other kind.
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  int i = 0;
  const int n = static_cast<int>(list.size());
  // Scans by hand: skip spaces, read the name up to '=' or a space, then the quoted value. For
  // a="1" b='x"y' it calls TAKE with ("a","1") and ("b","x\"y"). Any break in the form stops the
  // scan and returns false.
  while (i < n) {
    while (i < n && list[i].isSpace()) ++i;
    if (i >= n) break;
    const int nameStart = i;
    while (i < n && list[i] != '=' && !list[i].isSpace()) ++i;
    const QString name = list.mid(nameStart, i - nameStart);
    while (i < n && list[i].isSpace()) ++i;
    if (i >= n || list[i] != '=' || name.isEmpty()) {
      return fail(QString("malformed attribute list near \"%1\"").arg(name));
    }
    ++i;
    while (i < n && list[i].isSpace()) ++i;
    if (i >= n || (list[i] != '"' && list[i] != '\'')) {
      return fail(QString("malformed attribute list: value of \"%1\" is not quoted").arg(name));
    }
    const QChar quote = list[i++];
    const int valueStart = i;
    while (i < n && list[i] != quote) ++i;
    if (i >= n) return fail(QString("malformed attribute list: value of \"%1\" is not closed").arg(name));
    take(name, list.mid(valueStart, i - valueStart));
    ++i;
  }
  return true;
}

namespace {

// Edges count as inside: a rectangle equal to OUTER is contained.
bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

void CControlUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
  RECT visible;
  // Nothing is drawn when the repaint rectangle misses the control.
  if (!IntersectRect(visible, rcPaint, m_rcItem)) return;
  // A repaint inside the control (a light spot on a panel) misses its
  // rounded corners and its border, whose pixels then lie outside the
  // paint: the rectangle clip the container set is enough and the border
  // is not stroked. Rounded clips and antialiased strokes are the dearest
  // part of a small repaint.
  const bool rounded = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
  // The rounded clip is set only when the repaint reaches a corner square. save/restore keeps the
  // clip from reaching the border and the caller.
  if (rounded && !MissesCorners(visible, 0)) {
    painter.save();
    QPainterPath path;
    path.addRoundedRect(QRectF(m_rcItem.left, m_rcItem.top, m_rcItem.Width(), m_rcItem.Height()),
                        m_cxyBorderRound.cx, m_cxyBorderRound.cy);
    painter.setClipPath(path, Qt::IntersectClip);
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    painter.restore();
  } else {
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
  }
  // One pixel more for the stroke's antialiased edge.
  const int stroke = m_nBorderSize + 1;
  const RECT inner{m_rcItem.left + stroke, m_rcItem.top + stroke, m_rcItem.right - stroke, m_rcItem.bottom - stroke};
  if (!Contains(inner, visible) || (rounded && !MissesCorners(visible, stroke))) PaintBorder(painter);
}

bool CControlUI::MissesCorners(const RECT& rc, int margin) const {
  // The rounded corners lie in the squares of the radii at the four
  // corners (grown by margin); a rectangle inside the band between the
  // corner columns, or between the corner rows, touches none of them.
  const int rx = m_cxyBorderRound.cx + margin, ry = m_cxyBorderRound.cy + margin;
  const RECT columns{m_rcItem.left + rx, m_rcItem.top, m_rcItem.right - rx, m_rcItem.bottom};
  const RECT rows{m_rcItem.left, m_rcItem.top + ry, m_rcItem.right, m_rcItem.bottom - ry};
  return Contains(columns, rc) || Contains(rows, rc);
}

void CControlUI::PaintBkColor(QPainter& painter) {
  // A colour of 0 means no background.
  if (m_dwBackColor == 0) return;
  painter.fillRect(QRect(m_rcItem.left, m_rcItem.top, m_rcItem.Width(), m_rcItem.Height()),
                   ToQColor(m_dwBackColor));
}

void CControlUI::PaintBkImage(QPainter& painter) {
  if (!m_sBkImage.isEmpty()) DrawImage(painter, m_sBkImage);
}

void CControlUI::PaintStatusImage(QPainter& /*painter*/) {}
void CControlUI::PaintText(QPainter& /*painter*/) {}

void CControlUI::PaintBorder(QPainter& painter) {
  // A zero width or a zero colour means no border.
  if (m_nBorderSize <= 0 || m_dwBorderColor == 0) return;
  const bool rounded = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
  if (rounded && m_pManager) {
    // An antialiased rounded stroke costs far more than copying it: each
    // size and colour is stroked once, at the window's pixel scale.
    const QImage border = m_pManager->CachedImage(
        QString("border|%1x%2|%3|%4|%5,%6|%7")
            .arg(m_rcItem.Width())
            .arg(m_rcItem.Height())
            .arg(m_dwBorderColor)
            .arg(m_nBorderSize)
            .arg(m_cxyBorderRound.cx)
            .arg(m_cxyBorderRound.cy)
            .arg(m_pManager->GetScale()),
        [this] { return StrokedBorder(); });
    painter.drawImage(QRect(m_rcItem.left, m_rcItem.top, m_rcItem.Width(), m_rcItem.Height()), border);
    return;
  }
  painter.save();
  // Without rounding, or without a manager, the border is stroked directly at the control's
  // origin.
  StrokeBorder(painter, QPointF(m_rcItem.left, m_rcItem.top));
  painter.restore();
}

void CControlUI::StrokeBorder(QPainter& painter, QPointF origin) const {
  QPen pen(ToQColor(m_dwBorderColor));
  pen.setWidth(m_nBorderSize);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The pen is centred on the path, so the rectangle is inset by half the width to keep the stroke
  // inside. With width 2 and a 100-wide control it runs from 1 to 99.
  const double half = m_nBorderSize / 2.0;
  const QRectF r(origin.x() + half, origin.y() + half, m_rcItem.Width() - m_nBorderSize,
                 m_rcItem.Height() - m_nBorderSize);
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(r, m_cxyBorderRound.cx, m_cxyBorderRound.cy);
  } else {
    painter.drawRect(r);
  }
}

QImage CControlUI::StrokedBorder() const {
  const double scale = m_pManager ? m_pManager->GetScale() : 1.0;
  // The image is sized in device pixels, rounded up: a 101-wide control at scale 1.5 gives 152
  // pixels. The painter's scale lets StrokeBorder keep working in logical units.
  const QSize pixels(static_cast<int>(std::ceil(m_rcItem.Width() * scale)),
                     static_cast<int>(std::ceil(m_rcItem.Height() * scale)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  StrokeBorder(painter, QPointF(0, 0));
  painter.end();
  return image;
}

bool CControlUI::DrawImage(QPainter& painter, const QString& description) {
  // Returns false with no manager or an empty description, without drawing.
  if (!m_pManager || description.isEmpty()) return false;
  return CRenderEngine::DrawImageString(painter, *m_pManager, m_rcItem, description);
}

void CControlUI::DoEvent(TEventUI& event) {
  // Timer and context-menu events become notifications and stop there. Focus changes only repaint.
  switch (event.Type) {
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, "timer", event.wParam, event.lParam);
      return;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      return;
    case UIEVENT_CONTEXTMENU:
      if (m_pManager) m_pManager->SendNotify(this, "menu", event.wParam, event.lParam);
      return;
    default:
      // Unhandled input goes to the parent (a list element's label, a
      // container's wheel) the way a bubbling event would.
      if (m_pParent && event.Type != UIEVENT_MOUSEENTER && event.Type != UIEVENT_MOUSELEAVE) {
        m_pParent->DoEvent(event);
      }
  }
}

bool CControlUI::Activate() {
  // True only when the control and every ancestor are visible and the control is enabled.
  return IsShownInTree() && IsEnabled();
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
  if (!IsVisible() || !m_rcItem.Contains(pt)) return nullptr;
  // A visible control under the point that ignores the mouse returns null rather than itself.
  return IsMouseEnabled() ? this : nullptr;
}

CControlUI* CControlUI::Walk(const std::function<bool(CControlUI*)>& visit) {
  // The base control has no children, so only itself is visited. It is returned when the visitor
  // asks to stop.
  return visit(this) ? this : nullptr;
}

void CControlUI::Invalidate() {
  // An empty rectangle, such as one not yet laid out, queues no repaint.
  if (m_pManager && !m_rcItem.IsEmpty()) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
  if (m_pManager) m_pManager->NeedLayout();
}

// The base control asks for a full layout pass, the same as NeedUpdate.
void CControlUI::NeedParentUpdate() {
  NeedUpdate();
}

}  // namespace zodez
