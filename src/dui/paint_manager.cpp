/*
 * Runs one window's control tree, plus the process-wide state that all managers share. Each
 * manager registers itself in a static list on construction and leaves it on destruction, which
 * lets SetAllDPI, Term and ForEachManager reach every window. The window's target drives it:
 * Layout and Paint come from the host, and mouse and key calls become TEventUI events sent to the
 * hovered, captured or focused control. Controls reach back through SendNotify, timers, NeedLayout
 * and Invalidate. Images are cached per manager by resolved path, while resolved names are
 * remembered process-wide per resource folder.
 */
#include "dui/paint_manager.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>

#include "dui/dui_log.h"

namespace zodez {
namespace {

QString& ResourcePath() {
  // A single resource folder is shared by every manager in the process.
  static QString path;
  return path;
}

// Every live paint manager, for ReloadText and the like (UI thread only).
std::vector<CPaintManagerUI*>& Managers() {
  static std::vector<CPaintManagerUI*> managers;
  return managers;
}

// Keeps the scale between half and four times. For example, 240 DPI gives 2.5, and 480 DPI would
// give 5 but is clamped to 4.
double ValidScale(double scale) { return std::clamp(scale, 0.5, 4.0); }

// The scale SetAllDPI gave every window; a window made later starts with it.
double& ProcessScale() {
  static double scale = 1.0;
  return scale;
}

DWORD Now() {
  // Milliseconds since the epoch, cut to 32 bits, so the value wraps around about every 49.7 days.
  return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF);
}

}  // namespace

// A new manager starts at the last process-wide scale set by SetAllDPI, not at 1.
CPaintManagerUI::CPaintManagerUI() : m_scale(ProcessScale()) {
  Managers().push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
  // Timers and the tool-tip timer go first because their callbacks capture this manager.
  RemoveAllTimers();
  m_toolTipTimer.reset();
  m_pToolTip = nullptr;
  auto& all = Managers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  CControlUI* root = m_pRoot;
  // The root pointer is cleared before deletion, so anything reached from control destructors sees
  // no root.
  m_pRoot = nullptr;
  delete root;
}

void CPaintManagerUI::SetResourcePath(const CDuiString& path) {
  ResourcePath() = path;
}

CDuiString CPaintManagerUI::GetResourcePath() {
  return ResourcePath();
}

QString CPaintManagerUI::ResolvePath(const QString& name) {
  // Empty and absolute names are returned unchanged.
  if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
  // Paths are resolved on every paint of every image: remembered per name
  // for the resource folder they were resolved against.
  static QString resolvedFor;
  static QHash<QString, QString> resolved;
  // Changing the resource folder discards every remembered resolution.
  if (resolvedFor != ResourcePath()) {
    resolved.clear();
    resolvedFor = ResourcePath();
  }
  const auto it = resolved.constFind(name);
  if (it != resolved.constEnd()) return *it;
  QString relative = name;
  // For example, "skin\\btn.png" under the folder "res" resolves to "res/skin/btn.png".
  relative.replace('\\', '/');  // layouts may spell folders the Windows way
  const QString path = QDir(ResourcePath()).filePath(relative);
  // When the bound is reached, the whole table is dropped rather than a single entry.
  if (resolved.size() >= kMaxRememberedImages) resolved.clear();
  resolved.insert(name, path);
  return path;
}

int CPaintManagerUI::MessageLoop() {
  // Blocks in Qt's event loop until the application quits.
  return QApplication::exec();
}

void CPaintManagerUI::Term() {
  // Only the image caches are emptied; the managers themselves stay registered.
  for (CPaintManagerUI* manager : Managers()) manager->ClearImageCache();
}

void CPaintManagerUI::ForEachManager(const std::function<void(CPaintManagerUI&)>& visit) {
  // The registry is copied because a visitor may create or destroy windows, which changes it.
  const std::vector<CPaintManagerUI*> all = Managers();
  for (CPaintManagerUI* manager : all) visit(*manager);
}

// ------------------------------------------------------------------ tree

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  // A new root replaces the old tree, which is deleted after its timers and the focus, hover and
  // capture pointers are dropped. Attaching the same root again only reruns SetManager and the
  // layout.
  if (m_pRoot && m_pRoot != root) {
    RemoveAllTimers();
    m_pFocus = m_pHover = m_pCapture = nullptr;
    delete m_pRoot;
  }
  m_pRoot = root;
  root->SetManager(this, nullptr, true);
  // "windowinit" is sent again after the next Layout.
  m_bWindowInitSent = false;
  NeedLayout();
  return true;
}

