#include "pages/page_message_box.h"

namespace zodez {
namespace {

// Set and used on the UI thread only.
PageMessageBox& Box() {
  static PageMessageBox box;
  return box;
}

}  // namespace

void SetPageMessageBox(PageMessageBox box) { Box() = std::move(box); }

int ShowPageMessage(const CDuiString& text, bool textIsKey, PageMessageButtons buttons) {
  // A copy: the box is modal, and a test's handler may replace itself.
  const PageMessageBox box = Box();
  return box ? box(text, textIsKey, buttons) : 0;
}

}  // namespace zodez
