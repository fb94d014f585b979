#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "KeySetControlItem" yet.
void CHalvorenZodezDevice::InitKeyPanel() {}

}  // namespace zodez
