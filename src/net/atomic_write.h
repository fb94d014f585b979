// Replacing a whole file so readers see either the old or the new content.
#pragma once

#include <filesystem>
#include <string_view>

namespace zodez {

// Writes BYTES to a temporary file beside FILE, flushes it to disk and renames
// it over FILE. False (FILE unchanged) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace zodez
