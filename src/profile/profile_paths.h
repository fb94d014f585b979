#pragma once
// Names of the files in a profile folder: one "<identifier>.Json" per
// profile and the list "ProfileList.ini" (a JSON document despite its name),
// the profile's identity as the list records it, and the creation of a new
// profile file from the kind's default document.
//
// The profile folder itself is AppPaths::KindFolder (user data folder +
// product name + kind folder); the default document is
// AppPaths::DefaultDocument.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace zodez {

inline constexpr std::string_view kProfileListFileName = "ProfileList.ini";
inline constexpr std::string_view kProfileExtension = ".Json";
// A profile file that could not be read is kept beside it with this suffix.
inline constexpr std::string_view kDamagedSuffix = ".damaged";

// Top-level keys of a profile document.
inline constexpr const char* kProfileNameKey = "profilename";
inline constexpr const char* kProfileIdKey = "profileUUID";
inline constexpr const char* kDeviceSectionsKey = "Device";

// True when id can name a file inside a folder: not empty, not "." or "..",
// no "/" and no NUL. Identifiers come from files a user may edit.
bool IsUsableProfileId(std::string_view id);

// folder / (id + ".Json").
std::filesystem::path ProfileFilePath(const std::filesystem::path& folder, std::string_view id);

// Moves path aside as path + ".damaged" (or ".damaged-2", ".damaged-3", ...
// when earlier ones exist). False when the file could not be moved.
// Each file kept aside is noted for TakeKeptDamagedFiles.
bool KeepDamagedFileAside(const std::filesystem::path& path);

// A damaged file moved aside: where it was and where its bytes are now.
struct KeptDamagedFile {
  std::filesystem::path original;
  std::filesystem::path kept;
};
// The files kept aside since the last call, oldest first, each reported
// once; the window shows them in a message box, zodezctl prints a warning.
// Safe from any thread.
std::vector<KeptDamagedFile> TakeKeptDamagedFiles();

// Removes the temporary files that killed writes left in a profile folder
// (older than a minute); the writers of the folder call it before writing.
void SweepProfileFolder(const std::filesystem::path& folder);

// True when value can be read and rewritten as a profile: an object whose
// "Device", when present, is an array.
bool IsProfileDocument(const Json::Value& value);

// A profile's name and identifier as "ProfileList.ini" records them.
struct ProfileIdentity {
  std::string name;  // UTF-8
  std::string id;
};

// The entry of the "ProfileList.ini" in the profile file's folder whose
// "profileUUID" is the file's base name; none when the list is missing,
// damaged or has no such entry.
std::optional<ProfileIdentity> LookUpProfileIdentity(const std::filesystem::path& profileFile);

// document with "profilename" and "profileUUID" set; a document that is not
// a profile becomes one holding only an empty "Device" array first.
Json::Value NamedProfileDocument(Json::Value document, std::string_view name, std::string_view id);

// Reads the default document, names it and writes it (atomically) as
// folder / (id + ".Json"). False when the identifier cannot name a file or
// the file could not be written. A missing or damaged default document
// gives a profile with an empty "Device" array; its sections are filled
// from the default data when the profile is loaded.
bool CreateProfileFromDefault(const std::filesystem::path& defaultDocument,
                              const std::filesystem::path& folder, std::string_view id,
                              std::string_view name);

}  // namespace zodez
