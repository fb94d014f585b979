#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "LightControlItem" yet.
void CHalvorenZodezDevice::InitLightPanel() {}

}  // namespace zodez
