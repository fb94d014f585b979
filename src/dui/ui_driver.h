#pragma once
// CUiDriver: drives a window's controls by name, the way a user would —
// mouse presses, moves and releases at the control, wheel turns, typed
// characters (into the native overlay when an edit has one). For headless
// tests of windows and pages, and for scripted screenshots. Every call
// returns false when the named control is missing, hidden or disabled.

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
