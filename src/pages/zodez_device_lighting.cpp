#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "LightControlItem" yet.
void CHalvorenZodezDevice::InitLightPanel() {}

bool CHalvorenZodezDevice::OnLightNotify(TNotifyUI& /*msg*/) {
  return false;
}

}  // namespace zodez
