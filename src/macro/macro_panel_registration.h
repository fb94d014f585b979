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
