/*
 * ChangeLighting lays a partial change over the profile's current settings and hands the result to
 * SetLightSettings. SetLightSettings runs StoreLightSettings (check, store, save) and calls
 * WriteCurrent only when that returns Done. WriteCurrent always sends what the profile holds, not
 * the caller's copy.
 */
#include "editors/pad_editor.h"

namespace zodez {

std::optional<std::string> PadEditor::Check(const LightSettings& light) {
  // Fields are checked in this order, and only the first problem is reported.
  if (light.mode >= kModeCount) return "mode " + std::to_string(light.mode) + " is not 0-8";
  if (light.brightness > lighting::kMaxLevel) return "brightness " + std::to_string(light.brightness) + " is not 0-4";
  if (light.speed > lighting::kMaxLevel) return "speed " + std::to_string(light.speed) + " is not 0-4";
  if (light.multiColor > 1) return "multicolour is on (1) or off (0)";
  return std::nullopt;
}

LightSettings PadEditor::Applied(LightSettings light, const PadLightChange& change) {
  if (change.mode) light.mode = *change.mode;
  if (change.brightness) light.brightness = *change.brightness;
  if (change.speed) light.speed = *change.speed;
  if (change.direction) light.effect = *change.direction;
  if (change.multiColor) light.multiColor = *change.multiColor ? 1 : 0;
  // An explicit multicolour choice, already applied above, survives a colour. Only a colour
  // without one turns multicolour off.
  if (change.colour) {
    // A chosen colour replaces the spectrum unless the change says otherwise.
    if (!change.multiColor) light.multiColor = 0;
    light.red = change.colour->red;
    light.green = change.colour->green;
    light.blue = change.colour->blue;
  }
  return light;
}

PadEditOutcome PadEditor::ChangeLighting(const PadLightChange& change) {
  return SetLightSettings(Applied(Current(), change));
}

PadEditOutcome PadEditor::StoreLightSettings(const LightSettings& light) {
  PadEditOutcome outcome;
  // Seeded with the current settings so that a refusal reports the settings unchanged.
  outcome.light = Current();
  if (const auto problem = Check(light)) {
    outcome.status = PadEditStatus::Refused;
    outcome.problem = *problem;
    return outcome;
  }
  profile_.SaveLightSettings(light);
  outcome.light = light;
  // SaveLightSettings has already run, so the profile object holds the new settings even when the
  // file save fails.
  if (!profile_.Save()) outcome.status = PadEditStatus::NotSaved;
  return outcome;
}

PadEditOutcome PadEditor::SetLightSettings(const LightSettings& light) {
  PadEditOutcome outcome = StoreLightSettings(light);
  if (outcome.status != PadEditStatus::Done) return outcome;
  // deviceResult stays 0 on every path that does not reach the write.
  outcome.deviceResult = WriteCurrent();
  if (outcome.deviceResult != kResultOk) outcome.status = PadEditStatus::DeviceNotWritten;
  return outcome;
}

int PadEditor::WriteCurrent() {
  // The record is filled from the profile before the write, so a resend after a reconnect carries
  // the last stored settings.
  device_.Record().TakeLightSettings(Current());
  return device_.WriteHubLightRecord(kRecordSlot);
}

}  // namespace zodez
