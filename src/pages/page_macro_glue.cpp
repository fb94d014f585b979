/*
 * Connects a page to its macro panel. Attach binds the panel, makes this glue its owner and loads
 * the panel's library from the given folder. The owner callbacks then show messages through the
 * macro message box and hand library changes and the menu-window request to the page's functions.
 * The file chooser opens the platform's open or save dialog for macro files.
 */
#include "pages/page_macro_glue.h"

#include <QFileDialog>

#include "macro/macro_panel_registration.h"
#include "platform/log.h"

namespace zodez {

CMacroControlUI* PageMacroGlue::Attach(CControlUI* panelControl, const std::filesystem::path& folder) {
  panel = dynamic_cast<CMacroControlUI*>(panelControl);
  if (!panel) return nullptr;
  panel->SetOwner(this);
  panel->SetMacroFolder(folder);
  panel->LoadMacroLibrary();
  return panel;
}

void PageMacroGlue::ShowMessage(const CDuiString& text, bool textIsKey) {
  ShowMacroMessageBox(text, textIsKey, false);
}

bool PageMacroGlue::Confirm(const CDuiString& textKey) { return ShowMacroMessageBox(textKey, true, true); }

void PageMacroGlue::MacroLibraryChanged() {
  // An empty function makes a library change do nothing.
  if (m_libraryChanged) m_libraryChanged();
}

void PageMacroGlue::MacroRecordingChanged(bool recording) {
  // The profile panel takes no action while recording (it asks the page);
  // the key panel's names follow the library.
  LogTrace("macro", recording ? "recording started" : "recording stopped");
}

std::filesystem::path PageMacroGlue::ChooseMacroFile(bool save) {
  const QString filter = "Macro Files(*.mac)";
  const QString path = save ? QFileDialog::getSaveFileName(nullptr, QString(), QString(), filter)
                            : QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
  // A cancelled dialog gives an empty path.
  if (path.isEmpty()) return {};
  std::filesystem::path chosen = path.toStdString();
  // A save name typed without an extension gets ".mac". A name with any other extension is kept as
  // typed; an opened file is never changed.
  if (save && chosen.extension().empty()) chosen += ".mac";
  return chosen;
}

// Without a menu-window function the panel gets null.
CWindowWnd* PageMacroGlue::MenuWindow() { return m_menuWindow ? m_menuWindow() : nullptr; }

}  // namespace zodez
