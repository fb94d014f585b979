#include "profile/basic_profiledata.h"

#include <system_error>

#include "profile/json_file.h"
#include "profile/profile_paths.h"

namespace zodez {

namespace fs = std::filesystem;

namespace {

// A colour channel of "LightInfo"; see ReadLightSettings.
uint8_t ColourChannel(const Json::Value& info, const char* key) {
  return LowByte(JsonInt(JsonMember(info, key), 255));
}

uint8_t FlagMember(const Json::Value& object, const char* key) {
  return JsonBool(JsonMember(object, key)) ? 1 : 0;
}

}  // namespace

void CBasicProfiledata::SetProfilePath(const fs::path& path) {
  if (!path.empty()) profile_path_ = path;
}

void CBasicProfiledata::SetDefaultDocumentPath(const fs::path& path) {
  if (!path.empty()) default_path_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  if (index >= 0 && index <= kMaxDeviceIndex) device_index_ = index;
}

Json::Value& CBasicProfiledata::MutableSection() {
  if (!section_.isObject()) section_ = Json::Value(Json::objectValue);
  return section_;
}

bool CBasicProfiledata::IsDefaultDocument(const fs::path& path) const {
  if (default_path_.empty() || path.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(path, default_path_, ec)) return true;
  return fs::weakly_canonical(path, ec) == fs::weakly_canonical(default_path_, ec);
}

std::optional<Json::Value> CBasicProfiledata::OpenForUpdate(const fs::path& path) const {
  std::error_code ec;
  if (!fs::exists(path, ec)) return Json::Value(Json::objectValue);
  Json::Value document = ReadJsonDocument(path);
  if (IsProfileDocument(document)) return document;

  // Damaged: keep the user's bytes and start a new document that still
  // carries the profile's name and identifier.
  const std::optional<ProfileIdentity> identity = LookUpProfileIdentity(path);
  if (!KeepDamagedFileAside(path)) return std::nullopt;
  Json::Value repaired(Json::objectValue);
  if (identity) repaired = NamedProfileDocument(repaired, identity->name, identity->id);
  return repaired;
}

Json::Value CBasicProfiledata::LoadDeviceSection(const fs::path& path) {
  const auto index = static_cast<Json::ArrayIndex>(device_index_);
  const bool isDefault = IsDefaultDocument(path);
  std::optional<Json::Value> document =
      isDefault ? std::optional<Json::Value>(ReadJsonDocument(path)) : OpenForUpdate(path);

  section_ = document ? JsonElement(JsonMember(*document, kDeviceSectionsKey), index) : Json::Value();
  if (section_.isNull()) {
    section_ = JsonElement(JsonMember(ReadJsonDocument(default_path_), kDeviceSectionsKey), index);
    if (document && !isDefault) {
      JsonArrayElement(JsonObjectMember(*document, kDeviceSectionsKey), index) = section_;
      (void)WriteDocument(*document, path);  // a failed repair is retried by the next Save
    }
  }
  return section_;
}

bool CBasicProfiledata::Save() { return SaveSection(section_, profile_path_); }

bool CBasicProfiledata::SaveSection(const Json::Value& value, const fs::path& path) {
  if (path.empty() || IsDefaultDocument(path)) return false;
  std::optional<Json::Value> document = OpenForUpdate(path);
  if (!document) return false;
  JsonArrayElement(JsonObjectMember(*document, kDeviceSectionsKey),
                   static_cast<Json::ArrayIndex>(device_index_)) = value;
  return WriteDocument(*document, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& value, const fs::path& path) {
  if (path.empty() || IsDefaultDocument(path)) return false;
  SweepProfileFolder(path.parent_path());
  return wirtejsonFile(path, value) == kJsonWritten;
}

LightSettings CBasicProfiledata::ReadLightSettings() {
  const Json::Value& info = JsonMember(section_, "LightInfo");
  if (!info.isObject()) {
    light_ = LightSettings{};
    return light_;
  }
  LightSettings s{};
  s.mode = JsonByteMember(info, "SelectItem");
  s.brightness = JsonByteMember(info, "Light");
  s.speed = JsonByteMember(info, "Speed");
  s.effect = JsonByteMember(info, "Fx");
  s.multiColor = FlagMember(info, "MultiColor");
  s.red = ColourChannel(info, "Red");
  s.green = ColourChannel(info, "Green");
  s.blue = ColourChannel(info, "Blue");
  light_ = s;
  return light_;
}

void CBasicProfiledata::SaveLightSettings(const LightSettings& s) {
  light_ = s;
  Json::Value info(Json::objectValue);
  info["SelectItem"] = s.mode;
  info["Light"] = s.brightness;
  info["Speed"] = s.speed;
  info["MultiColor"] = s.multiColor;
  info["Red"] = s.red;
  info["Green"] = s.green;
  info["Blue"] = s.blue;
  info["Fx"] = s.effect;
  MutableSection()["LightInfo"] = info;
}

std::vector<LightListEntry> CBasicProfiledata::ReadLightList() {
  const Json::Value& list = JsonMember(section_, "LightList");
  std::vector<LightListEntry> result(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
    const Json::Value& element = JsonElement(list, i);
    if (!element.isObject()) continue;  // a null (or foreign) element is not present
    LightListEntry& e = result[i];
    e.mode = JsonByteMember(element, "LEDREGMode");
    e.brightness = JsonByteMember(element, "LEDBrightness");
    e.speed = JsonByteMember(element, "LEDSpeed");
    e.direction = FlagMember(element, "LEDDirection");
    e.multiColor = FlagMember(element, "LEDMultiColor");
    e.red = JsonByteMember(element, "red");
    e.green = JsonByteMember(element, "green");
    e.blue = JsonByteMember(element, "blue");
    e.present = 1;
  }
  light_list_ = result;
  return result;
}

Json::Value CBasicProfiledata::LoadLightLibrary(const fs::path& path) {
  light_library_ = ReadJsonDocument(path);
  return light_library_;
}

std::vector<LightEffect> CBasicProfiledata::ReadLightEffects() {
  const Json::Value& modes =
      JsonElement(JsonMember(light_library_, "LightInfo"), static_cast<Json::ArrayIndex>(device_index_));
  const std::string guid = JsonString(JsonMember(JsonElement(modes, light_.mode), "Guid"));
  light_effects_ = guid.empty() ? std::vector<LightEffect>{}
                                : ReadLightEffectFile(guid, light_library_path_.parent_path(),
                                                      default_path_.parent_path());
  return light_effects_;
}

std::vector<KeyListEntry> CBasicProfiledata::ReadKeyList() {
  const Json::Value& list = JsonMember(section_, "KeyList");
  std::vector<KeyListEntry> result;
  result.reserve(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    const Json::Value& element = JsonElement(list, i);
    KeyListEntry entry;
    entry.keyIndex = static_cast<uint16_t>(i);
    entry.keyIndexAgain = static_cast<uint16_t>(i);
    entry.current = KeyAssignment::FromInteger(
        static_cast<uint32_t>(JsonInt(JsonMember(element, "Assignment"))));
    entry.defaultCode = KeyAssignment::FromInteger(
        static_cast<uint32_t>(JsonInt(JsonMember(element, "DefaultAssignment"))));
    result.push_back(entry);
  }
  keys_ = result;
  return result;
}

void CBasicProfiledata::SaveKeyList(const std::vector<KeyListEntry>& keys) {
  keys_ = keys;
  Json::Value& list = JsonObjectMember(MutableSection(), "KeyList");
  for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
    JsonObjectMember(JsonArrayElement(list, i), "Assignment") = keys[i].current.ToInteger();
  }
}

}  // namespace zodez