void CPaintManagerUI::NeedLayout() {
  m_bLayoutNeeded = true;
  // The flag makes the next Layout or Paint lay out even when the size is unchanged.
  if (m_pTarget) m_pTarget->RequestLayout();
}

void CPaintManagerUI::Layout(SIZE client) {
  if (!m_pRoot) return;
  // A new size or a pending request both cause a full layout. Otherwise, Layout at the same size
  // only checks for "windowinit".
  const bool resized = client.cx != m_szLayout.cx || client.cy != m_szLayout.cy;
  if (m_bLayoutNeeded || resized) {
    m_szLayout = client;
    m_bLayoutNeeded = false;
    // SetPos only places children when the rectangle changes, so a forced
    // layout first moves the root away.
    m_pRoot->SetPos({0, 0, 0, 0});
    m_pRoot->SetPos({0, 0, client.cx, client.cy});
  }
  if (!m_bWindowInitSent) {
    m_bWindowInitSent = true;
    SendNotify(m_pRoot, "windowinit");
  }
}

void CPaintManagerUI::Paint(QPainter& painter, const RECT& rcPaint) {
  if (!m_pRoot) return;
  // A layout still pending at paint time runs first, at the last size, so nothing is painted at
  // stale positions.
  if (m_bLayoutNeeded) Layout(m_szLayout);
  ++m_nPaintCount;
  m_pRoot->DoPaint(painter, rcPaint);
  PaintFocusMark(painter);
}

void CPaintManagerUI::PaintFocusMark(QPainter& painter) {
  if (!IsFocusMarked() || !m_pFocus->IsShownInTree()) return;
  const RECT& rc = m_pFocus->GetPos();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0x5A, 0xB4, 0xFF), 2));
  painter.setBrush(Qt::NoBrush);
  // The ring is drawn one pixel inside with a 2-pixel pen, so it stays within the control's
  // rectangle.
  painter.drawRoundedRect(QRectF(rc.left + 1, rc.top + 1, rc.Width() - 2, rc.Height() - 2), 3, 3);
  painter.restore();
}

void CPaintManagerUI::SetFocusMarked(bool marked) {
  if (m_bFocusMarked == marked) return;
  m_bFocusMarked = marked;
  if (m_pFocus) m_pFocus->Invalidate();
}

bool CPaintManagerUI::MoveFocus(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  // Collects tab stops in walk order. The lambda always returns false, so the walk visits every
  // control.
  m_pRoot->Walk([&stops](CControlUI* c) {
    if (c->IsTabStop() && c->IsKeyboardEnabled() && c->IsEnabled() && c->IsShownInTree()) stops.push_back(c);
    return false;
  });
  if (stops.empty()) return false;
  const auto at = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t next = 0;
  if (at == stops.end()) {
    // With no focus among the stops, forward starts at the first stop and backward at the last.
    // Otherwise the move wraps: with 3 stops, moving backward from index 0 gives (0 + 3 - 1) % 3 =
    // 2.
    next = forward ? 0 : stops.size() - 1;
  } else {
    const size_t index = static_cast<size_t>(at - stops.begin());
    next = forward ? (index + 1) % stops.size() : (index + stops.size() - 1) % stops.size();
  }
  // The old focus is repainted to drop its mark and the new one to draw it; focus moved by the
  // keyboard always shows the mark.
  if (m_pFocus) m_pFocus->Invalidate();
  SetFocus(stops[next]);
  m_bFocusMarked = true;
  if (m_pFocus) m_pFocus->Invalidate();
  return m_pFocus != nullptr;
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_pTarget) m_pTarget->RequestRepaint(rc);
}

void CPaintManagerUI::Invalidate() {
  // Repaints the whole area last laid out.
  Invalidate({0, 0, m_szLayout.cx, m_szLayout.cy});
}

void CPaintManagerUI::SetScale(double scale) {
  // An out-of-range scale is clamped rather than refused.
  m_scale = ValidScale(scale);
  ClearImageCache();  // SVG images are rendered for the scale
  NeedLayout();
}

void CPaintManagerUI::SetAllDPI(int dpi) {
  for (CPaintManagerUI* manager : Managers()) manager->SetDPI(dpi);
  // Existing windows get SetDPI, and the scale is stored for windows made later: 144 DPI gives
  // 1.5.
  ProcessScale() = ValidScale(dpi / 96.0);
}

