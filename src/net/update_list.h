// The update list's rules that do not depend on a window: what confirming
// does to the items and when the window may close. The settings window keeps
// one UpdateListItem per list item and binds it to its controls.
#pragma once

#include <span>

#include "net/update_check.h"

namespace zodez {

struct UpdateListItem {
  UpdateInfo info;
  bool checked = false;
  bool enabled = true;
};

// Every item offering an update (status 1 or 2) becomes confirmed (3) when
// ticked and is disabled when not; other items are left alone.
void ConfirmUpdate(std::span<UpdateListItem> items);

// True when at least one item is ticked: the update button is then shown.
bool AnyUpdateTicked(std::span<const UpdateListItem> items);

// The window stays open only while an item is being downloaded (status 4 or
// 6). A confirmed item (3) waits for a download step that may never come, so
// it does not hold the window.
bool UpdateWindowMayClose(std::span<const UpdateListItem> items);

}  // namespace zodez
