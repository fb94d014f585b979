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
  for (std::filesystem::path& path : earlier.savesFirst) {
    if (std::find(later.savesFirst.begin(), later.savesFirst.end(), path) == later.savesFirst.end())
      later.savesFirst.push_back(std::move(path));
  }
  return later;
}

int WriteSavesFirst(const MouseDeviceWrite& write) {
  for (const std::filesystem::path& path : write.savesFirst) {
    if (PendingSaves::Instance().Write(path) == PendingSaveResult::kFailed) return kMouseSaveFailed;
  }
  return kResultOk;
}

}  // namespace zodez
