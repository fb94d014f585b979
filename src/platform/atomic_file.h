#pragma once
// Replacing a whole file so readers see either the old or the new content,
// even when the process dies or the machine loses power half-way.

#include <chrono>
#include <cstddef>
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

// The temporary file of a write to path is path + ".tmp-" + six letters or
// digits. A write killed between creating and renaming it leaves that file.
inline constexpr std::string_view kAtomicTempInfix = ".tmp-";
inline constexpr std::size_t kAtomicTempRandomChars = 6;
// True when fileName (no folder) has the form of such a temporary file.
bool IsAtomicTempName(std::string_view fileName);

// Removes the temporary files of killed writes from folder: regular files
// with our temporary name whose last change is at least minAge old (a younger
// one may belong to a write still running in another process). Returns how
// many were removed. Folder errors are ignored; the next sweep tries again.
std::size_t SweepStaleTempFiles(const std::filesystem::path& folder,
                                std::chrono::seconds minAge = std::chrono::seconds(60));

}  // namespace zodez
