#pragma once
// Accessibility: each window's host widget exposes its control tree to
// Qt's accessibility layer, so screen readers and UI-automation tools see
// windowless controls as real ones — role, name (text, else tool tip; an
// edit, whose text is its value, is named by its tool tip),
// value (sliders, progress bars, edits), state, and a press action.
// InstallDuiAccessibility is called by every host widget; it is idempotent.

#include <QAccessible>

class QWidget;

namespace zodez {

class CControlUI;

void InstallDuiAccessibility();
// The role a control reports, by its class.
QAccessible::Role AccessibleRole(const CControlUI& control);
// Called when a control dies so no interface keeps pointing at it.
void ForgetAccessible(CControlUI* control);

}  // namespace zodez
