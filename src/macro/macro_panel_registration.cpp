/*
 * Registers the macro editor with the control factory, builds its layout file for the
 * "MacroSetControlUI" tag, and holds the one message box function that the macro pages share.
 */
#include "macro/macro_panel_registration.h"

#include "macro/macro_control_ui.h"

namespace zodez {

void RegisterMacroPanel() {
  CControlFactory::GetInstance().RegistControl("CMacroControlUI", []() -> CControlUI* { return new CMacroControlUI; });
}

CControlUI* CreateMacroPanelTree(const CDuiString& className, IDialogBuilderCallback* callback,
                                 CPaintManagerUI* manager) {
  if (className != "MacroSetControlUI") return nullptr;
  CDialogBuilder builder;
  return builder.Create("XML/CustomControlXML/MacroControl.xml", callback, manager);
}

}  // namespace zodez

namespace zodez {
namespace {

MacroMessageBox& MessageBoxFunction() {
  static MacroMessageBox box;
  return box;
}

}  // namespace

void SetMacroMessageBox(MacroMessageBox box) { MessageBoxFunction() = std::move(box); }

bool ShowMacroMessageBox(const CDuiString& text, bool textIsKey, bool ask) {
  const MacroMessageBox& box = MessageBoxFunction();
  // With no box set, nothing is shown and every question is answered false.
  return box ? box(text, textIsKey, ask) : false;
}

}  // namespace zodez
