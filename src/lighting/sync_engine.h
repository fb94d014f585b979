#pragma once
// The synchronised-lighting engine without its timer: what a start asks of
// each device, and the steps every synchronised device shows. The owner
// (the main window) runs Step at the deadline it returns, only while some
// device is synchronised, and drops nothing but its timer to stop it.

#include <optional>
#include <vector>

#include "lighting/sync_lighting.h"

namespace zodez::lighting {

// A device that may take part: its kind and its current light settings.
struct SyncTarget {
  LightKind kind = LightKind::Mouse;
  LightSettings settings;
};

// What a start does: the common parameters and, per target (same order as
// given), the settings it takes; none for a target whose kind cannot show
// the effect.
struct SyncPlan {
  SyncParameters parameters;
  std::vector<std::optional<LightSettings>> settings;
};

// None when the source's mode has no common effect. A colour cycle changes
// no device (the keyboard has none): every target's settings are then none.
std::optional<SyncPlan> PlanSync(LightKind sourceKind, const LightSettings& source,
                                 const std::vector<SyncTarget>& targets);

// The order in which a start writes device kinds: keyboards, mice, pads, headsets.
int SyncWriteOrder(LightKind kind);

class SyncEngine {
 public:
  struct Frame {
    LightEntry entry;
    // When the next step is due; none when the effect does not change.
    std::optional<LightClock::time_point> next;
  };

  // New parameters: the effect starts over.
  void Start(const SyncParameters& parameters);
  const SyncParameters& Parameters() const { return parameters_; }
  Frame Step(LightClock::time_point now);

 private:
  SyncParameters parameters_;
  SyncState state_;
};

}  // namespace zodez::lighting
