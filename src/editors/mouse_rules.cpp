/*
 * Stateless helpers with no shared data, so they can be called in any order. ForDevice and
 * Normalised take their argument by value and return the adjusted copy, leaving the caller's
 * values untouched.
 */
#include "editors/mouse_rules.h"

#include <algorithm>

namespace zodez::mouse_rules {

// The clamp is done in long long before narrowing, so a negative or huge index becomes 0 or
// kMaxDpiIndex instead of wrapping in uint16_t.
uint16_t ClampDpiIndex(long long index) { return static_cast<uint16_t>(std::clamp<long long>(index, 0, kMaxDpiIndex)); }

// Integer division cuts down to a step: 1650 gives (1650-100)/100 = 15, and 50 is first raised to
// 100, giving index 0.
uint16_t DpiIndexOfTyped(long long typed) {
  const long long dpi = std::max<long long>(typed, 100);
  return ClampDpiIndex((dpi - 100) / 100);
}

uint16_t OptionOrFirst(long long index, int options) {
  return index >= 0 && index < options ? static_cast<uint16_t>(index) : 0;
}

ZodezSettingsValues ForDevice(ZodezSettingsValues values) {
  for (DpiStage& stage : values.stages) {
    stage.dpiX = ClampDpiIndex(stage.dpiX);
    stage.dpiY = ClampDpiIndex(stage.dpiY);
  }
  // An active stage past the six falls back to stage 0 rather than being clamped to the last.
  if (values.activeStage >= kDpiStageCount) values.activeStage = 0;
  // The narrowing is lossless because OptionOrFirst returns less than kPollingOptions.
  values.pollingIndex = static_cast<uint8_t>(OptionOrFirst(values.pollingIndex, kPollingOptions));
  values.liftOffIndex = static_cast<uint8_t>(OptionOrFirst(values.liftOffIndex, kLiftOffOptions));
  values.light.brightness = std::min<uint8_t>(values.light.brightness, kLightLevelMax);
  values.light.speed = std::min<uint8_t>(values.light.speed, kLightLevelMax);
  if (values.light.mode >= zodez_layout::kLightingModeCount) values.light.mode = 0;
  return values;
}

SystemSettings Normalised(SystemSettings s) {
  s.pointerSpeed = static_cast<uint16_t>(std::clamp<int>(s.pointerSpeed, kPointerSpeedMin, kPointerSpeedMax));
  s.doubleClickLevel = std::min<uint16_t>(s.doubleClickLevel, kDoubleClickLevelMax);
  // Any nonzero flag becomes exactly 1, so 7 is stored as 1.
  s.precision = s.precision != 0 ? 1 : 0;
  s.pageScroll = s.pageScroll != 0 ? 1 : 0;
  s.pollingIndex = OptionOrFirst(s.pollingIndex, kPollingOptions);
  s.liftOffIndex = OptionOrFirst(s.liftOffIndex, kLiftOffOptions);
  return s;
}

int EnabledStages(std::span<const DpiStage> stages) {
  // Only the first six entries count; a longer list's extra stages are ignored, and a shorter list
  // is read whole.
  const auto six = stages.first(std::min<std::size_t>(stages.size(), kDpiStageCount));
  return static_cast<int>(std::count_if(six.begin(), six.end(), [](const DpiStage& s) { return s.enabled != 0; }));
}

bool IsLastEnabledStage(std::span<const DpiStage> stages, int stage) {
  // A stage outside the list is never reported as the last one.
  if (stage < 0 || static_cast<std::size_t>(stage) >= stages.size()) return false;
  return stages[static_cast<std::size_t>(stage)].enabled != 0 && EnabledStages(stages) == 1;
}

bool IsOnlyLeftClick(std::span<const KeyListEntry> keys, int button) {
  if (button < 0 || static_cast<std::size_t>(button) >= keys.size()) return false;
  if (keys[static_cast<std::size_t>(button)].current != kLeftClick) return false;
  // Unlike the stage check, every entry of the key list is counted.
  return std::count_if(keys.begin(), keys.end(), [](const KeyListEntry& k) { return k.current == kLeftClick; }) == 1;
}

ScreenSize RecordScreenSize(long long widthPixels, long long heightPixels) {
  // Either side non-positive gives 0 x 0 for both. For example, 70000 x 1080 becomes 65535 x 1080.
  if (widthPixels <= 0 || heightPixels <= 0) return {};
  return {static_cast<uint16_t>(std::min<long long>(widthPixels, 0xFFFF)),
          static_cast<uint16_t>(std::min<long long>(heightPixels, 0xFFFF))};
}

}  // namespace zodez::mouse_rules
