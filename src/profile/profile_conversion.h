#pragma once
// A mouse profile as the mouse's device sequences take it: the values of
// the settings record, the key list and the macro image of the kind's macro
// library. The profile must be loaded (LoadDeviceSection); the conversion
// reads its sections afresh.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

#include "protocol/zodez_layout.h"
#include "protocol/zodez_protocol.h"
#include "profile/macro_image.h"
#include "profile/zodez_profiledata.h"

namespace zodez {

// The first entry whose selected flag is set; none when no entry is.
std::optional<AngleCorrection> SelectedCorrection(std::span<const CorrectionEntry> entries);

// The record values from what the profile object holds (after ReadDpiStages,
// ReadSystemSettings, ReadLightSettings and ReadCorrectionList). The active
// stage is kept inside the six stages the record carries (0 otherwise).
ZodezSettingsValues ZodezSettingsOf(const CZodezProfiledata& profile);

struct ZodezProfileConversion {
  ZodezProfileValues values;
  // kBuilt when values.macros holds the library's image; otherwise the
  // image is empty and the device keeps the macros it has.
  MacroImageStatus macroStatus = MacroImageStatus::kNoLibrary;
};

// Reads the loaded profile's sections (stages, system settings, lighting,
// corrections, key list) and builds the macro image of the library in
// macroFolder for a macro area of macroCapacity bytes.
ZodezProfileConversion ConvertZodezProfile(CZodezProfiledata& profile,
                                           const std::filesystem::path& macroFolder,
                                           std::size_t macroCapacity);

}  // namespace zodez
