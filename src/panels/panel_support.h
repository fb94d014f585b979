#pragma once
// Small pieces both panels use: finding their own controls by name (a
// window holds one panel per page, so names repeat across pages) and
// telling the user about damaged files the file layer kept aside.

#include "dui/control.h"
#include "panels/panel_owner.h"

namespace zodez {

// True when CONTROL is ROOT or lies inside it.
bool IsInside(const CControlUI* control, const CControlUI* root);

// The first control named NAME inside ROOT (ROOT included), or null.
CControlUI* FindInside(CControlUI* root, const CDuiString& name);

// The control named NAME nearest to FROM: inside FROM, else inside its
// parent, and so on up (a panel finds the option tabs of its own page).
CControlUI* FindNearest(CControlUI* from, const CDuiString& name);

// The number at the end of NAME after PREFIX ("bullet_op_12" → 12), or -1.
int NameIndex(const CDuiString& name, const char* prefix);

// Enables or disables CONTROL and, where the look would not say it
// (a slider's fill and thumb, a selected option's colour), dims it.
void SetEnabledLook(CControlUI* control, bool enabled);

// Shows one message per damaged file kept aside since the last call, naming
// the file its old content is kept in. Nothing without MESSAGES.
void ReportKeptDamagedFiles(IPanelMessages* messages);

}  // namespace zodez
