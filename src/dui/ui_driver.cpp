/*
 * Drives a paint manager as a user would, by feeding it synthetic mouse, wheel, key and character
 * events at the computed positions of named controls. Lookups lay the window out first so that
 * control rectangles are current. Pointer actions move to the control's centre before pressing, so
 * the manager sees the pointer arrive first. Keyboard input goes to a focused edit's native Qt
 * widget when it has one, else to the window's host widget, else straight into the manager as
 * key-down and character calls. The value setters choose their action by the control's dynamic
 * type.
 */
#include "dui/ui_driver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <string_view>

#include "dui/combo.h"
#include "dui/container.h"
#include "dui/edit.h"
#include "dui/host_widget.h"
#include "dui/list.h"
#include "dui/progress.h"
#include "dui/rich_edit.h"

namespace zodez {

CControlUI* CUiDriver::Find(const QString& name) const {
  // A pending layout runs first; otherwise a control added or resized since the last layout could
  // have a stale or empty position and fail IsUsable.
  if (m_manager.IsLayoutNeeded()) m_manager.Layout(m_manager.GetLayoutSize());
  return m_manager.FindControl(name);
}

bool CUiDriver::IsUsable(const CControlUI* control) {
  // An empty rectangle (zero or negative width or height, as before any layout) counts as
  // unusable, because there is no point to press.
  return control && control->IsShownInTree() && control->IsEnabled() && !control->GetPos().IsEmpty();
}

CControlUI* CUiDriver::Usable(const QString& name) const {
  CControlUI* control = Find(name);
  return IsUsable(control) ? control : nullptr;
}

POINT CUiDriver::At(const CControlUI* control, double fx, double fy) const {
  const RECT& rc = control->GetPos();
  // Fractions map onto the inclusive pixel span, so 0 is the left edge and 1 the last pixel inside
  // the right edge; for left 10 and width 100, fx 0.5 gives 10 + int(99 * 0.5 + 0.5) = 60.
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
  // Press and release land on the same point, so the manager sees both on the same control.
  m_manager.OnButtonDown(*pt, right);
  m_manager.OnButtonUp(*pt, right);
  return true;
}

bool CUiDriver::Click(const QString& name) {
  return Press(name, false);
}

bool CUiDriver::Click(CControlUI* control) {
  if (m_manager.IsLayoutNeeded()) m_manager.Layout(m_manager.GetLayoutSize());
  // Unlike the by-name calls, this one takes a pointer, so it also checks that the control belongs
  // to this driver's manager; a position from another window would mean nothing here.
  if (!IsUsable(control) || control->GetManager() != &m_manager) return false;
  const POINT pt = At(control, 0.5, 0.5);
  m_manager.OnMouseMove(pt);
  m_manager.OnButtonDown(pt, false);
  m_manager.OnButtonUp(pt, false);
  return true;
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
  // Clamping to at least one step avoids dividing by zero and still ends with a move to TO; for
  // example, steps 0 behaves as 1.
  steps = std::max(1, steps);
  const POINT start = At(control, from, 0.5);
  m_manager.OnMouseMove(start);
  m_manager.OnButtonDown(start, false);
  POINT pt = start;
  for (int i = 1; i <= steps; ++i) {
    // With from 0.2, to 0.8 and 3 steps, the moves land at fractions 0.4, 0.6 and 0.8; the first
    // press has already happened at 0.2.
    pt = At(control, from + (to - from) * i / steps, 0.5);
    m_manager.OnMouseMove(pt);
  }
  // The release happens at the last position moved to, not at the start.
  m_manager.OnButtonUp(pt, false);
  return true;
}

bool CUiDriver::Wheel(const QString& name, bool down, int notches) {
  const std::optional<POINT> pt = HoverCentre(name);
  if (!pt) return false;
  // A notch count of zero or less sends no wheel event but still returns true, having hovered.
  for (int i = 0; i < notches; ++i) m_manager.OnWheel(*pt, down);
  return true;
}

bool CUiDriver::Hover(const QString& name) {
  return HoverCentre(name).has_value();
}

namespace {

// The native overlay of a focused edit, else null.
QWidget* NativeEditOf(CControlUI* control) {
  // A null control fails both casts, so having no focused control yields null.
  if (auto* edit = dynamic_cast<CEditUI*>(control)) return edit->GetNativeEdit();
  if (auto* rich = dynamic_cast<CRichEditUI*>(control)) return rich->GetNativeEdit();
  return nullptr;
}

// The text a key press carries: none with Ctrl, Alt or Meta held.
QString KeyText(QKeyCombination key) {
  // A chord with Ctrl, Alt or Meta carries no text, so "ctrl+a" reaches an edit only as a shortcut
  // and types no 'a'.
  if (key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  const int code = key.key();
  const bool shift = key.keyboardModifiers() & Qt::ShiftModifier;
  switch (code) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QString(QChar(0x1B));
    case Qt::Key_Backspace: return QString(QChar(0x08));
    default: break;
  }
  // Qt's letter key codes equal the uppercase ASCII letters, so Key_A with Shift gives "A", and
  // without Shift gives 'A' - 'A' + 'a' = "a".
  if (code >= Qt::Key_A && code <= Qt::Key_Z) return QString(QChar(shift ? code : code - Qt::Key_A + 'a'));
  // Keys from Space up to just below A (digits and punctuation) have codes equal to their
  // character, so Key_1 gives "1".
  if (code >= Qt::Key_Space && code < Qt::Key_A) return QString(QChar(code));
  return {};
}

// The XKB keycode (evdev code + 8) a US keyboard sends for KEY, so a key
// field that reads the physical key (the key panel's) sees a real press;
// 0 for keys without one here.
quint32 XkbKeycodeOf(int key) {
  static constexpr std::string_view kRowQ = "QWERTYUIOP", kRowA = "ASDFGHJKL", kRowZ = "ZXCVBNM";
  // Returns the row's first keycode plus the letter's index in that row, or 0 when the letter is
  // not in that row.
  const auto at = [key](std::string_view row, quint32 first) -> quint32 {
    const std::size_t i = row.find(static_cast<char>(key));
    return i == std::string_view::npos ? 0 : first + static_cast<quint32>(i);
  };
  // F1 gives 67 and F10 gives 67 + 9 = 76.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return 67 + static_cast<quint32>(key - Qt::Key_F1);
  // F11 gives 95 and F12 gives 96.
  if (key == Qt::Key_F11 || key == Qt::Key_F12) return 95 + static_cast<quint32>(key - Qt::Key_F11);
  // The digit row runs from Key_1 as 10 to Key_9 as 18, and Key_0 follows at 19 below.
  if (key >= Qt::Key_1 && key <= Qt::Key_9) return 10 + static_cast<quint32>(key - Qt::Key_1);
  // A letter sits in exactly one row and the other two rows give 0, so the maximum is its keycode;
  // 'S' is index 1 of the home row, giving 38 + 1 = 39.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::max({at(kRowQ, 24), at(kRowA, 38), at(kRowZ, 52)});
  switch (key) {
    case Qt::Key_0: return 19;
    case Qt::Key_Escape: return 9;
    case Qt::Key_Backspace: return 22;
    case Qt::Key_Tab: return 23;
    case Qt::Key_Return: return 36;
    case Qt::Key_Space: return 65;
    default: return 0;
  }
}

// Sends one press and release of KEY, carrying TEXT, to a widget.
void SendKeyCombination(QWidget* widget, QKeyCombination key, const QString& text) {
  const quint32 scan = XkbKeycodeOf(key.key());
  // The keycode from XkbKeycodeOf is passed as the native scan code, with native virtual key and
  // native modifiers left at 0.
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), scan, 0, 0, text);
  QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), scan, 0, 0, text);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