// ---------------------------------------------------------------- lookup

CControlUI* CPaintManagerUI::FindControl(const CDuiString& name) const {
  if (!m_pRoot || name.isEmpty()) return nullptr;
  // Returns the first control in walk order whose name matches; an empty name never matches.
  return m_pRoot->Walk([&name](CControlUI* c) { return c->GetName() == name; });
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const CDuiString& name) const {
  if (!parent || name.isEmpty()) return nullptr;
  return parent->Walk([&name](CControlUI* c) { return c->GetName() == name; });
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const CDuiString& cls, int index) const {
  if (!parent) return nullptr;
  int seen = 0;
  // seen counts only controls of the class, so index 0 stops the walk at the first match and index
  // 1 at the second.
  return parent->Walk([&](CControlUI* c) { return c->GetClass() == cls && seen++ == index; });
}

// --------------------------------------------------------- notifications

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // A null or already registered notifier is refused.
  if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) return false;
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  const auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (it == m_notifiers.end()) return false;
  m_notifiers.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
  // Every notification carries the last mouse point and the current time, overwriting whatever the
  // caller set.
  msg.ptMouse = m_ptLastMouse;
  msg.dwTimestamp = Now();
  // A notifier may remove itself (a closing pop-up) while we deliver.
  const std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* notifier : notifiers) {
    // Each notifier is checked against the live list before it is called, so one removed earlier
    // in this round is skipped. One added during delivery waits for the next notification.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* control, const CDuiString& type, WPARAM wParam, LPARAM lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end()) return false;
  m_filters.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  const auto it = std::find(m_filters.begin(), m_filters.end(), filter);
  if (it == m_filters.end()) return false;
  m_filters.erase(it);
  return true;
}

bool CPaintManagerUI::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Filters are asked in registration order, over a copy of the list. The first one that sets
  // handled ends the search, and its result is returned.
  const std::vector<IMessageFilterUI*> filters = m_filters;
  for (IMessageFilterUI* filter : filters) {
    bool handled = false;
    const LRESULT r = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      result = r;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- timers

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse_ms) {
  if (!control) return false;
  // Timers are keyed by control and id, so different controls can use the same id.
  const auto key = std::make_pair(control, id);
  auto it = m_timers.find(key);
  QTimer* timer = it != m_timers.end() ? it->second : nullptr;
  if (!timer) {
    timer = new QTimer();
    // Intervals under 50 ms get a precise timer and longer ones a coarse timer. The type is chosen
    // only when the timer is created, so a later SetTimer with another interval keeps the first
    // type.
    timer->setTimerType(elapse_ms < 50 ? Qt::PreciseTimer : Qt::CoarseTimer);
    // The lambda holds a raw control pointer; FireTimer checks the map before using it.
    QObject::connect(timer, &QTimer::timeout, [this, control, id] { FireTimer(control, id); });
    m_timers[key] = timer;
  }
  // Restarts an existing timer with the new interval; a zero interval becomes 1 ms.
  timer->start(static_cast<int>(std::max<UINT>(elapse_ms, 1)));
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  const auto it = m_timers.find(std::make_pair(control, id));
  if (it == m_timers.end()) return false;
  QTimer* timer = it->second;
  // The entry is erased first, so a timeout already queued finds no entry in FireTimer and is
  // dropped.
  m_timers.erase(it);
  timer->stop();
  // The timer may be the one whose timeout is running right now.
  timer->deleteLater();
  return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    // Every timer of CONTROL goes, whatever its id.
    if (it->first.first == control) {
      it->second->stop();
      it->second->deleteLater();
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (auto& [key, timer] : m_timers) {
    timer->stop();
    timer->deleteLater();
  }
  m_timers.clear();
}

void CPaintManagerUI::FireTimer(CControlUI* control, UINT id) {
  // A timeout arriving after KillTimer or RemoveAllTimers finds no entry and does nothing.
  if (m_timers.find(std::make_pair(control, id)) == m_timers.end()) return;
  TEventUI event;
  event.Type = UIEVENT_TIMER;
  event.pSender = control;
  event.dwTimestamp = Now();
  // The timer id travels in wParam.
  event.wParam = id;
  control->DoEvent(event);
}

// ----------------------------------------------------------------- input

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus) return;
  CControlUI* old = m_pFocus;
  // m_pFocus is cleared before the old control hears KILLFOCUS, so its handler sees no focus. The
  // KILLFOCUS sender is the control gaining focus, and the SETFOCUS sender is the one that lost
  // it.
  m_pFocus = nullptr;
  if (old) {
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = control;
    event.dwTimestamp = Now();
    old->DoEvent(event);
  }
  // A control of another manager, or one hidden in the tree or disabled, is not focused; the old
  // control has still lost focus, so nothing has it.
  if (control && control->GetManager() == this && control->IsShownInTree() && control->IsEnabled()) {
    m_pFocus = control;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = old;
    event.dwTimestamp = Now();
    control->DoEvent(event);
  }
}

