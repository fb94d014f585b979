#pragma once
// Which slot of the interface slot table an interface would claim, by the
// rules discovery follows (the row tests are device_tables.h's
// SlotPathKeyMatches and SlotUsageMatches, shared with discovery): the
// path's vendor, product, interface and collection must name a row; the
// interface must open for reading; its top-level collection must report the
// row's usage page and usage; and the slot must not be claimed already (a
// second identical device is ignored). Unlike discovery, it also says why
// an interface claims nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/device_tables.h"

namespace zodez {

enum class ClaimResult {
  Claimed,         // slot = the claimed slot
  NoTableRow,      // no row has this vendor, product, interface and collection
  NodeUnreadable,  // a row matches by path, but the interface did not open
  UsageDiffers,    // slot = the first row matching by path; its usage page or usage differ
  SlotTaken,       // slot = the matching slot, claimed earlier by another interface
};

struct SlotClaim {
  ClaimResult result = ClaimResult::NoTableRow;
  int slot = -1;
};

// What discovery knows of an interface once it has probed it.
struct ClaimCandidate {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collectionNumber = 0;
  bool readable = false;
  uint16_t usagePage = 0;  // of the opened collection; meaningful when readable
  uint16_t usage = 0;
};

// Decides for one interface. `claimed` has one flag per row of `table`;
// a claim sets its flag, so calling this in enumeration order reproduces
// which of two identical devices wins.
SlotClaim ClaimSlot(const ClaimCandidate& candidate, std::span<const DeviceSlot> table,
                    std::vector<bool>& claimed);

// "mouse", "mouse pad", "headset/hub" ... for a device type code.
std::string DeviceTypeName(uint16_t deviceType);
// "command" or "notification".
std::string RoleName(uint16_t role);

}  // namespace zodez
