#pragma once
// What to tell the user when a device's HID node could not be opened.

#include <string>

#include "device/hid_transport.h"

namespace zodez {

// Missing permission on Linux means the udev rule is not installed.
inline constexpr const char* kUdevRuleAdvice =
    "no permission to open its HID node; install the udev rule: "
    "sudo cp dist/70-zodez.rules /etc/udev/rules.d/ && sudo udevadm control --reload && "
    "sudo udevadm trigger, then unplug and replug the device";

// One sentence for an open that failed with WHY.
std::string DescribeOpenFailure(HidOpenError why);

}  // namespace zodez
