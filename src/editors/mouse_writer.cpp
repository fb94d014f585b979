#include "editors/mouse_writer.h"

#include <algorithm>

namespace zodez {
namespace {

// Both settings steps write the same record.
bool SameArea(ZodezWriteStep a, ZodezWriteStep b) {
  const auto record = [](ZodezWriteStep s) {
    return s == ZodezWriteStep::Settings || s == ZodezWriteStep::SettingsWithoutScreen;
  };
  return a == b || (record(a) && record(b));
}

}  // namespace

MouseDeviceWrite MergeMouseWrites(MouseDeviceWrite earlier, MouseDeviceWrite later) {
  for (ZodezWriteStep step : earlier.steps) {
    const bool covered = std::any_of(later.steps.begin(), later.steps.end(),
                                     [&](ZodezWriteStep s) { return SameArea(s, step); });
    if (!covered) later.steps.push_back(step);
  }
  return later;
}

}  // namespace zodez
