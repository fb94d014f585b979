#pragma once
// The lighting name files:
// - "default_light.json" in the default-data folder names the built-in
//   modes of each device kind ("DefaultLightName"[k]: "LightName" label key
//   and "visible") and its light areas ("AreaLightName"[k]: "LightName");
// - the light library "zentu_light.config" in a profile folder lists named
//   effects ("LightInfo"[n][j]: "LightName" and "Guid"), each with its
//   ".light" file (light_effect.h).
// k and n are page kind codes: 0 keyboard, 1 mouse, 2 mouse pad,
// 3 headset/hub, 4 second keyboard layout. The program only reads these files.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "profile/light_effect.h"

namespace zodez {

inline constexpr std::string_view kDefaultLightFileName = "default_light.json";
inline constexpr std::string_view kLightLibraryFileName = "zentu_light.config";

struct LightModeName {
  std::wstring labelKey;
  bool visible = false;

  friend bool operator==(const LightModeName&, const LightModeName&) = default;
};

// What "default_light.json" says about one device kind. A list is none when
// the file or the kind's entry is missing or not a list: the caller then
// keeps the list it had.
struct DefaultLightNames {
  std::optional<std::vector<LightModeName>> modes;
  std::optional<std::vector<std::wstring>> areas;
};

DefaultLightNames ParseDefaultLightNames(const Json::Value& document, std::size_t pageKind);
// Reads defaultDataFolder / "default_light.json".
DefaultLightNames ReadDefaultLightNames(const std::filesystem::path& defaultDataFolder,
                                        std::size_t pageKind);

struct LightLibraryEntry {
  std::wstring name;
  std::string guid;

  friend bool operator==(const LightLibraryEntry&, const LightLibraryEntry&) = default;
};

// "LightInfo"[index] of a library document; none when it is missing or not a
// list (the caller keeps its previous names).
std::optional<std::vector<LightLibraryEntry>> ParseLightLibraryEntries(const Json::Value& library,
                                                                       std::size_t index);

// Reads profileFolder / "zentu_light.config"; null when missing or damaged.
Json::Value ReadLightLibrary(const std::filesystem::path& profileFolder);

// The steps of the library effect a light mode plays: "LightInfo"[0][mode]
// names the effect file, which is looked up in profileFolder and then in
// defaultDataFolder. Empty when any of that is missing.
std::vector<LightEffect> ReadLibraryEffects(const Json::Value& library, std::size_t mode,
                                            const std::filesystem::path& profileFolder,
                                            const std::filesystem::path& defaultDataFolder);

}  // namespace zodez
