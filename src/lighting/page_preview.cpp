/*
 * Drives one page's preview. Each Step draws the current mode, through library playback for
 * EveryPass modes or through the mode's own step otherwise. It then overlays the per-light list
 * and returns the next deadline. Apply and SetPace reset the running state only when the pacing
 * mode changes, so a speed or colour change keeps the animation's phase.
 */
#include "lighting/page_preview.h"

#include <algorithm>

namespace zodez::lighting {
namespace {

// Blink modes change only when they toggle: the next step is due then.
bool IsBlink(LightKind kind, uint8_t mode) {
  return kind == LightKind::Mouse ? mode == 3 || mode == 5
                                  : (kind == LightKind::Pad || kind == LightKind::Headset) && mode == 4;
}

}  // namespace

void PagePreview::Apply(const LightSettings& settings, std::vector<LightEffect> libraryEffects) {
  // The first Apply always resets, because paceMode_ starts at 0 and would otherwise match a mode
  // 0 setting.
  if (!applied_ || settings.mode != paceMode_) ResetForModeChange(state_);
  applied_ = true;
  settings_ = settings;
  paceMode_ = settings.mode;
  paceSpeed_ = settings.speed;
  LoadLibrary(library_, std::move(libraryEffects));
}

void PagePreview::ApplyLightList(std::vector<LightListEntry> list) { ResetLightList(lightList_, std::move(list)); }

void PagePreview::SetPace(uint8_t mode, uint8_t speed) {
  if (mode != paceMode_) ResetForModeChange(state_);
  paceMode_ = mode;
  paceSpeed_ = speed;
}

std::optional<LightClock::time_point> PagePreview::Step(LightClock::time_point now) {
  const LightTime time = ToLightTime(now);
  if (PaceOf(kind_, paceMode_) == ModePace::EveryPass) {
    LibraryEffectStep(library_, settings_, entries_, time);
  } else if (!RunModeStep(kind_, paceMode_, settings_, state_, entries_, time)) {
    OffStep(entries_);  // a mode this kind does not know shows dark
  }
  std::optional<LightClock::time_point> next = NextDeadline(kind_, paceMode_, paceSpeed_, now);
  if (next && IsBlink(kind_, paceMode_)) {
    // A blink changes only when it toggles. At speed 4 the toggle is due 7 × 200 = 1400 ms after
    // the last one, later than the pace deadline, so the thread does not wake in between.
    const LightClock::time_point toggle{state_.lastToggle + LightTime(BlinkPeriodMs(settings_.speed))};
    next = std::max(*next, toggle);
  }
  if (lightList_.list.empty()) return next;
  DrawLightList(lightList_, entries_, time);
  // An animated element moves on every pass.
  if (LightListAnimated(lightList_) && (!next || *next > now + kPass)) next = now + kPass;
  return next;
}

}  // namespace zodez::lighting
