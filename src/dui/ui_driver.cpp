#include "dui/ui_driver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dui/edit.h"
#include "dui/rich_edit.h"

namespace zodez {

CControlUI* CUiDriver::Find(const QString& name) const {
  if (m_manager.IsLayoutNeeded()) m_manager.Layout(m_manager.GetLayoutSize());
  return m_manager.FindControl(name);
}

CControlUI* CUiDriver::Usable(const QString& name) const {
  CControlUI* control = Find(name);
  if (!control || !control->IsShownInTree() || !control->IsEnabled() || control->GetPos().IsEmpty()) return nullptr;
  return control;
}

POINT CUiDriver::At(const CControlUI* control, double fx, double fy) const {
  const RECT& rc = control->GetPos();
  return {rc.left + static_cast<int>((rc.Width() - 1) * fx + 0.5), rc.top + static_cast<int>((rc.Height() - 1) * fy + 0.5)};
}

std::optional<POINT> CUiDriver::HoverCentre(const QString& name) {
  CControlUI* control = Usable(name);
  if (!control) return std::nullopt;
  const POINT pt = At(control, 0.5, 0.5);
  m_manager.OnMouseMove(pt);
  return pt;
}

bool CUiDriver::Press(const QString& name, bool right) {
  const std::optional<POINT> pt = HoverCentre(name);
  if (!pt) return false;
  m_manager.OnButtonDown(*pt, right);
  m_manager.OnButtonUp(*pt, right);
  return true;
}

bool CUiDriver::Click(const QString& name) {
  return Press(name, false);
}

bool CUiDriver::RightClick(const QString& name) {
  return Press(name, true);
}

// A double click is a click, then the second press as the window reports
// it (a double-click event) and its release.
bool CUiDriver::DoubleClick(const QString& name) {
  const std::optional<POINT> pt = HoverCentre(name);
  if (!pt) return false;
  m_manager.OnButtonDown(*pt, false);
  m_manager.OnButtonUp(*pt, false);
  m_manager.OnDoubleClick(*pt);
  m_manager.OnButtonUp(*pt, false);
  return true;
}

bool CUiDriver::Drag(const QString& name, double from, double to, int steps) {
  CControlUI* control = Usable(name);
  if (!control) return false;
  steps = std::max(1, steps);
  const POINT start = At(control, from, 0.5);
  m_manager.OnMouseMove(start);
  m_manager.OnButtonDown(start, false);
  POINT pt = start;
  for (int i = 1; i <= steps; ++i) {
    pt = At(control, from + (to - from) * i / steps, 0.5);
    m_manager.OnMouseMove(pt);
  }
  m_manager.OnButtonUp(pt, false);
  return true;
}

bool CUiDriver::Wheel(const QString& name, bool down, int notches) {
  const std::optional<POINT> pt = HoverCentre(name);
  if (!pt) return false;
  for (int i = 0; i < notches; ++i) m_manager.OnWheel(*pt, down);
  return true;
}

bool CUiDriver::Hover(const QString& name) {
  return HoverCentre(name).has_value();
}

namespace {
// Sends one key press and release to a native widget.
void SendKey(QWidget* widget, QChar ch) {
  const int key = ch == QChar(0x0A) ? static_cast<int>(Qt::Key_Return) : static_cast<int>(ch.toUpper().unicode());
  const QString text = ch == '\n' ? QString("\r") : QString(ch);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}
}  // namespace

bool CUiDriver::Type(const QString& name, const QString& text) {
  CControlUI* control = Usable(name);
  if (!control) return false;
  if (m_manager.GetFocus() != control) control->SetFocus();
  QWidget* native = nullptr;
  if (auto* edit = dynamic_cast<CEditUI*>(control)) native = edit->GetNativeEdit();
  if (auto* rich = dynamic_cast<CRichEditUI*>(control)) native = rich->GetNativeEdit();
  for (QChar ch : text) {
    if (native) {
      SendKey(native, ch);
    } else if (ch == '\n') {
      m_manager.OnKeyDown(VK_RETURN);
    } else {
      m_manager.OnChar(ch.unicode());
    }
  }
  return true;
}

}  // namespace zodez
