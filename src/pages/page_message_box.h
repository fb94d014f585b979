#pragma once
// The modal message box a device page asks the user with. Pages sit below
// the application's windows, so the main window installs the function that
// shows the box (owned by itself); tests install one that answers. Without
// one nothing is shown and nothing is confirmed.

#include <functional>

#include "dui/dui_string.h"

namespace zodez {

enum class PageMessageButtons { kOk, kOkCancel };

// Shows TEXT (a language key when TEXT_IS_KEY); 1 when the user confirmed.
using PageMessageBox = std::function<int(const CDuiString& text, bool textIsKey, PageMessageButtons buttons)>;

void SetPageMessageBox(PageMessageBox box);
int ShowPageMessage(const CDuiString& text, bool textIsKey, PageMessageButtons buttons);

}  // namespace zodez
