/*
 * Reads the default light names and the profile light library and picks the entry for each kind
 * with KindEntry. KindEntry turns a missing key, a non-array or an out-of-range index into null.
 * The parsers return no list only when the picked entry is not an array, so callers can tell a
 * missing list from an empty one. ReadLibraryEffects follows LightInfo[0][mode] to a Guid and
 * passes it to ReadLightEffectFile.
 */
#include "profile/light_library.h"

#include "profile/json_file.h"

namespace zodez {
namespace {

// Element index of an array, or null (also when index is out of range).
const Json::Value& KindEntry(const Json::Value& document, const char* key, std::size_t index) {
  // A single shared null is returned by reference, so the result stays valid after the call
  // returns.
  static const Json::Value kNull;
  const Json::Value& list = JsonMember(document, key);
  if (index >= JsonArraySize(list)) return kNull;
  return JsonElement(list, static_cast<Json::ArrayIndex>(index));
}

std::wstring LightNameOf(const Json::Value& element) {
  return WidenText(JsonString(JsonMember(element, "LightName")));
}

}  // namespace

DefaultLightNames ParseDefaultLightNames(const Json::Value& document, std::size_t pageKind) {
  DefaultLightNames names;
  const Json::Value& modes = KindEntry(document, "DefaultLightName", pageKind);
  if (modes.isArray()) {
    names.modes.emplace();
    for (Json::ArrayIndex i = 0; i < modes.size(); ++i) {
      const Json::Value& mode = modes[i];
      // Each array element gives one entry, so positions in the list match mode indices.
      names.modes->push_back({LightNameOf(mode), JsonBool(JsonMember(mode, "visible"))});
    }
  }
  const Json::Value& areas = KindEntry(document, "AreaLightName", pageKind);
  if (areas.isArray()) {
    names.areas.emplace();
    for (Json::ArrayIndex i = 0; i < areas.size(); ++i) names.areas->push_back(LightNameOf(areas[i]));
  }
  return names;
}

DefaultLightNames ReadDefaultLightNames(const std::filesystem::path& defaultDataFolder,
                                        std::size_t pageKind) {
  return ParseDefaultLightNames(ReadJsonDocument(defaultDataFolder / kDefaultLightFileName), pageKind);
}

std::optional<std::vector<LightLibraryEntry>> ParseLightLibraryEntries(const Json::Value& library,
                                                                       std::size_t index) {
  const Json::Value& list = KindEntry(library, "LightInfo", index);
  if (!list.isArray()) return std::nullopt;
  std::vector<LightLibraryEntry> entries;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    // Entries keep the array's order, so index j here is element j of LightInfo[index].
    entries.push_back({LightNameOf(list[i]), JsonString(JsonMember(list[i], "Guid"))});
  }
  return entries;
}

Json::Value ReadLightLibrary(const std::filesystem::path& profileFolder) {
  return ReadJsonDocument(profileFolder / kLightLibraryFileName);
}

std::vector<LightEffect> ReadLibraryEffects(const Json::Value& library, std::size_t mode,
                                            const std::filesystem::path& profileFolder,
                                            const std::filesystem::path& defaultDataFolder) {
  // The list always comes from kind 0 of LightInfo. mode indexes into it, and a mode past its end
  // gives no steps.
  const Json::Value& effects = KindEntry(library, "LightInfo", 0);
  if (mode >= JsonArraySize(effects)) return {};
  const Json::Value& entry = JsonElement(effects, static_cast<Json::ArrayIndex>(mode));
  return ReadLightEffectFile(JsonString(JsonMember(entry, "Guid")), profileFolder, defaultDataFolder);
}

}  // namespace zodez
