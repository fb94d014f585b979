#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "MacroControlItem" yet.
void CHalvorenZodezDevice::InitMacroPanel() {}

}  // namespace zodez
