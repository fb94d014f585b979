/*
 * Turns library effect files into LightEffect steps. ResolveLightEffectFile looks for the Guid
 * plus the extension in the profile folder and then in the default folder. ReadLightEffectFile
 * parses the LEDEffectList of the file it finds.
 */
#include "profile/light_effect.h"

#include <system_error>

#include "profile/json_file.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

int32_t Low32(const Json::Value& step, const char* key) {
  // The value is cut to its low 32 bits and then read as signed, so 4294967295 gives -1 and
  // 4294967296 gives 0.
  return static_cast<int32_t>(static_cast<uint32_t>(JsonInt(JsonMember(step, key))));
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::vector<LightEffect> ParseLightEffects(const Json::Value& effectDocument) {
  const Json::Value& list = JsonMember(effectDocument, "LEDEffectList");
  std::vector<LightEffect> effects;
  effects.reserve(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    const Json::Value& step = JsonElement(list, i);
    LightEffect effect;
    effect.mode = JsonByteMember(step, "LEDREGMode");
    effect.direction = JsonByteMember(step, "LEDDirection");
    effect.brightness = JsonByteMember(step, "LEDBrightness");
    effect.speed = JsonByteMember(step, "LEDSpeed");
    effect.multiColor = JsonByteMember(step, "LEDMultiColor");
    effect.red = JsonByteMember(step, "red");
    effect.green = JsonByteMember(step, "green");
    effect.blue = JsonByteMember(step, "blue");
    effect.time = Low32(step, "Time");
    effect.cycle = Low32(step, "Cyle");
    effects.push_back(effect);
  }
  return effects;
}

std::optional<fs::path> ResolveLightEffectFile(std::string_view guid, const fs::path& profileFolder,
                                               const fs::path& defaultFolder) {
  if (!IsPlainFileName(guid)) return std::nullopt;
  const std::string fileName = std::string(guid) + std::string(kLightEffectExtension);
  // An empty folder path is skipped rather than read as the current directory. Filesystem errors
  // go into error and count as not found, so the search moves on to the next folder.
  for (const fs::path& folder : {profileFolder, defaultFolder}) {
    if (folder.empty()) continue;
    std::error_code error;
    fs::path candidate = folder / fileName;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::vector<LightEffect> ReadLightEffectFile(std::string_view guid, const fs::path& profileFolder,
                                             const fs::path& defaultFolder) {
  const std::optional<fs::path> file = ResolveLightEffectFile(guid, profileFolder, defaultFolder);
  if (!file) return {};
  return ParseLightEffects(ReadJsonDocument(*file));
}

}  // namespace zodez
