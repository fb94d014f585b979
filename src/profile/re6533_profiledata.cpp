/*
 * Converts a headset profile section to and from HeadsetSystemSettings, equaliser curves and
 * custom curve names. Eight system values sit under "SystemSetStages", preset curves under
 * "EQHzValueInfo" indexed by type, custom curves under "CustomEQHzValueInfo" indexed by slot, and
 * custom names under "CustomEQNameInfo". Saves write into MutableSection(), and reads keep their
 * result in system_ or curve_. SaveCurve and ReadCurve share one band layout: each band is an
 * object whose "value" holds the number.
 */
#include "profile/re6533_profiledata.h"

#include "profile/json_file.h"

namespace zodez {

namespace {

// One table row pairs a key of "SystemSetStages" with the member it maps, so save and read walk
// the same eight pairs and cannot drift apart.
struct SettingKey {
  const char* name;
  int32_t HeadsetSystemSettings::*field;
};

// These strings are the document keys exactly as written; changing the spelling of one stops
// reading values that were saved under the old key.
constexpr SettingKey kSettingKeys[] = {
    {"MagicEnable", &HeadsetSystemSettings::magicEnable},
    {"MagicType", &HeadsetSystemSettings::magicType},
    {"EqType", &HeadsetSystemSettings::eqType},
    {"CustomEqSeletIndex", &HeadsetSystemSettings::customEqSelectIndex},
    {"MicInSelect", &HeadsetSystemSettings::micInSelect},
    {"MicInValue", &HeadsetSystemSettings::micInValue},
    {"MicMoniterSelect", &HeadsetSystemSettings::micMonitorSelect},
    {"MicMoniterValue", &HeadsetSystemSettings::micMonitorValue},
};

int32_t Int32Of(const Json::Value& v) {
  const std::int64_t n = JsonInt(v);
  // A value beyond 32 bits, such as 5000000000, becomes 0 rather than wrapping.
  return n >= INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

}  // namespace

void CRe6533Profiledata::SaveHeadsetSystemSettings(const HeadsetSystemSettings& settings) {
  system_ = settings;
  Json::Value& stages = JsonObjectMember(MutableSection(), "SystemSetStages");
  // Each listed key is overwritten, and any other keys in "SystemSetStages" stay as they are.
  for (const SettingKey& key : kSettingKeys) JsonObjectMember(stages, key.name) = settings.*key.field;
}

HeadsetSystemSettings CRe6533Profiledata::ReadHeadsetSystemSettings() {
  // The cache is reset first, so a missing or non-object "SystemSetStages" yields all zeros.
  system_ = {};
  const Json::Value& stages = JsonMember(Section(), "SystemSetStages");
  if (stages.isObject()) {
    for (const SettingKey& key : kSettingKeys) system_.*key.field = Int32Of(JsonMember(stages, key.name));
  }
  return system_;
}

int CRe6533Profiledata::PresetElementOf(int type) {
  // The user type has no preset element, so saving it does nothing and reading it gives an empty
  // curve. Types 1 to 12 map to themselves, and any other type, such as 0 or 13, falls back to
  // element 1.
  if (type == kUserEqType) return -1;
  return type >= 1 && type <= 12 ? type : 1;
}

void CRe6533Profiledata::SaveCurve(const char* key, int element, const EqCurve& values) {
  Json::Value& curve = JsonArrayElement(JsonObjectMember(MutableSection(), key), static_cast<Json::ArrayIndex>(element));
  // At most kEqBands bands are written. A shorter curve leaves the later bands as they were
  // stored, and a longer one has its extra values ignored.
  for (int band = 0; band < kEqBands && band < static_cast<int>(values.size()); ++band) {
    JsonObjectMember(JsonArrayElement(curve, static_cast<Json::ArrayIndex>(band)), "value") =
        values[static_cast<std::size_t>(band)];
  }
}

EqCurve CRe6533Profiledata::ReadCurve(const char* key, int element) {
  // The mutable section is taken because a bad band is rewritten as 0, so reading a curve can
  // change the document.
  Json::Value& curve = JsonArrayElement(JsonObjectMember(MutableSection(), key), static_cast<Json::ArrayIndex>(element));
  EqCurve values(kEqBands, 0);
  for (int band = 0; band < kEqBands; ++band) {
    Json::Value& value = JsonObjectMember(JsonArrayElement(curve, static_cast<Json::ArrayIndex>(band)), "value");
    // INT64_MIN as the fallback sends a missing or non-numeric value outside the 32-bit range,
    // into the repair path, which leaves that band at 0 in the result too.
    const std::int64_t n = JsonInt(value, INT64_MIN);
    if (n < INT32_MIN || n > INT32_MAX) {
      value = 0;  // missing or not a number: stored as the flat band
      continue;
    }
    values[static_cast<std::size_t>(band)] = static_cast<int32_t>(n);
  }
  // Only a read updates curve_; SaveCurve leaves it untouched.
  curve_ = values;
  return values;
}

void CRe6533Profiledata::SaveEqCurve(int type, const EqCurve& values) {
  const int element = PresetElementOf(type);
  if (element >= 0) SaveCurve("EQHzValueInfo", element, values);
}

EqCurve CRe6533Profiledata::ReadEqCurve(int type) {
  const int element = PresetElementOf(type);
  return element >= 0 ? ReadCurve("EQHzValueInfo", element) : EqCurve{};
}

void CRe6533Profiledata::SaveCustomEqNames(const std::vector<std::wstring>& names) {
  Json::Value list(Json::arrayValue);
  for (const std::wstring& name : names) {
    Json::Value entry(Json::objectValue);
    entry["Name"] = NarrowText(name);
    list.append(entry);
  }
  // The whole array is replaced, so saving a shorter list drops the names past its end.
  MutableSection()["CustomEQNameInfo"] = list;
}

std::vector<std::wstring> CRe6533Profiledata::ReadCustomEqNames() {
  const Json::Value& list = JsonMember(Section(), "CustomEQNameInfo");
  std::vector<std::wstring> names;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    // Order and count follow the stored array, and positions are not matched against custom slots.
    names.push_back(WidenText(JsonString(JsonMember(JsonElement(list, i), "Name"))));
  }
  return names;
}

void CRe6533Profiledata::SaveCustomEqCurve(int slot, const EqCurve& values) {
  // Slots outside 0 to kCustomEqSlots - 1 are ignored when saving and give an empty curve when
  // reading.
  if (slot >= 0 && slot < kCustomEqSlots) SaveCurve("CustomEQHzValueInfo", slot, values);
}

EqCurve CRe6533Profiledata::ReadCustomEqCurve(int slot) {
  if (slot < 0 || slot >= kCustomEqSlots) return {};
  return ReadCurve("CustomEQHzValueInfo", slot);
}

}  // namespace zodez
