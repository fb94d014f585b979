#pragma once
// Makes the program's own control classes known to the control factory, so
// layouts can use them by tag ("DeviceKeyButton", "SelectPanel"...). Call
// once before building any window; calling again changes nothing.

namespace zodez {

void RegisterCustomWidgets();

}  // namespace zodez
