#pragma once
// CUiDriver: drives a window's controls by name, the way a user would —
// mouse presses, moves and releases at the control, wheel turns, typed
// characters (into the native overlay when an edit has one), key presses,
// and the value a user gives a list, slider or check box. For headless
// tests of windows and pages, and for scripted runs. Every call returns
// false when the named control is missing, hidden or disabled; the calls
// that take a control act on that control of this driver's window.

#include <QKeyCombination>
#include <QString>
#include <optional>

#include "dui/paint_manager.h"

namespace zodez {

class CUiDriver {
 public:
  explicit CUiDriver(CPaintManagerUI& manager) : m_manager(manager) {}

  // Lays the window out first when a change is pending.
  CControlUI* Find(const QString& name) const;
  bool Click(const QString& name);
  bool RightClick(const QString& name);
  bool DoubleClick(const QString& name);
  // Presses at FROM and releases at TO, fractions (0..1) across the control
  // horizontally (sliders, palettes), moving in STEPS steps.
  bool Drag(const QString& name, double from, double to, int steps = 4);
  bool Wheel(const QString& name, bool down, int notches = 1);
  // Focuses the control and types TEXT ('\n' is the Return key).
  bool Type(const QString& name, const QString& text);
  bool Hover(const QString& name);

  // Presses and releases KEYS ("ctrl+a", "Return", "shift+Tab", "space")
  // where the keyboard focus is: the focused edit's native overlay, else the
  // window's host widget, else (headless) the focused control. False when
  // KEYS names no key.
  bool Key(const QString& keys);
  // One key combination as a user writes it; nullopt when it names no key.
  static std::optional<QKeyCombination> ParseKeys(const QString& keys);

  // The actions a script takes on a control it found itself.
  bool Click(CControlUI* control);
  // Focuses the edit, selects its whole text, types TEXT over it and leaves
  // it, so the edit sends "killfocus" with its final text.
  bool Fill(CControlUI* control, const QString& text);
  // Selects item INDEX of a combo or list (as a user's pick, notifying), or
  // page INDEX of a tab layout. False for other controls or a bad index.
  bool Select(CControlUI* control, int index);
  // Gives a slider ("valuechanged" when it changed) or progress bar VALUE,
  // or checks (1) or clears (0) a check box or option ("selectchanged").
  // False for other controls or a value outside the control's range.
  bool Set(CControlUI* control, int value);

  // Whether the control can take input: shown, enabled and laid out.
  static bool IsUsable(const CControlUI* control);

 private:
  CControlUI* Usable(const QString& name) const;
  POINT At(const CControlUI* control, double fx, double fy) const;
  // Moves the mouse to the middle of control NAME and returns that point;
  // nothing happens (and nothing returns) when the control is not usable.
  std::optional<POINT> HoverCentre(const QString& name);
  // Presses and releases the left (or RIGHT) button in the middle of NAME.
  bool Press(const QString& name, bool right);

  CPaintManagerUI& m_manager;
};

}  // namespace zodez
