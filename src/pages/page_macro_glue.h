#pragma once
// What the macro editor asks of a page that holds it (the mouse's and the
// keyboard's): messages, the file chooser, the menu's window, and the
// page's answer to a changed library (writing the macro area again).

#include <filesystem>
#include <functional>

#include "macro/macro_control_ui.h"

namespace zodez {

class CWindowWnd;

class PageMacroGlue : public IMacroPanelOwner {
 public:
  PageMacroGlue(std::function<void()> libraryChanged, std::function<CWindowWnd*()> menuWindow)
      : m_libraryChanged(std::move(libraryChanged)), m_menuWindow(std::move(menuWindow)) {}

  // Finds the page's "MacroControlItem", hands it this glue and loads its
  // library from FOLDER; the panel, or null when the layout has none.
  CMacroControlUI* Attach(CControlUI* panelControl, const std::filesystem::path& folder);

  void ShowMessage(const CDuiString& text, bool textIsKey) override;
  bool Confirm(const CDuiString& textKey) override;
  void MacroLibraryChanged() override;
  void MacroRecordingChanged(bool recording) override;
  std::filesystem::path ChooseMacroFile(bool save) override;
  CWindowWnd* MenuWindow() override;

  CMacroControlUI* panel = nullptr;

 private:
  std::function<void()> m_libraryChanged;
  std::function<CWindowWnd*()> m_menuWindow;
};

}  // namespace zodez
