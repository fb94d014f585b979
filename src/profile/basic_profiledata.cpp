/*
 * Keeps one device's section of a JSON profile, where sections sit in an array under
 * kDeviceSectionsKey at index device_index_. LoadDeviceSection fills section_ from the profile or,
 * failing that, from the default document's same-index section. The Read and Save methods for
 * lights and keys convert between section_ and structs in memory only. Save and SaveLater put
 * section_ into known_, the remembered path, stamp and parsed document, and then write it now or
 * queue its text with PendingSaves. known_ is reused while the file's stamp still matches, and the
 * default document is never written.
 */
#include "profile/basic_profiledata.h"

#include <system_error>

#include "profile/json_file.h"
#include "profile/pending_saves.h"
#include "profile/profile_paths.h"

namespace zodez {

namespace fs = std::filesystem;

namespace {

// A colour channel of "LightInfo"; see ReadLightSettings.
uint8_t ColourChannel(const Json::Value& info, const char* key) {
  // Unlike the light fields read through JsonByteMember, the colour channels pass 255 to JsonInt
  // as the fallback.
  return LowByte(JsonInt(JsonMember(info, key), 255));
}

uint8_t FlagMember(const Json::Value& object, const char* key) {
  return JsonBool(JsonMember(object, key)) ? 1 : 0;
}

}  // namespace

void CBasicProfiledata::SetProfilePath(const fs::path& path) {
  // An empty path is ignored and the previous one kept.
  if (!path.empty()) profile_path_ = path;
}

void CBasicProfiledata::SetDefaultDocumentPath(const fs::path& path) {
  if (!path.empty()) default_path_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  // Valid indexes run from 0 to kMaxDeviceIndex inclusive; any other leaves the index unchanged.
  if (index >= 0 && index <= kMaxDeviceIndex) device_index_ = index;
}

Json::Value& CBasicProfiledata::MutableSection() {
  // A non-object section, such as a null one, is replaced by an empty object so members can be
  // set.
  if (!section_.isObject()) section_ = Json::Value(Json::objectValue);
  return section_;
}

bool CBasicProfiledata::IsDefaultDocument(const fs::path& path) const {
  if (default_path_.empty() || path.empty()) return false;
  std::error_code ec;
  // equivalent needs both files to exist; otherwise the weakly canonical forms are compared, so a
  // path not yet created can still match.
  if (fs::equivalent(path, default_path_, ec)) return true;
  return fs::weakly_canonical(path, ec) == fs::weakly_canonical(default_path_, ec);
}

Json::Value* CBasicProfiledata::OpenForUpdate(const fs::path& path) const {
  // The stamp is taken before the read: a write in between makes it stale,
  // so the next update reads again.
  std::optional<FileStamp> stamp = StampOfFile(path);
  if (KnownIsCurrent(path, stamp)) return &known_->document;
  // Flushing this path's queued save first lets the new stamp be checked against what was written.
  if (PendingSaves::Instance().AnyWaiting()) {
    // The file may be about to become the remembered document.
    FlushPendingSave(path);
    stamp = StampOfFile(path);
    if (KnownIsCurrent(path, stamp)) return &known_->document;
  }
  known_.reset();
  if (!stamp) {
    std::error_code ec;
    // A missing file starts as an empty object without a stamp, so it is remembered only until the
    // next update or until WriteKnownDocument stamps it.
    if (!fs::exists(path, ec)) {
      known_ = KnownDocument{path, std::nullopt, Json::Value(Json::objectValue)};
      return &known_->document;
    }
  }
  Json::Value document = ReadJsonDocument(path);
  if (!IsProfileDocument(document)) {
    // Damaged: keep the user's bytes and start a new document that still
    // carries the profile's name and identifier.
    const std::optional<ProfileIdentity> identity = LookUpProfileIdentity(path);
    if (!KeepDamagedFileAside(path)) return nullptr;
    document = Json::Value(Json::objectValue);
    if (identity) document = NamedProfileDocument(document, identity->name, identity->id);
  }
  known_ = KnownDocument{path, stamp, std::move(document)};
  return &known_->document;
}

bool CBasicProfiledata::KnownIsCurrent(const fs::path& path, const std::optional<FileStamp>& stamp) const {
  if (!known_ || known_->path != path || !stamp) return false;
  // A stamp that PendingSaves records as its own write also counts, so a queued save of this
  // document does not force a re-read.
  return known_->stamp == stamp || PendingSaves::Instance().WroteStamp(path, *stamp);
}

bool CBasicProfiledata::WriteKnownDocument(const fs::path& path) {
  // On failure known_ is forgotten, because the in-place edits are not on disk.
  if (!known_ || !WriteDocument(known_->document, path)) {
    known_.reset();
    return false;
  }
  known_->stamp = StampOfFile(path);
  // Without a stamp the document cannot be matched later, so it is forgotten.
  if (!known_->stamp) known_.reset();
  return true;
}

Json::Value CBasicProfiledata::LoadDeviceSection(const fs::path& path) {
  const auto index = static_cast<Json::ArrayIndex>(device_index_);
  // The default document is read fresh each time and is never repaired or remembered.
  if (IsDefaultDocument(path)) {
    section_ = JsonElement(JsonMember(ReadJsonDocument(path), kDeviceSectionsKey), index);
    if (section_.isNull()) section_ = DefaultSection(index);
    return section_;
  }
  Json::Value* document = OpenForUpdate(path);
  // When OpenForUpdate fails, the section falls back to the default without any repair.
  section_ = document ? JsonElement(JsonMember(*document, kDeviceSectionsKey), index) : Json::Value();
  if (section_.isNull()) {
    section_ = DefaultSection(index);
    if (document) {
      // The default section is copied into the profile so later loads find it there.
      JsonArrayElement(JsonObjectMember(*document, kDeviceSectionsKey), index) = section_;
      (void)WriteKnownDocument(path);  // a failed repair is retried by the next Save
    }
  }
  return section_;
}

Json::Value CBasicProfiledata::DefaultSection(Json::ArrayIndex index) const {
  // Reads the default document from disk on every call.
  return JsonElement(JsonMember(ReadJsonDocument(default_path_), kDeviceSectionsKey), index);
}

bool CBasicProfiledata::Save() { return SaveSection(section_, profile_path_); }

bool CBasicProfiledata::SaveLater() {
  const fs::path& path = profile_path_;
  // When the section cannot be placed, nothing is queued.
  if (!PutSectionInKnownDocument(section_, path)) return false;
  // known_ keeps its old stamp; KnownIsCurrent later accepts the queued write's stamp through
  // WroteStamp.
  std::string text = RenderJson(known_->document);
  text += '\n';
  PendingSaves::Instance().Put(path, std::move(text));
  return true;
}

bool CBasicProfiledata::SaveSection(const Json::Value& value, const fs::path& path) {
  return PutSectionInKnownDocument(value, path) && WriteKnownDocument(path);
}

bool CBasicProfiledata::PutSectionInKnownDocument(const Json::Value& value, const fs::path& path) {
  // Refuses an empty path and the default document.
  if (path.empty() || IsDefaultDocument(path)) return false;
  Json::Value* document = OpenForUpdate(path);
  if (!document) return false;
  // Changed in place: the remembered document is what the file will hold,
  // or is forgotten when the write fails.
  JsonArrayElement(JsonObjectMember(*document, kDeviceSectionsKey),
                   static_cast<Json::ArrayIndex>(device_index_)) = value;
  return true;
}

bool CBasicProfiledata::WriteDocument(const Json::Value& value, const fs::path& path) {
  if (path.empty() || IsDefaultDocument(path)) return false;
  SweepProfileFolder(path.parent_path());
  return wirtejsonFile(path, value) == kJsonWritten;
}

LightSettings CBasicProfiledata::ReadLightSettings() {
  const Json::Value& info = JsonMember(section_, "LightInfo");
  // Without a LightInfo object, value-initialised settings are returned and also stored in light_.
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
  // Built from scratch, so any other LightInfo members are dropped.
  Json::Value info(Json::objectValue);
  info["SelectItem"] = s.mode;
  info["Light"] = s.brightness;
  info["Speed"] = s.speed;
  info["MultiColor"] = s.multiColor;
  info["Red"] = s.red;
  info["Green"] = s.green;
  info["Blue"] = s.blue;
  info["Fx"] = s.effect;
  // Only section_ changes; the file follows on Save or SaveLater.
  MutableSection()["LightInfo"] = info;
}

std::vector<LightListEntry> CBasicProfiledata::ReadLightList() {
  const Json::Value& list = JsonMember(section_, "LightList");
  // Sized to the array, so non-object elements keep their position but are not marked present.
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
  // An empty Guid, such as from a missing entry, reads no effect file.
  light_effects_ = guid.empty() ? std::vector<LightEffect>{}
                                : ReadLightEffectFile(guid, light_library_path_.parent_path(),
                                                      default_path_.parent_path());
  return light_effects_;
}

std::vector<KeyListEntry> CBasicProfiledata::ReadKeyList() {
  const Json::Value& list = JsonMember(section_, "KeyList");
  std::vector<KeyListEntry> result;
  result.reserve(JsonArraySize(list));
  // Every element gives an entry, object or not, with its array position as key index.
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
  // Only the Assignment member of the first keys.size() elements is set; other members,
  // DefaultAssignment included, and any later elements stay.
  Json::Value& list = JsonObjectMember(MutableSection(), "KeyList");
  for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
    JsonObjectMember(JsonArrayElement(list, i), "Assignment") = keys[i].current.ToInteger();
  }
}

}  // namespace zodez
