/*
 * Pure rules over the window's list items, which the window applies to its own copies: confirming
 * ticked updates, deciding whether the update button shows and whether the window may close.
 */
#include "net/update_list.h"

#include <algorithm>

namespace zodez {
namespace {

bool OffersUpdate(int32_t status) { return status == 1 || status == 2; }

}  // namespace

void ConfirmUpdate(std::span<UpdateListItem> items) {
  for (UpdateListItem& item : items) {
    if (!OffersUpdate(item.info.status)) continue;
    if (item.checked) {
      item.info.status = kUpdateStatusConfirmed;
    } else {
      item.enabled = false;
    }
  }
}

bool AnyUpdateTicked(std::span<const UpdateListItem> items) {
  return std::any_of(items.begin(), items.end(), [](const UpdateListItem& item) { return item.checked; });
}

bool UpdateWindowMayClose(std::span<const UpdateListItem> items) {
  return std::none_of(items.begin(), items.end(), [](const UpdateListItem& item) {
    const int32_t status = item.info.status;
    // Only statuses 4 and 6 block closing; an empty list may always close.
    return status == 4 || status == 6;
  });
}

}  // namespace zodez