void CPaintManagerUI::SendMouseEvent(CControlUI* control, int type, POINT pt, WPARAM wParam) {
  if (!control) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.ptMouse = pt;
  event.dwTimestamp = Now();
  event.wParam = wParam;
  control->DoEvent(event);
}

CControlUI* CPaintManagerUI::MouseTarget(POINT pt) const {
  CControlUI* hit = FindControl(pt);
  // Disabled controls still stop the mouse (they just do nothing with it).
  return hit;
}

void CPaintManagerUI::SetHover(CControlUI* control, POINT pt) {
  if (control == m_pHover) return;
  CControlUI* old = m_pHover;
  m_pHover = control;
  // Any change of hover hides the tip and restarts its delay for the new control; the leave event
  // is sent before the enter event.
  HideToolTip();
  SendMouseEvent(old, UIEVENT_MOUSELEAVE, pt);
  SendMouseEvent(m_pHover, UIEVENT_MOUSEENTER, pt);
  StartToolTip();
}

// ------------------------------------------------------------- tool tips

void CPaintManagerUI::StartToolTip() {
  // No timer starts without a hovered control that has tip text. The timer is made once and
  // reused, and start restarts the delay.
  if (!m_pHover || QString(m_pHover->GetToolTip()).isEmpty()) return;
  if (!m_toolTipTimer) {
    m_toolTipTimer = std::make_unique<QTimer>();
    m_toolTipTimer->setSingleShot(true);
    QObject::connect(m_toolTipTimer.get(), &QTimer::timeout, [this] { ShowToolTip(); });
  }
  m_toolTipTimer->start(m_nToolTipDelay);
}

void CPaintManagerUI::ShowToolTip() {
  // No tip is shown while a button press holds capture.
  if (!m_pHover || m_pCapture) return;
  const QString tip = m_pHover->GetToolTip();
  if (tip.isEmpty()) return;
  // m_pToolTip records whose tip is up, so that HideToolTip knows there is one to hide.
  m_pToolTip = m_pHover;
  if (m_pTarget) m_pTarget->ShowToolTip(tip, m_ptLastMouse);
}

void CPaintManagerUI::HideToolTip() {
  if (m_toolTipTimer) m_toolTipTimer->stop();
  if (!m_pToolTip) return;
  m_pToolTip = nullptr;
  if (m_pTarget) m_pTarget->HideToolTip();
}

void CPaintManagerUI::OnMouseMove(POINT pt) {
  m_ptLastMouse = pt;
  // Hover is updated first, so leave and enter arrive before the move. A captured control gets the
  // moves even when the pointer is outside it.
  SetHover(MouseTarget(pt), pt);
  if (m_pCapture) {
    SendMouseEvent(m_pCapture, UIEVENT_MOUSEMOVE, pt);
  } else {
    SendMouseEvent(m_pHover, UIEVENT_MOUSEMOVE, pt);
  }
}

void CPaintManagerUI::OnMouseLeave() {
  // While a button is held, the hover is kept until release.
  if (!m_pCapture) SetHover(nullptr, m_ptLastMouse);
}

void CPaintManagerUI::OnButtonDown(POINT pt, bool right) {
  m_ptLastMouse = pt;
  HideToolTip();
  CControlUI* target = MouseTarget(pt);
  SetHover(target, pt);
  if (!target) return;
  // A mouse press hides the keyboard focus mark.
  SetFocusMarked(false);
  if (right) {
    // The right button changes neither focus nor capture.
    SendMouseEvent(target, UIEVENT_RBUTTONDOWN, pt);
    return;
  }
  // A control that takes keyboard focus gets it. Clicking one that does not removes the focus from
  // whatever held it.
  if (target->IsKeyboardEnabled() && target->IsEnabled()) {
    SetFocus(target);
  } else if (m_pFocus && m_pFocus != target) {
    SetFocus(nullptr);
  }
  // The control may have been removed by its focus handlers.
  target = MouseTarget(pt);
  if (!target) return;
  // Capture sends the matching button-up to this control even if the pointer has moved away.
  m_pCapture = target;
  SendMouseEvent(target, UIEVENT_BUTTONDOWN, pt);
}

