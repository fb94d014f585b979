#pragma once
// Diagnostic traces. Off unless the environment variable ZODEZ_LOG is "1";
// then every trace goes to standard error as "[category] text". Cheap when
// off: callers that format their text should ask LogEnabled() first.

#include <string_view>

namespace zodez {

bool LogEnabled();

// Overrides the environment's choice (command-line switches, tests).
void SetLogEnabled(bool enabled);

// Writes one line; each line is written whole even when threads trace at once.
void LogTrace(std::string_view category, std::string_view text);

}  // namespace zodez
