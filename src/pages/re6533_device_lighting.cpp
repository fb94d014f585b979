// The headset page's lighting: the lighting panel's edits go through the
// headset editor (profile) and the page's write worker (the hub's light
// record, off the UI thread), the preview shows
// them on the picture, and the light stream computes and sends the 13
// lights to the hub, which has no effect engine of its own.

#include "pages/re6533_device.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "headset";

}  // namespace

void CHalvorenRE6533Device::ApplyLightSettings() {
  const LightSettings light = m_profile.ReadLightSettings();
  std::vector<LightEffect> effects = m_profile.ReadLightEffects();
  std::vector<LightListEntry> list = m_profile.ReadLightList();
  SetLightSettings(light);
  m_hub.Record().TakeLightSettings(light);
  PreviewLightSettings(light, effects);
  SetPreviewLightList(list);
  m_lights.Apply(light, std::move(effects), std::move(list));
}

bool CHalvorenRE6533Device::CommitLightSettings(const LightSettings& settings) {
  if (settings == m_profile.CurrentLightSettings()) {
    // Nothing new for the profile or the hub (the end of a palette drag
    // that was committed already): the preview catches up.
    SetLightSettings(settings);
    PreviewLightSettings(settings, m_profile.ReadLightEffects());
    return true;
  }
  // Stored and saved first; the record follows through the write worker.
  HeadsetEditor editor(m_profile, m_hub);
  const PadEditOutcome outcome = editor.StoreLightSettings(settings);
  if (outcome.status == PadEditStatus::Refused) LogTrace(kTrace, outcome.problem);
  if (outcome.status == PadEditStatus::NotSaved) LogTrace(kTrace, "the profile could not be saved");
  ApplyLightSettings();
  if (outcome.status != PadEditStatus::Done) return false;
  return WriteSettings(HeadsetEditor::kRecordSlot, 0, 0, 0, 0) == 1;
}

void CHalvorenRE6533Device::SetLightingControl(bool controlling) {
  CHalvorenUSBDevice::SetLightingControl(controlling);
  m_lightingControl = controlling;
  UpdateLightStream();
}

void CHalvorenRE6533Device::UpdateLightStream() {
  if (m_lightingControl && CommandChannelOpen()) {
    if (!m_lights.Start()) LogTrace(kTrace, "the light stream could not start");
  } else {
    m_lights.Stop();
  }
}

}  // namespace zodez