void CPaintManagerUI::OnButtonUp(POINT pt, bool right) {
  m_ptLastMouse = pt;
  if (right) {
    CControlUI* target = MouseTarget(pt);
    SendMouseEvent(target, UIEVENT_RBUTTONUP, pt);
    // The control under the pointer gets RBUTTONUP and then CONTEXTMENU.
    SendMouseEvent(target, UIEVENT_CONTEXTMENU, pt);
    return;
  }
  // Capture is released on every left-button release.
  CControlUI* target = m_pCapture ? m_pCapture : MouseTarget(pt);
  m_pCapture = nullptr;
  SendMouseEvent(target, UIEVENT_BUTTONUP, pt);
}

void CPaintManagerUI::OnDoubleClick(POINT pt) {
  m_ptLastMouse = pt;
  CControlUI* target = MouseTarget(pt);
  if (!target) return;
  // A double click captures too, so the following button-up reaches the same control.
  m_pCapture = target;
  SendMouseEvent(target, UIEVENT_DBLCLICK, pt);
}

void CPaintManagerUI::OnWheel(POINT pt, bool down) {
  m_ptLastMouse = pt;
  // wParam is 1 for scrolling down and 0 for up.
  SendMouseEvent(MouseTarget(pt), UIEVENT_SCROLLWHEEL, pt, down ? 1 : 0);
}

bool CPaintManagerUI::OnKeyDown(int key) {
  // The return value only says whether a focused control received the key, not whether it used it.
  if (!m_pFocus) return false;
  TEventUI event;
  event.Type = UIEVENT_KEYDOWN;
  event.pSender = m_pFocus;
  event.chKey = key;
  event.dwTimestamp = Now();
  m_pFocus->DoEvent(event);
  return true;
}

void CPaintManagerUI::OnChar(int ch) {
  if (!m_pFocus) return;
  TEventUI event;
  event.Type = UIEVENT_CHAR;
  event.pSender = m_pFocus;
  event.chKey = ch;
  event.dwTimestamp = Now();
  m_pFocus->DoEvent(event);
}

// Drops every pointer the manager holds to CONTROL: focus, hover, capture, tool tip, timers and
// option-group memberships. The tip is hidden before the hover is cleared.
void CPaintManagerUI::ReapControl(CControlUI* control) {
  if (!control) return;
  if (m_pToolTip == control || m_pHover == control) HideToolTip();
  if (m_pFocus == control) m_pFocus = nullptr;
  if (m_pHover == control) m_pHover = nullptr;
  if (m_pCapture == control) m_pCapture = nullptr;
  KillTimer(control);
  for (auto& [name, members] : m_optionGroups) {
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
  }
}

// --------------------------------------------------------- option groups

void CPaintManagerUI::AddOptionGroup(const CDuiString& group, CControlUI* control) {
  auto& members = m_optionGroups[group];
  // The group is created on first use, and a control is listed only once.
  if (std::find(members.begin(), members.end(), control) == members.end()) members.push_back(control);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const CDuiString& group) const {
  const auto it = m_optionGroups.find(group);
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const CDuiString& group, CControlUI* control) {
  const auto it = m_optionGroups.find(group);
  if (it == m_optionGroups.end()) return;
  auto& members = it->second;
  members.erase(std::remove(members.begin(), members.end(), control), members.end());
  // A group left empty is erased, so GetOptionGroup then returns null.
  if (members.empty()) m_optionGroups.erase(it);
}

// ----------------------------------------------------- styles and fonts

void CPaintManagerUI::AddDefaultAttributeList(const CDuiString& cls, const CDuiString& list) {
  // Adding a class again replaces its attribute list.
  m_defaultAttributes.insert(cls, list);
}

CDuiString CPaintManagerUI::GetDefaultAttributeList(const CDuiString& cls) const {
  // An unknown class gives an empty list.
  return m_defaultAttributes.value(cls);
}

