#pragma once
// What the panels ask of the page that holds them. Pages implement these;
// the panels never see a page class, and tests stand in with fakes.

#include <string>

#include "dui/dui_string.h"

namespace zodez {

// Tells the user something with a modal message box that has an OK button.
class IPanelMessages {
 public:
  virtual ~IPanelMessages() = default;
  // TEXT is a language key when TEXT_IS_KEY, otherwise text to show as is.
  virtual void ShowMessage(const CDuiString& text, bool textIsKey) = 0;
};

// The page behind a profile panel.
class IProfilePanelOwner : public IPanelMessages {
 public:
  // The profile with this identifier is now the page's current one: the
  // page reloads its file, applies it and writes it to the device.
  virtual void ActivateProfile(const std::string& id) = 0;
  // True while the page records a macro; the panel takes no action then.
  virtual bool IsMacroRecording() const = 0;
};

}  // namespace zodez
