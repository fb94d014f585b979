/*
 * Turns a source device's settings into per-target settings for a synchronised start, and runs the
 * common effect step by step. PlanSync goes through SyncParametersOf and SyncedLightSettings.
 * SyncEngine keeps the parameters and state between steps, and Start clears that state.
 */
#include "lighting/sync_engine.h"

namespace zodez::lighting {

std::optional<SyncPlan> PlanSync(LightKind sourceKind, const LightSettings& source,
                                 const std::vector<SyncTarget>& targets) {
  const std::optional<SyncParameters> parameters = SyncParametersOf(sourceKind, source);
  if (!parameters) return std::nullopt;
  SyncPlan plan{*parameters, std::vector<std::optional<LightSettings>>(targets.size())};
  // Not every kind can cycle colours: a cycle is shown by none rather than by some.
  if (parameters->effect == CommonEffect::ColourCycle) return plan;
  for (std::size_t i = 0; i < targets.size(); ++i)
    plan.settings[i] = SyncedLightSettings(targets[i].kind, *parameters, targets[i].settings);
  return plan;
}

int SyncWriteOrder(LightKind kind) {
  switch (kind) {
    case LightKind::Keyboard: return 0;
    case LightKind::Mouse: return 1;
    case LightKind::Pad: return 2;
    case LightKind::Headset: break;
  }
  return 3;
}

void SyncEngine::Start(const SyncParameters& parameters) {
  parameters_ = parameters;
  state_ = {};
}

SyncEngine::Frame SyncEngine::Step(LightClock::time_point now) {
  Frame frame{SyncStep(parameters_, state_, ToLightTime(now)), std::nullopt};
  // Static and off give no deadline, so the single frame stays as it is.
  if (const std::optional<LightDuration> interval = SyncStepInterval(parameters_)) frame.next = now + *interval;
  return frame;
}

}  // namespace zodez::lighting
