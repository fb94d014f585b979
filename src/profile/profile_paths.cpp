/*
 * Helpers for the files of a profile folder: they check identifiers before those become file
 * names, build "<id>.Json" paths, move unreadable files aside and record each move in a
 * process-wide list that is guarded by a mutex and emptied by TakeKeptDamagedFiles, look a
 * profile's identity up in the folder's list document, and stamp a name and identifier onto a
 * profile document before it is written.
 */
#include "profile/profile_paths.h"

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "profile/json_file.h"

namespace zodez {
namespace {

// Guards g_kept_files, so one thread can record a move in KeepDamagedFileAside while another
// drains the list in TakeKeptDamagedFiles.
std::mutex g_kept_mutex;
std::vector<KeptDamagedFile> g_kept_files;

void NoteKept(const std::filesystem::path& original, const std::filesystem::path& kept) {
  std::lock_guard lock(g_kept_mutex);
  g_kept_files.push_back({original, kept});
}

}  // namespace

bool IsUsableProfileId(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

std::filesystem::path ProfileFilePath(const std::filesystem::path& folder, std::string_view id) {
  return folder / (std::string(id) + std::string(kProfileExtension));
}

bool KeepDamagedFileAside(const std::filesystem::path& path) {
  const std::string base = path.string() + std::string(kDamagedSuffix);
  // Candidate n = 1 is path + ".damaged" and n = 3 is path + ".damaged-3". A target that exists,
  // or whose existence cannot be checked, is skipped, so an earlier kept file is never
  // overwritten. After 999 candidates the file stays where it is and the call returns false.
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::exists(target, ec) || ec) continue;
    std::filesystem::rename(path, target, ec);
    // A failed rename returns false at once without trying the next name; only a successful move
    // is noted.
    if (ec) return false;
    NoteKept(path, target);
    return true;
  }
  return false;
}

std::vector<KeptDamagedFile> TakeKeptDamagedFiles() {
  std::lock_guard lock(g_kept_mutex);
  // Swapping in an empty vector hands over the notes and clears them under one lock, so each note
  // is returned exactly once.
  return std::exchange(g_kept_files, {});
}

// The sweep's result is dropped, so a failed sweep does not stop the caller's write.
void SweepProfileFolder(const std::filesystem::path& folder) { (void)SweepStaleTempFiles(folder); }

bool IsProfileDocument(const Json::Value& value) {
  if (!value.isObject()) return false;
  const Json::Value& sections = JsonMember(value, kDeviceSectionsKey);
  // A document with no "Device" still counts as a profile; only a "Device" of another type rejects
  // it.
  return sections.isNull() || sections.isArray();
}

std::optional<ProfileIdentity> LookUpProfileIdentity(const std::filesystem::path& profileFile) {
  // The identifier is the file name without its last extension: "abc.Json" gives "abc".
  const std::string id = profileFile.stem().string();
  const Json::Value list =
      ReadJsonDocument(profileFile.parent_path() / std::string(kProfileListFileName));
  const Json::Value& entries = JsonMember(list, "profilelist");
  for (Json::ArrayIndex i = 0; i < JsonArraySize(entries); ++i) {
    const Json::Value& entry = JsonElement(entries, i);
    // The first entry whose identifier matches wins; later duplicates are never looked at.
    if (JsonString(JsonMember(entry, kProfileIdKey)) != id) continue;
    return ProfileIdentity{JsonString(JsonMember(entry, kProfileNameKey)), id};
  }
  return std::nullopt;
}

Json::Value NamedProfileDocument(Json::Value document, std::string_view name, std::string_view id) {
  // Anything that is not a profile is replaced whole rather than merged, so its other keys are
  // lost.
  if (!IsProfileDocument(document)) {
    document = Json::Value(Json::objectValue);
    document[kDeviceSectionsKey] = Json::Value(Json::arrayValue);
  }
  // Any name and identifier the document already holds are overwritten.
  document[kProfileNameKey] = std::string(name);
  document[kProfileIdKey] = std::string(id);
  return document;
}

bool CreateProfileFromDefault(const std::filesystem::path& defaultDocument,
                              const std::filesystem::path& folder, std::string_view id,
                              std::string_view name) {
  // The identifier is checked before anything is read or written, so an unusable identifier never
  // creates a file.
  if (!IsUsableProfileId(id)) return false;
  const Json::Value document = NamedProfileDocument(ReadJsonDocument(defaultDocument), name, id);
  return wirtejsonFile(ProfileFilePath(folder, id), document) == kJsonWritten;
}

}  // namespace zodez
