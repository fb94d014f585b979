/*
 * Routes each lighting change to a PadEditor built on each call over the same profile and hub
 * protocol, so the headset follows the pad's checks, save and record write. Restoring defaults and
 * the still frame work on the profile directly.
 */
#include "editors/headset_editor.h"

#include "lighting/page_preview.h"

namespace zodez {

PadEditOutcome HeadsetEditor::ChangeLighting(const PadLightChange& change) { return Rules().ChangeLighting(change); }

PadEditOutcome HeadsetEditor::SetLightSettings(const LightSettings& light) { return Rules().SetLightSettings(light); }

PadEditOutcome HeadsetEditor::StoreLightSettings(const LightSettings& light) {
  return Rules().StoreLightSettings(light);
}

int HeadsetEditor::WriteCurrent() { return Rules().WriteCurrent(); }

PadEditOutcome HeadsetEditor::RestoreDefaults() {
  PadEditOutcome outcome;
  // Kept so that a failed save can reload the section the file still holds.
  const std::filesystem::path own = profile_.GetProfilePath();
  profile_.LoadDeviceSection(profile_.GetDefaultDocumentPath());
  if (!profile_.Save()) {
    // The held section goes back to what the file still holds.
    profile_.LoadDeviceSection(own);
    outcome.light = profile_.ReadLightSettings();
    outcome.status = PadEditStatus::NotSaved;
    return outcome;
  }
  outcome.light = profile_.ReadLightSettings();
  return outcome;
}

lighting::HubLightFrame HeadsetEditor::StillFrame() {
  lighting::PagePreview preview(lighting::LightKind::Headset, lighting::kHubLightCount);
  preview.Apply(Current(), profile_.ReadLightEffects());
  preview.ApplyLightList(profile_.ReadLightList());
  // One step at the current clock gives the single set of entries that BuildHubLightFrame packs.
  preview.Step(lighting::LightClock::now());
  return lighting::BuildHubLightFrame(preview.Entries());
}

}  // namespace zodez
