#pragma once
// The headset and hub ("HalvorenRE6533Device"). The page is spread over a
// few files, one per feature, so each stays small:
//   re6533_device.cpp           connection, profile panel, light record
//   re6533_device_lighting.cpp  the lighting panel, the 13 light entries
//                               and their stream to the hub
//   re6533_device_audio.cpp     the equaliser/microphone panel
//                               ("Voice6533ControlItem") and the voice
//                               changer panel ("MagicControlItem")

#include "pages/device_page.h"

namespace zodez {

class CHalvorenRE6533Device : public CHalvorenUSBDevice {
 public:
  // ----------------------------------------------------- re6533_device.cpp
  void InitPage() override;
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
  // Offers each notification to the feature files in turn.
  void OnPageNotify(TNotifyUI& msg) override;

  // ------------------------------------------------ re6533_device_audio.cpp
  // Finds the two audio panels and starts the audio service (once).
  void InitAudioPanels();
  // On every connect: binds the audio service to the headset's card, sends
  // the profile's audio settings and shows what the card reports.
  void ConnectAudio();
  // After a profile switch, re-apply or restored defaults: the profile's
  // audio settings reach the card and the panels.
  void ApplyAudioSettings();
  // True when the notification belonged to an audio panel.
  bool HandleAudioNotify(TNotifyUI& msg);
};

}  // namespace zodez