void CPaintManagerUI::AddStyle(const CDuiString& name, const CDuiString& list) {
  m_styles.insert(name, list);
}

CDuiString CPaintManagerUI::GetStyle(const CDuiString& name) const {
  return m_styles.value(name);
}

namespace {
QFont MakeFont(const QString& family, int size, bool bold, bool underline, bool italic) {
  QFont font(family);
  // Pixel sizes are clamped to 1 through 400.
  font.setPixelSize(std::clamp(size, 1, 400));
  font.setBold(bold);
  font.setUnderline(underline);
  font.setItalic(italic);
  return font;
}
}  // namespace

void CPaintManagerUI::AddFont(int id, const CDuiString& family, int size, bool bold, bool underline, bool italic) {
  m_fonts.insert(id, MakeFont(family, size, bold, underline, italic));
}

void CPaintManagerUI::SetDefaultFont(const CDuiString& family, int size, bool bold, bool underline, bool italic) {
  m_defaultFont = MakeFont(family, size, bold, underline, italic);
}

QFont CPaintManagerUI::GetFont(int id) const {
  const auto it = m_fonts.constFind(id);
  if (it != m_fonts.constEnd()) return *it;
  // An unknown id gets the default font, or Qt's default QFont when none was set.
  return m_defaultFont ? *m_defaultFont : QFont();
}

void CPaintManagerUI::CopySharedResources(const CPaintManagerUI& from) {
  // Copies fonts, styles, default attributes and scale; images and timers stay per manager.
  m_fonts = from.m_fonts;
  m_defaultFont = from.m_defaultFont;
  m_defaultAttributes = from.m_defaultAttributes;
  m_styles = from.m_styles;
  m_scale = from.m_scale;
}

// ---------------------------------------------------------------- images

QImage CPaintManagerUI::GetImage(const CDuiString& name) {
  // The cache is keyed by the resolved path, so two names for the same file share an entry.
  const QString path = ResolvePath(name);
  const auto it = m_images.constFind(path);
  if (it != m_images.constEnd()) return *it;
  QImage image(path);
  if (image.isNull()) {
    // A missing file is warned about once per path, until ClearImageCache forgets it.
    if (!m_missingImages.contains(path)) {
      m_missingImages.insert(path, true);
      DuiWarn(QString("image \"%1\" is missing or unreadable").arg(name));
    }
    return QImage();
  }
  m_images.insert(path, image);
  return image;
}

QImage CPaintManagerUI::GetSvgImage(const CDuiString& name, QSize size) {
  const QString path = ResolvePath(name);
  // An empty size returns a null image without reading the file.
  if (size.isEmpty()) return QImage();
  // The size is part of the key: the same file at 16x16 and at 24x24 is cached twice.
  const QString key = QString("%1@%2x%3").arg(path).arg(size.width()).arg(size.height());
  const auto it = m_svgImages.constFind(key);
  if (it != m_svgImages.constEnd()) return *it;
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) {
    if (!m_missingImages.contains(path)) {
      m_missingImages.insert(path, true);
      DuiWarn(QString("SVG image \"%1\" is missing or unreadable").arg(name));
    }
    return QImage();
  }
  // Rendered at the device pixel size so it stays sharp when scaled.
  const QSize pixels = size * m_scale;
  // A 16x16 request at scale 1.5 renders 24x24 pixels; each side is capped at 4096.
  QImage image(pixels.boundedTo(QSize(4096, 4096)), QImage::Format_ARGB32_Premultiplied);
  // The fill makes the areas the SVG does not paint transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  m_svgImages.insert(key, image);
  return image;
}

QImage CPaintManagerUI::CachedImage(const QString& key, const std::function<QImage()>& make) {
  const auto it = m_derivedImages.constFind(key);
  if (it != m_derivedImages.constEnd()) return *it;
  QImage image = make();
  // Derived images are keyed by size and colour too: a bound keeps resizes
  // and changing colours from growing the cache without end.
  if (m_derivedImages.size() >= kMaxRememberedImages) m_derivedImages.clear();
  // The entry is stored even when make returns a null image, so a failed build is not retried
  // until the cache is cleared.
  m_derivedImages.insert(key, image);
  return image;
}

void CPaintManagerUI::ClearImageCache() {
  m_derivedImages.clear();
  m_images.clear();
  m_svgImages.clear();
  // Forgetting the missing paths lets a missing image warn again.
  m_missingImages.clear();
}

}  // namespace zodez
