#pragma once
// The two commands of zodez-hid, writing their report to a stream so tests
// can read it. Both work on the transport's current node source (hidraw, or
// the virtual bus installed by --emulate).

#include <ostream>
#include <string>

#include <span>

#include "device/device_tables.h"
#include "device/hid_report_descriptor.h"

namespace zodez {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitNoDevice = 2;  // no device, or a file that is no descriptor

// Every HID interface with its collection, node access and the slot of
// `rows` it would claim (or why not). kExitNoDevice when there is no
// interface at all or the enumeration failed.
int RunList(std::ostream& out, std::ostream& err, std::span<const DeviceSlot> rows = InterfaceSlotTable());

// One descriptor's top-level collections. `target` is a file (raw bytes or
// hex text), a hidraw node, or a node of the current source ("virtual/1").
int RunDescribe(const std::string& target, std::ostream& out, std::ostream& err);

// The lines describing one top-level collection, each starting with `indent`.
void PrintCollection(std::ostream& out, const HidCollection& collection, const std::string& indent);

// "generic desktop", "consumer", "vendor" ...
std::string UsagePageName(uint16_t usagePage);

// What to do when a node cannot be opened for lack of permission.
extern const char* const kPermissionHint;

}  // namespace zodez
