/*
 * Reads and writes the keyboard options and the per-key colour groups in the profile section,
 * keeping the last value read or saved in system_, group_ and group_index_. On save, each option
 * word is split into two 16-bit JSON members, and on read the halves are packed back with the high
 * half first. Colour groups are arrays under CustomLightMode.LightColorInfo. Reading a group also
 * creates its missing entries in the section.
 */
#include "profile/keyboard_profiledata.h"

#include <algorithm>

#include "profile/json_file.h"

namespace zodez {

namespace {

// The high word goes in bits 16-31 and the low word in bits 0-15: Pack(500, 31) gives 0x01F4001F.
uint32_t Pack(uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; }

Json::Value NewKeyLight(int position) {
  // Positions listed in kNewGroupRedKeys start red at full alpha; all other positions start at all
  // zero.
  const bool red =
      std::ranges::find(CKeyboardProfiledata::kNewGroupRedKeys, position) != CKeyboardProfiledata::kNewGroupRedKeys.end();
  Json::Value entry(Json::objectValue);
  entry["Red"] = red ? 255 : 0;
  entry["Green"] = 0;
  entry["Blue"] = 0;
  entry["Alpha"] = red ? 255 : 0;
  return entry;
}

}  // namespace

void CKeyboardProfiledata::SaveKeyboardSystemSettings(const KeyboardSystemWords& w) {
  system_ = w;
  Json::Value& stages = JsonObjectMember(MutableSection(), "SystemStages");
  // The low half of each word goes to the first member and the high half to the second, so w[0] =
  // 0x01F4001F stores Repeat 31 and RepeatDelay 500.
  JsonObjectMember(stages, "Repeat") = static_cast<uint16_t>(w[0]);
  JsonObjectMember(stages, "RepeatDelay") = static_cast<uint16_t>(w[0] >> 16);
  JsonObjectMember(stages, "Key6Flag") = static_cast<uint16_t>(w[1]);
  JsonObjectMember(stages, "PollingRate") = static_cast<uint16_t>(w[1] >> 16);
  JsonObjectMember(stages, "WFlag") = static_cast<uint16_t>(w[2]);
  JsonObjectMember(stages, "WinFlag") = static_cast<uint16_t>(w[2] >> 16);
}

KeyboardSystemWords CKeyboardProfiledata::ReadKeyboardSystemSettings() {
  // The reset comes first so that a section without an object SystemStages gives all zeros, not
  // the previous value.
  system_ = {};
  const Json::Value& s = JsonMember(Section(), "SystemStages");
  if (s.isObject()) {
    system_ = {Pack(JsonWordMember(s, "RepeatDelay"), JsonWordMember(s, "Repeat")),
               Pack(JsonWordMember(s, "PollingRate"), JsonWordMember(s, "Key6Flag")),
               Pack(JsonWordMember(s, "WinFlag"), JsonWordMember(s, "WFlag"))};
  }
  return system_;
}

KeyboardSystemWords CKeyboardProfiledata::ReadKeyboardSystemSettingsFromWindows(const RunningKeyRepeat& running) {
  ReadKeyboardSystemSettings();
  // Only word 0 is replaced; the polling rate and flag words still come from the section.
  system_[0] = Pack(running.delay, running.repeat);
  return system_;
}

bool CKeyboardProfiledata::SaveKeyLightGroup(const std::vector<KeyLightEntry>& entries, int group) {
  if (group < 0 || group >= kMaxKeyLightGroups) return false;
  // Only elements 0 .. entries.size() - 1 are overwritten; any later elements already in the group
  // stay as they were.
  group_ = entries;
  Json::Value& groups = JsonObjectMember(JsonObjectMember(MutableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& target = JsonArrayElement(groups, static_cast<Json::ArrayIndex>(group));
  for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
    Json::Value entry(Json::objectValue);
    entry["Red"] = entries[i].red;
    entry["Green"] = entries[i].green;
    entry["Blue"] = entries[i].blue;
    entry["Alpha"] = entries[i].alpha;
    JsonArrayElement(target, i) = entry;
  }
  return true;
}

std::vector<KeyLightEntry> CKeyboardProfiledata::ReadKeyLightGroup(int group, int count) {
  if (group < 0 || group >= kMaxKeyLightGroups || count < 0 || count > kMaxKeyPositions) return {};
  // Mutable access because a read can create the missing levels of this path in the section.
  Json::Value& groups = JsonObjectMember(JsonObjectMember(MutableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& target = JsonArrayElement(groups, static_cast<Json::ArrayIndex>(group));
  std::vector<KeyLightEntry> result(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Json::Value& element = JsonArrayElement(target, static_cast<Json::ArrayIndex>(i));
    if (!element.isObject()) {
      element = NewKeyLight(i);  // read as zero until the page reads the group again
      continue;
    }
    const Json::Value& e = element;
    result[static_cast<std::size_t>(i)] = {JsonByteMember(e, "Red"), JsonByteMember(e, "Green"),
                                           JsonByteMember(e, "Blue"), JsonByteMember(e, "Alpha")};
  }
  group_ = result;
  return result;
}

void CKeyboardProfiledata::SetKeyLightGroupIndex(int index) {
  group_index_ = index;
  JsonObjectMember(JsonObjectMember(MutableSection(), "CustomLightMode"), "CustomLightModeGroupIndex") = index;
}

int CKeyboardProfiledata::GetKeyLightGroupIndex() {
  const std::int64_t stored =
      JsonInt(JsonMember(JsonMember(Section(), "CustomLightMode"), "CustomLightModeGroupIndex"));
  // A stored index outside 0 .. kMaxKeyLightGroups - 1, such as 64 or -1, reads as 0.
  // SetKeyLightGroupIndex writes any index as given, so only this read limits it.
  group_index_ = stored >= 0 && stored < kMaxKeyLightGroups ? static_cast<int>(stored) : 0;
  return group_index_;
}

}  // namespace zodez
