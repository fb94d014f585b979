/*
 * ClaimSlot makes one pass over the table in row order and claims the first row that passes every
 * test and is not yet flagged. Along the way it remembers the first row whose path key matches and
 * the first matching row that was already claimed. When nothing is claimed, those two rows decide
 * which reason is reported: no row, then an unreadable node, then a taken slot, then a usage
 * mismatch. DeviceTypeName and RoleName give display words for codes, falling back to the number.
 */
#include "slot_claim.h"

namespace zodez {

SlotClaim ClaimSlot(const ClaimCandidate& candidate, std::span<const DeviceSlot> table,
                    std::vector<bool>& claimed) {
  // Any rows added by the resize start unclaimed, and flags already set keep their value, so
  // repeated calls share one claim record.
  claimed.resize(table.size(), false);
  int firstKeyRow = -1;
  int takenRow = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    const DeviceSlot& row = table[i];
    if (!SlotPathKeyMatches(row, candidate.vendorId, candidate.productId, candidate.interfaceNumber,
                            candidate.collectionNumber)) {
      continue;
    }
    if (firstKeyRow < 0) firstKeyRow = static_cast<int>(i);
    if (!candidate.readable) continue;
    if (!SlotUsageMatches(row, candidate.usagePage, candidate.usage)) continue;
    if (claimed[i]) {
      if (takenRow < 0) takenRow = static_cast<int>(i);
      continue;
    }
    claimed[i] = true;
    return {ClaimResult::Claimed, static_cast<int>(i)};
  }
  if (firstKeyRow < 0) return {ClaimResult::NoTableRow, -1};
  if (!candidate.readable) return {ClaimResult::NodeUnreadable, firstKeyRow};
  if (takenRow >= 0) return {ClaimResult::SlotTaken, takenRow};
  return {ClaimResult::UsageDiffers, firstKeyRow};
}

std::string DeviceTypeName(uint16_t deviceType) {
  switch (deviceType) {
    case kDeviceKeyboard: return "keyboard";
    case kDeviceMouse: return "mouse";
    case kDeviceMousePad: return "mouse pad";
    case kDeviceWirelessMouse: return "mouse (wireless receiver)";
    case kDeviceHeadset: return "headset/hub";
    default: return "device type " + std::to_string(deviceType);
  }
}

std::string RoleName(uint16_t role) {
  switch (role) {
    case kRoleCommand: return "command";
    case kRoleNotification: return "notification";
    default: return "role " + std::to_string(role);
  }
}

}  // namespace zodez
