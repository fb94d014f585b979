#pragma once
// The headset/hub's lighting and profile editor, shared by the headset page
// and zodezctl. The hub keeps the same 21-byte light record as the mouse
// pad and offers the same nine modes, so a lighting change follows the pad
// editor's rules: checked, stored in the profile, the profile saved, then
// the record written (slot 0). What the hub's lights show is streamed by
// the page (lighting/hub_light_stream.h); without the page the editor can
// send the still frame of the effect's first step (StillFrame).

#include <cstdint>
#include <vector>

#include "editors/pad_editor.h"
#include "lighting/hub_light_frame.h"
#include "profile/re6533_profiledata.h"
#include "protocol/hub_light_record.h"

namespace zodez {

class HeadsetEditor {
 public:
  static constexpr uint8_t kModeCount = PadEditor::kModeCount;
  static constexpr uint8_t kRecordSlot = PadEditor::kRecordSlot;

  // profile: the selected headset profile, its section loaded; device: the
  // hub's light record on its command channel.
  HeadsetEditor(CRe6533Profiledata& profile, HubLightProtocol& device) : profile_(profile), device_(device) {}

  LightSettings Current() const { return profile_.CurrentLightSettings(); }

  PadEditOutcome ChangeLighting(const PadLightChange& change);
  // Whole settings, stored, saved and written to the hub.
  PadEditOutcome SetLightSettings(const LightSettings& light);
  // As SetLightSettings without the record write, for a caller that sends
  // the record itself (the page, through its write worker): Done, Refused
  // or NotSaved.
  PadEditOutcome StoreLightSettings(const LightSettings& light);
  // Sends the profile's lighting again: re-apply, profile switch, reconnect.
  int WriteCurrent();
  // The default document's section replaces the profile's (lighting, the
  // per-light list and the audio settings alike) and the profile is saved;
  // the caller sends the record. NotSaved leaves the file and the held
  // section as they were.
  PadEditOutcome RestoreDefaults();

  // The lights of the current lighting's first step, per-light list drawn
  // over them, as the hub takes them.
  lighting::HubLightFrame StillFrame();

 private:
  PadEditor Rules() { return PadEditor(profile_, device_); }

  CRe6533Profiledata& profile_;
  HubLightProtocol& device_;
};

}  // namespace zodez
