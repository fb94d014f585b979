// The headset page's audio side. The panels are not built yet: the page
// has no audio controls, and nothing here touches the sound card.
#include "pages/re6533_device.h"

namespace zodez {

void CHalvorenRE6533Device::InitAudioPanels() {}

void CHalvorenRE6533Device::ConnectAudio() {}

void CHalvorenRE6533Device::ApplyAudioSettings() {}

bool CHalvorenRE6533Device::HandleAudioNotify(TNotifyUI&) { return false; }

}  // namespace zodez
