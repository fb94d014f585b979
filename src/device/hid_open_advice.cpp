/*
 * Turns an open failure reason into one sentence for the user; missing permission gets the udev
 * rule instructions.
 */
#include "device/hid_open_advice.h"

namespace zodez {

std::string DescribeOpenFailure(HidOpenError why) {
  switch (why) {
    case HidOpenError::PermissionDenied:
      return kUdevRuleAdvice;
    case HidOpenError::NotFound:
      return "its HID node went away while it was being opened; replug the device";
    case HidOpenError::BadDescriptor:
      return "its HID node describes itself in a way this program cannot read";
    case HidOpenError::None:
    case HidOpenError::Other:
      break;
  }
  // None, Other and any unlisted value get the generic replug advice.
  return "its HID node could not be opened; unplug and replug the device";
}

}  // namespace zodez
