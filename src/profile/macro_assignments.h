#pragma once
// Keys bound to a macro name it by its position in the macro list (code
// classes 0x70 and 0x71, p1 = position). When a macro is removed the macros
// after it move up one place, so the stored assignments are rewritten to
// keep every key on the macro it had: keys of the removed macro get their
// default code back, keys of later macros have their position lowered by one.

#include <cstddef>
#include <filesystem>

#include <json/value.h>

#include "protocol/key_assignment.h"

namespace zodez {

// The assignment a key should hold once the macro at removedPosition is gone.
KeyAssignment RemapMacroAssignment(KeyAssignment current, KeyAssignment defaultCode,
                                   std::size_t removedPosition);

// Rewrites the "Assignment" members of every "KeyList" element of every
// device section of a profile document. Elements whose "Assignment" is not
// an integer are left alone. True when anything changed.
bool RemapProfileMacroAssignments(Json::Value& profile, std::size_t removedPosition);

struct MacroRemapSummary {
  std::size_t profilesRewritten = 0;
  std::size_t profilesFailed = 0;  // changed but could not be written
};

// Applies RemapProfileMacroAssignments to every profile file ("*.Json") in
// folder. Files that do not parse are left untouched; each changed file is
// written atomically.
MacroRemapSummary RemapMacroAssignments(const std::filesystem::path& folder,
                                        std::size_t removedPosition);

}  // namespace zodez
