#pragma once
// Replacing a whole file so readers see either the old or the new content,
// even when the process dies or the machine loses power half-way.

#include <filesystem>
#include <functional>
#include <string_view>

namespace zodez {

// Steps of an atomic file write, in order; a fault hook may fail any of them.
enum class WriteStep { CreateTemp, Write, SyncFile, Rename, SyncFolder };
// Returns true to make the given step fail (tests use it to interrupt a save).
using WriteFaultHook = std::function<bool(WriteStep)>;

// Installs a process-wide fault hook for tests; pass {} to remove it.
void SetWriteFaultHookForTesting(WriteFaultHook hook);

// Writes bytes to path atomically: a temporary file in the same folder is
// written, flushed to disk and renamed over path, then the folder is synced.
// On failure the previous file is untouched and the temporary file removed.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zodez
