#pragma once
// The mouse's value rules, as plain functions: what a typed DPI becomes,
// which values the settings record may carry, which stage or button a user
// may not take away, and the screen size the record is told.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/screen_info.h"
#include "profile/zodez_profiledata.h"
#include "protocol/device_records.h"
#include "protocol/key_assignment.h"
#include "protocol/zodez_layout.h"

namespace zodez::mouse_rules {

constexpr int kPollingOptions = 5;    // polling-rate options 0-4
constexpr int kLiftOffOptions = 2;    // lift-off options 0-1
constexpr int kLightLevelMax = 4;     // lighting brightness and speed 0-4
constexpr int kPointerSpeedMin = 1;   // the desktop pointer speed 1-20
constexpr int kPointerSpeedMax = 20;
constexpr KeyAssignment kLeftClick{key_class::kMouseButton, 0x01, 0x00};

// The DPI index a typed resolution gives: below 101 is 100 DPI, others are
// cut to a step of 100 (1650 -> 1600), at most 16000.
uint16_t DpiIndexOfTyped(long long typed);
// A DPI index inside the slider's range 0-159.
uint16_t ClampDpiIndex(long long index);

// An option index outside its options selects option 0, as the page shows.
uint16_t OptionOrFirst(long long index, int options);

// The record values with every field inside what the mouse takes: each
// stage's resolution at most 16000 DPI, the active stage one of the six,
// polling and lift-off options as the page shows them, lighting brightness
// and speed at most 4, a lighting mode past the last as mode 0.
ZodezSettingsValues ForDevice(ZodezSettingsValues values);

// The profile's pointer settings inside their ranges: speed 1-20,
// double-click level 0-10, precision and page scroll 0 or 1, polling and
// lift-off options as the page shows them.
SystemSettings Normalised(SystemSettings settings);

// The number of enabled stages among the first six.
int EnabledStages(std::span<const DpiStage> stages);
// True when clearing stage `stage` would leave no enabled stage.
bool IsLastEnabledStage(std::span<const DpiStage> stages, int stage);

// True when `button` is the only button with left click.
bool IsOnlyLeftClick(std::span<const KeyListEntry> keys, int button);

// The size the record carries for a screen the UI measured in device
// pixels: unknown (0 x 0) when either side is not positive, each side at
// most 65535.
ScreenSize RecordScreenSize(long long widthPixels, long long heightPixels);

}  // namespace zodez::mouse_rules
