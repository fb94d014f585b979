#include "pages/zodez_device.h"

namespace zodez {

// The layout holds no "MacroControlItem" yet.
void CHalvorenZodezDevice::InitMacroPanel() {}

bool CHalvorenZodezDevice::OnMacroNotify(TNotifyUI& /*msg*/) {
  return false;
}

}  // namespace zodez
