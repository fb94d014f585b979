/*
 * Rewrites stored macro key assignments after a macro is removed. RemapMacroAssignment decides one
 * key and RemapKeyList applies it across a KeyList. RemapProfileMacroAssignments walks each Device
 * section of one document. RemapMacroAssignments runs that over each profile file in a folder,
 * writes back only the documents that changed, and counts writes and failures.
 */
#include "profile/macro_assignments.h"

#include <system_error>

#include "profile/json_file.h"
#include "profile/profile_paths.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPosition = 0xFF;  // p1 is one byte

bool IsMacroClass(uint8_t functionClass) {
  return functionClass == key_class::kMacro || functionClass == key_class::kMacroCounted;
}

bool RemapKeyList(Json::Value& keyList, std::size_t removedPosition) {
  bool changed = false;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(keyList); ++i) {
    Json::Value& entry = keyList[i];
    const Json::Value& stored = JsonMember(entry, "Assignment");
    if (!stored.isIntegral()) continue;
    const auto current = KeyAssignment::FromInteger(static_cast<uint32_t>(JsonInt(stored)));
    const auto defaultCode =
        KeyAssignment::FromInteger(static_cast<uint32_t>(JsonInt(JsonMember(entry, "DefaultAssignment"))));
    const KeyAssignment remapped = RemapMacroAssignment(current, defaultCode, removedPosition);
    // An entry is written only when its code differs, so changed is true only for real rewrites.
    if (remapped == current) continue;
    entry["Assignment"] = remapped.ToInteger();
    changed = true;
  }
  return changed;
}

bool IsProfileFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) && entry.path().extension() == kProfileExtension;
}

}  // namespace

KeyAssignment RemapMacroAssignment(KeyAssignment current, KeyAssignment defaultCode,
                                   std::size_t removedPosition) {
  // Positions above 255 cannot match a one-byte p1, so for them, as for non-macro codes, the
  // current code is returned unchanged.
  if (!IsMacroClass(current.functionClass) || removedPosition > kMaxPosition) return current;
  if (current.p1 == removedPosition) return defaultCode;
  // Example: removing position 2 turns p1 3 into 2 and leaves p1 1 alone; a key on 2 gets
  // defaultCode.
  if (current.p1 > removedPosition) --current.p1;
  return current;
}

bool RemapProfileMacroAssignments(Json::Value& profile, std::size_t removedPosition) {
  if (!JsonMember(profile, "Device").isArray()) return false;
  Json::Value& devices = profile["Device"];
  bool changed = false;
  for (Json::ArrayIndex d = 0; d < devices.size(); ++d) {
    if (!JsonMember(devices[d], "KeyList").isArray()) continue;
    // The call comes before the OR, so every device is still processed after one has changed.
    changed = RemapKeyList(devices[d]["KeyList"], removedPosition) || changed;
  }
  return changed;
}

MacroRemapSummary RemapMacroAssignments(const fs::path& folder, std::size_t removedPosition) {
  MacroRemapSummary summary;
  std::error_code error;
  // A failing iterator ends the loop through error instead of throwing; files already handled keep
  // their rewrite.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    if (!IsProfileFile(entry)) continue;
    Json::Value profile = ReadJsonDocument(entry.path());
    if (!RemapProfileMacroAssignments(profile, removedPosition)) continue;
    if (wirtejsonFile(entry.path(), profile) == kJsonWritten) {
      ++summary.profilesRewritten;
    } else {
      ++summary.profilesFailed;
    }
  }
  return summary;
}

}  // namespace zodez
