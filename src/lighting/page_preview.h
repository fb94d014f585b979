#pragma once
// One page's lighting preview: its light entries, step state and library
// playback, and which step to take when. Owned by the thread that animates
// the page; hand it new settings as a copy (Apply) and read the entries
// after a step (Entries). Nothing in it is shared with other pages.
//
//   preview.Apply(settings, libraryEffects);           // on every change
//   for (;;) {
//     auto next = preview.Step(LightClock::now());      // one step
//     wait for a change, or until *next when there is one
//   }

#include <optional>
#include <span>
#include <vector>

#include "lighting/effect_steps.h"
#include "lighting/library_playback.h"
#include "lighting/light_list_overlay.h"
#include "lighting/light_pace.h"

namespace zodez::lighting {

class PagePreview {
 public:
  PagePreview(LightKind kind, std::size_t lightCount) : kind_(kind), entries_(lightCount) {}

  // New settings and the library effect the mode plays: a new mode starts
  // its running light over; the library plays from its first step.
  void Apply(const LightSettings& settings, std::vector<LightEffect> libraryEffects);
  // The profile's per-light list, drawn over every pass's lights (pad and
  // headset pages; the mouse has none).
  void ApplyLightList(std::vector<LightListEntry> list);
  // The mode and speed that pace the preview when they differ from the
  // settings (the pad's and headset's light record read from the device).
  void SetPace(uint8_t mode, uint8_t speed);

  // Takes the step of the current mode and says when the next one is due;
  // none when nothing changes until the next Apply or SetPace.
  std::optional<LightClock::time_point> Step(LightClock::time_point now);

  std::span<const LightEntry> Entries() const { return entries_; }
  LightKind Kind() const { return kind_; }

 private:
  LightKind kind_;
  LightSettings settings_{};
  uint8_t paceMode_ = 0;
  uint8_t paceSpeed_ = 0;
  bool applied_ = false;
  PreviewState state_;
  LibraryPlayback library_;
  LightListOverlay lightList_;
  std::vector<LightEntry> entries_;
};

}  // namespace zodez::lighting
