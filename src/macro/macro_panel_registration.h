#pragma once
// How layouts reach the macro editor: the class "MacroControl" in the
// control factory, and the tag "MacroSetControlUI" that stands for the
// editor's whole layout file, which a window's CreateControl hands to
// CreateMacroPanelTree.

#include "dui/dialog_builder.h"

namespace zodez {

void RegisterMacroPanel();

// The tree of MacroControl.xml for the tag "MacroSetControlUI"; null for
// any other tag.
CControlUI* CreateMacroPanelTree(const CDuiString& className, IDialogBuilderCallback* callback,
                                 CPaintManagerUI* manager);

}  // namespace zodez

#include <functional>

namespace zodez {

// The program's modal message box for the macro editors' pages: TEXT (a
// language key when TEXT_IS_KEY) with OK, or OK and Cancel when ASK; true
// when confirmed. Set by the main window; without one, messages are dropped
// and questions answered no.
using MacroMessageBox = std::function<bool(const CDuiString& text, bool textIsKey, bool ask)>;
void SetMacroMessageBox(MacroMessageBox box);
bool ShowMacroMessageBox(const CDuiString& text, bool textIsKey, bool ask);

}  // namespace zodez
