/*
 * Turns a loaded mouse profile into the values the device sequences send: the settings record, the
 * key list and the macro image. ConvertZodezProfile first makes the profile object re-read its
 * sections. ZodezSettingsOf then reads only what the object holds, so it relies on those reads
 * having happened. The macro image comes from the library folder and is attached only when it was
 * built.
 */
#include "profile/profile_conversion.h"

namespace zodez {

// When several entries are selected, only the first counts.
std::optional<AngleCorrection> SelectedCorrection(std::span<const CorrectionEntry> entries) {
  for (const CorrectionEntry& e : entries) {
    if (e.selected != 0) return AngleCorrection{e.minimumSquare, e.pixelThreshold};
  }
  return std::nullopt;
}

ZodezSettingsValues ZodezSettingsOf(const CZodezProfiledata& profile) {
  ZodezSettingsValues values;
  values.stages = profile.DpiStages();
  const int active = profile.GetActiveStage();
  // An out-of-range stage, such as -1 or kDpiStageCount itself, is sent as stage 0 rather than
  // rejected.
  values.activeStage = active >= 0 && active < kDpiStageCount ? static_cast<uint8_t>(active) : 0;
  values.pollingIndex = static_cast<uint8_t>(profile.CurrentSystemSettings().pollingIndex);
  values.liftOffIndex = static_cast<uint8_t>(profile.CurrentSystemSettings().liftOffIndex);
  values.light = profile.CurrentLightSettings();
  values.correction = SelectedCorrection(profile.CorrectionList());
  return values;
}

ZodezProfileConversion ConvertZodezProfile(CZodezProfiledata& profile,
                                           const std::filesystem::path& macroFolder,
                                           std::size_t macroCapacity) {
  // These four reads must come before ZodezSettingsOf, which only uses the values the profile
  // object already holds.
  profile.ReadDpiStages();
  profile.ReadSystemSettings();
  profile.ReadLightSettings();
  profile.ReadCorrectionList();

  ZodezProfileConversion result;
  result.values.settings = ZodezSettingsOf(profile);
  result.values.keys = profile.ReadKeyList();
  MacroImageResult macros = BuildMacroImageFromLibrary(macroFolder, macroCapacity);
  result.macroStatus = macros.status;
  // For any other status values.macros stays default-constructed, and macroStatus tells the caller
  // why.
  if (macros.status == MacroImageStatus::kBuilt) result.values.macros = std::move(macros.image);
  return result;
}

}  // namespace zodez