// Sends one key press and release to a native widget.
void SendKey(QWidget* widget, QChar ch) {
  // A newline becomes Return carrying "\r"; any other character uses its upper-cased code as the
  // key, so 'a' is sent as Key_A carrying "a".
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
  // Characters go one at a time: a native edit gets key events, and otherwise the manager gets
  // OnChar, with '\n' turned into a Return key-down.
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

std::optional<QKeyCombination> CUiDriver::ParseKeys(const QString& keys) {
  // Portable text parsing means "ctrl+a" reads as Ctrl plus A whatever the platform's own shortcut
  // names are.
  const QKeySequence sequence = QKeySequence::fromString(keys.trimmed(), QKeySequence::PortableText);
  // Empty text, unknown names and multi-chord sequences such as "ctrl+a, b" are refused.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
  QKeyCombination key = sequence[0];
  // Shift+Tab arrives as Backtab, the way the window system sends it.
  if (key.key() == Qt::Key_Tab && (key.keyboardModifiers() & Qt::ShiftModifier)) {
    key = QKeyCombination(key.keyboardModifiers(), Qt::Key_Backtab);
  }
  return key;
}

bool CUiDriver::Key(const QString& keys) {
  const std::optional<QKeyCombination> key = ParseKeys(keys);
  if (!key) return false;
  const QString text = KeyText(*key);
  // The focused edit's native widget is preferred, because that widget is what really holds
  // keyboard focus while the edit is being edited.
  if (QWidget* native = NativeEditOf(m_manager.GetFocus())) {
    SendKeyCombination(native, *key, text);
  } else if (QWidget* host = m_manager.GetTarget() ? m_manager.GetTarget()->HostWidget() : nullptr) {
    SendKeyCombination(host, *key, text);
  } else {
    // Backtab turns back into Tab for the virtual-key lookup; a key with no virtual key (0) skips
    // the key-down but still sends its text.
    if (const int vk = VirtualKeyFromQt(key->key() == Qt::Key_Backtab ? Qt::Key_Tab : key->key())) m_manager.OnKeyDown(vk);
    for (QChar ch : text) {
      // Control characters such as "\r", "\t", Escape and Backspace are carried by the key-down
      // alone, so only printable text goes to OnChar.
      if (ch.unicode() >= 0x20) m_manager.OnChar(ch.unicode());
    }
  }
  return true;
}

bool CUiDriver::Fill(CControlUI* control, const QString& text) {
  if (!IsUsable(control) || control->GetManager() != &m_manager) return false;
  // Only edits and rich edits can be filled; any other control returns false before focus moves.
  if (!dynamic_cast<CEditUI*>(control) && !dynamic_cast<CRichEditUI*>(control)) return false;
  if (m_manager.GetFocus() != control) control->SetFocus();
  QWidget* native = NativeEditOf(control);
  // Selecting everything in the native widget lets the first typed key replace the old text.
  if (auto* line = qobject_cast<QLineEdit*>(native)) {
    line->selectAll();
  } else if (auto* document = qobject_cast<QTextEdit*>(native)) {
    document->selectAll();
  } else {
    // Without a native widget, the old text is cleared with one backspace key-down per character;
    // "abc" gets three.
    for (qsizetype left = control->GetText().size(); left > 0; --left) m_manager.OnKeyDown(0x08);
  }
  for (QChar ch : text) {
    if (native) {
      SendKey(native, ch);
    } else if (ch == '\n') {
      m_manager.OnKeyDown(VK_RETURN);
    } else {
      m_manager.OnChar(ch.unicode());
    }
  }
  // Focus is dropped only after the last character has arrived.
  m_manager.SetFocus(nullptr);
  return true;
}

bool CUiDriver::Select(CControlUI* control, int index) {
  // A negative index is refused before any cast.
  if (!IsUsable(control) || index < 0) return false;
  auto* container = dynamic_cast<CContainerUI*>(control);
  // The index must be below the child count; with 3 items, only 0, 1 and 2 pass.
  if (!container || index >= container->GetCount()) return false;
  // Tab layouts are tried before list owners, so a control that is both is treated as a tab
  // layout.
  if (auto* tabs = dynamic_cast<CTabLayoutUI*>(control)) return tabs->SelectItem(index);
  if (auto* owner = dynamic_cast<IListOwnerUI*>(control)) return owner->SelectItem(index, false, true);
  return false;
}

bool CUiDriver::Set(CControlUI* control, int value) {
  if (!IsUsable(control)) return false;
  if (auto* option = dynamic_cast<COptionUI*>(control)) {
    // An option takes only 0 or 1; any other value, such as 2, returns false and leaves it
    // unchanged.
    if (value != 0 && value != 1) return false;
    option->Selected(value == 1, true);
    return true;
  }
  auto* progress = dynamic_cast<CProgressUI*>(control);
  // The range is inclusive at both ends: with min 0 and max 100, both 0 and 100 are accepted and
  // 101 is refused.
  if (!progress || value < progress->GetMinValue() || value > progress->GetMaxValue()) return false;
  progress->SetValue(value);
  // A slider tells its window, as when the user lets go of its thumb.
  if (dynamic_cast<CSliderUI*>(control) && control->GetManager()) {
    control->GetManager()->SendNotify(control, "valuechanged", static_cast<WPARAM>(value));
  }
  return true;
}

}  // namespace zodez
