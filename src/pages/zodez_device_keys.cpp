#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "KeySetControlItem" yet.
void CHalvorenZodezDevice::InitKeyPanel() {}

bool CHalvorenZodezDevice::OnKeyNotify(TNotifyUI& /*msg*/) {
  return false;
}

}  // namespace zodez
