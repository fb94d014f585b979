#pragma once
// What a device page asks of its key assignment panel, and how the page
// talks to the user about keys. The panel (panels/) implements the view, so
// a page needs no panel class of its own; the window supplies the dialogs.

#include <string>
#include <vector>

#include "dui/paint_manager.h"
#include "protocol/key_assignment.h"

namespace zodez {

// What a notification of the panel's controls asks of the page.
enum class KeyPanelCommand {
  kNone,     // not the panel's
  kHandled,  // the panel took care of it
  kApply,    // stage the panel's entry for the selected key ("keysave")
  kCancel,   // drop the staged edits and show the key's code again
  kWrite,    // commit the staged edits to the profile and the device ("prosave")
};

class IKeyPanelView {
 public:
  virtual ~IKeyPanelView() = default;
  // Finds the panel's controls; 1 keyboard, 2 mouse.
  virtual void InitKeyPanel(int deviceKind, int keyCount) = 0;
  virtual void SetMacroNames(const std::vector<std::string>& names) = 0;
  // Shows ENTRY's current code; the panel keeps ENTRY as its working entry.
  virtual void ShowEntry(const KeyListEntry& entry) = 0;
  // The working entry with its current code built from the controls.
  virtual KeyListEntry BuildEntry() = 0;
  // Marks the edits unsaved (true) or saved (false).
  virtual void EnableSaveButtons(bool enable) = 0;
  // The editing area while a key is selected, the hint otherwise.
  virtual void ShowKeySet(bool show) = 0;
  // The panel's part of a control notification.
  virtual KeyPanelCommand HandleNotify(TNotifyUI& msg) = 0;
};

// The key glue's messages (language keys): told with an OK button, or asked
// with OK and Cancel.
class IKeyDialogs {
 public:
  virtual ~IKeyDialogs() = default;
  virtual void Tell(const CDuiString& key) = 0;
  // True when the user answered OK.
  virtual bool Ask(const CDuiString& key) = 0;
};

}  // namespace zodez
