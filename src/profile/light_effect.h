#pragma once
// Library lighting effects: one ".light" file per effect, named by the
// effect's Guid, holding "LEDEffectList", the steps played in order and
// repeated. Effect files are looked up in the profile folder, then in the
// default-data folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace zodez {

inline constexpr std::string_view kLightEffectExtension = ".light";

// One step of a library effect (20 bytes in the device page's list).
struct LightEffect {
  uint8_t mode = 0;  // 0 breathing, 1 static, 2 blink, 4 wave, 5 spectrum
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  std::array<uint8_t, 4> spare{};
  int32_t time = 0;   // "Time": how long the step is shown, in milliseconds
  int32_t cycle = 0;  // "Cyle": kept with the step, not used by the preview

  friend bool operator==(const LightEffect&, const LightEffect&) = default;
};

// The steps of an effect document; missing or wrongly typed members read as
// 0 and a document without "LEDEffectList" gives no steps.
std::vector<LightEffect> ParseLightEffects(const Json::Value& effectDocument);

// Guid + ".light" in profileFolder, else in defaultFolder; none when the
// Guid is empty, could name a path outside those folders, or neither folder
// holds the file.
std::optional<std::filesystem::path> ResolveLightEffectFile(std::string_view guid,
                                                            const std::filesystem::path& profileFolder,
                                                            const std::filesystem::path& defaultFolder);

// The steps of the effect named by guid; empty when no file is found or it
// does not parse.
std::vector<LightEffect> ReadLightEffectFile(std::string_view guid,
                                             const std::filesystem::path& profileFolder,
                                             const std::filesystem::path& defaultFolder);

}  // namespace zodez
