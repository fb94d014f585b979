#include "editors/mouse_writer.h"

#include <algorithm>

#include "profile/pending_saves.h"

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
  // A write without macros carries no image; the earlier one's is the
  // library's latest (a library change always writes the macros).
  if (later.values.macros.empty()) later.values.macros = std::move(earlier.values.macros);
  for (std::filesystem::path& path : earlier.saves) {
    if (std::find(later.saves.begin(), later.saves.end(), path) == later.saves.end())
      later.saves.push_back(std::move(path));
  }
  return later;
}

int WriteSaves(const MouseDeviceWrite& write) {
  for (const std::filesystem::path& path : write.saves) {
    if (PendingSaves::Instance().Write(path) == PendingSaveResult::kFailed) return kMouseSaveFailed;
  }
  return kResultOk;
}

}  // namespace zodez
