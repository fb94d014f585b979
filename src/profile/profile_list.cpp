/*
 * Keeps a folder's profile files and the list file that gives their order, names and selected
 * entry. Each public operation starts with Load. Load reads the list, drops unusable entries,
 * names unnamed ones and clamps the selection, or rebuilds the list from the profile files in the
 * folder, and writes back any repair. The operation then edits the resulting Listing and writes it
 * with WriteList. Hold copies accepted content into entries_ and selected_. A new profile's file
 * is written before the list names it, and the list stops naming a profile before its file is
 * removed. Name comparisons fold only ASCII letters.
 */
#include "profile/profile_list.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "profile/json_file.h"
#include "profile/pending_saves.h"
#include "profile/profile_paths.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

// A file name is at most 255 bytes on the file systems we meet; the id
// carries the ".Json" extension as well.
constexpr std::size_t kMaxIdBytes = 255 - kProfileExtension.size();

// Only 'A'..'Z' are lowered, as in the macro library's name comparison.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool NameTaken(const std::vector<ProfileEntry>& entries, std::wstring_view name) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const ProfileEntry& e) { return SameProfileName(e.DisplayName(), name); });
}

// An id must also fit as a file name together with the profile extension, and must contain no
// backslash.
bool IsFileNameId(std::string_view id) {
  return IsUsableProfileId(id) && id.size() <= kMaxIdBytes && id.find('\\') == std::string_view::npos;
}

// Each rewritten entry gets link flag 0 and an empty link name. Any other member an entry had in
// the file is lost when the list is rewritten.
Json::Value EntryDocument(const ProfileEntry& entry) {
  Json::Value element(Json::objectValue);
  element["profilename"] = entry.name;
  element["profileUUID"] = entry.id;
  element["profileislink"] = 0;
  element["profilelinkmame"] = "";
  return element;
}

void SetProfileNames(Json::Value& document, std::string_view name, std::string_view id) {
  JsonObjectMember(document, kProfileNameKey) = std::string(name);
  JsonObjectMember(document, kProfileIdKey) = std::string(id);
}

// A document counts as a mouse profile when the first "Device" element has at least one entry in
// "DPIStages"."StageDPIs".
bool HasDpiStages(const Json::Value& document) {
  const Json::Value& section = JsonElement(JsonMember(document, "Device"), 0);
  return JsonArraySize(JsonMember(JsonMember(section, "DPIStages"), "StageDPIs")) > 0;
}

// Device kinds other than keyboard and mouse accept any profile document.
bool FitsDeviceKind(const Json::Value& document, int deviceKind) {
  if (deviceKind == profile_kind::kKeyboard) return !HasDpiStages(document);
  if (deviceKind == profile_kind::kMouse) return HasDpiStages(document);
  return true;
}

// The file's name without folder and without the text from its last ".".
std::wstring ImportBaseName(const fs::path& source) {
  // "My Profile.v2.Json" gives "My Profile.v2". ".Json" gives an empty name, which
  // ImportProfileName turns into a free "ProfileN".
  const std::string file = source.filename().string();
  const std::size_t dot = file.rfind('.');
  return WidenText(dot == std::string::npos ? file : file.substr(0, dot));
}

void CreateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);  // a failure shows in the write that follows
}

void RemoveQuietly(const fs::path& path) {
  FlushPendingSave(path);  // a save still waiting would bring the file back
  std::error_code error;
  fs::remove(path, error);
}

}  // namespace

// Every enum value has its own text; "unknown" is returned only for a value outside the enum.
std::string_view ProfileResultName(ProfileResult result) {
  switch (result) {
    case ProfileResult::kDone: return "done";
    case ProfileResult::kNoSuchProfile: return "no-such-profile";
    case ProfileResult::kLimitReached: return "limit-reached";
    case ProfileResult::kLastProfile: return "last-profile";
    case ProfileResult::kEmptyName: return "empty-name";
    case ProfileResult::kNameHasSpace: return "name-has-space";
    case ProfileResult::kNameTaken: return "name-taken";
    case ProfileResult::kNotAProfile: return "not-a-profile";
    case ProfileResult::kWrongDeviceKind: return "wrong-device-kind";
    case ProfileResult::kNoDefaultDocument: return "no-default-document";
    case ProfileResult::kWriteFailed: return "write-failed";
  }
  return "unknown";
}

// Only the four name and device-kind results have a message key; every other result gets an empty
// view.
std::string_view MessageKeyOf(ProfileResult result) {
  switch (result) {
    case ProfileResult::kEmptyName: return "message_text_5_1";
    case ProfileResult::kNameHasSpace: return "message_text_5_2";
    case ProfileResult::kNameTaken: return "message_text_5";
    case ProfileResult::kWrongDeviceKind: return "message_text_9";
    default: return {};
  }
}

std::wstring ProfileEntry::DisplayName() const { return WidenText(name); }

bool SameProfileName(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// n entries can use at most n of the names, so the loop runs at most n + 1 times.
std::wstring FirstFreeProfileName(const std::vector<ProfileEntry>& entries) {
  // One of Profile1 .. Profile(n + 1) is free.
  for (std::size_t n = 1;; ++n) {
    std::wstring name = L"Profile" + std::to_wstring(n);
    if (!NameTaken(entries, name)) return name;
  }
}

// With "A" and "A copy" taken, "A" becomes "A copy copy".
std::wstring CopyProfileName(const std::vector<ProfileEntry>& entries, std::wstring_view source) {
  std::wstring name = std::wstring(source) + L" copy";
  while (NameTaken(entries, name)) name += L" copy";
  return name;
}

// Suffixes pile up rather than replacing each other: with "Base" and "Base(1)" taken, the next try
// is "Base(1)(2)".
std::wstring ImportProfileName(const std::vector<ProfileEntry>& entries, std::wstring_view base) {
  if (base.empty()) return FirstFreeProfileName(entries);
  std::wstring name(base);
  for (std::size_t n = 1; NameTaken(entries, name); ++n) {
    name += L"(" + std::to_wstring(n) + L")";
  }
  return name;
}

// The entry at index is skipped, so changing only the case of its own name passes. Only the plain
// space character is rejected.
ProfileResult CheckProfileName(const std::vector<ProfileEntry>& entries, std::size_t index,
                               std::wstring_view name) {
  if (index >= entries.size()) return ProfileResult::kNoSuchProfile;
  if (name.empty()) return ProfileResult::kEmptyName;
  if (name.find(L' ') != std::wstring_view::npos) return ProfileResult::kNameHasSpace;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i != index && SameProfileName(entries[i].DisplayName(), name)) {
      return ProfileResult::kNameTaken;
    }
  }
  return ProfileResult::kDone;
}

// An entry is dropped when its id is not a string, not usable as a file name, or a repeat; the
// first entry with an id wins. Unnamed entries are named only after every valid entry has been
// collected, so a generated name cannot clash with an entry that comes later.
std::optional<ProfileListContent> ParseProfileList(const Json::Value& document) {
  ProfileListContent content;
  const Json::Value& list = JsonMember(document, "profilelist");
  std::set<std::string> ids;
  std::vector<std::size_t> unnamed;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    const Json::Value& element = JsonElement(list, i);
    const Json::Value& id = JsonMember(element, "profileUUID");
    if (!id.isString() || !IsFileNameId(id.asString()) || !ids.insert(id.asString()).second) {
      ++content.droppedEntries;
      continue;
    }
    const Json::Value& name = JsonMember(element, "profilename");
    if (!name.isString()) unnamed.push_back(content.entries.size());
    content.entries.push_back({JsonString(name), id.asString()});
  }
  // nullopt makes Load rebuild the list from the folder.
  if (content.entries.empty()) return std::nullopt;
  content.namesRepaired = !unnamed.empty();
  for (std::size_t index : unnamed) {
    // Names are assigned in place one after another, so two unnamed entries cannot get the same
    // generated name.
    content.entries[index].name = NarrowText(FirstFreeProfileName(content.entries));
  }

  const Json::Value& select = JsonMember(document, "profileselect");
  const std::int64_t last = static_cast<std::int64_t>(content.entries.size()) - 1;
  const std::int64_t stored = JsonInt(select, -1);
  // With 5 entries, a stored 7 becomes 4 and a missing value (read as -1) becomes 0. Both are
  // flagged for a rewrite, as is any non-integer selection.
  content.selected = static_cast<std::size_t>(std::clamp<std::int64_t>(stored, 0, last));
  content.selectionRepaired = stored < 0 || stored > last || !select.isIntegral();
  return content;
}

ProfileList::ProfileList(fs::path folder, fs::path defaultDocument, int deviceKind)
    : folder_(std::move(folder)), default_document_(std::move(defaultDocument)), device_kind_(deviceKind) {}

fs::path ProfileList::ListPath() const { return folder_ / kProfileListFileName; }

fs::path ProfileList::ProfilePath(std::string_view id) const { return ProfileFilePath(folder_, id); }

std::optional<std::size_t> ProfileList::IndexOfId(std::string_view id) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id == id) return i;
  }
  return std::nullopt;
}

// The only place that updates the in-memory list and selection.
void ProfileList::Hold(const ProfileListContent& content) {
  entries_ = content.entries;
  selected_ = content.selected;
}

std::string ProfileList::NewProfileId() const { return MakeTimeStampId(folder_, kProfileExtension); }

Json::Value ProfileList::NewProfileDocument(std::string_view name, std::string_view id) const {
  return NamedProfileDocument(ReadJsonDocument(default_document_), name, id);
}

// Other members of the existing document are kept. Only "profilelist" and "profileselect" are
// replaced, and a non-object document is first replaced by an empty object.
bool ProfileList::WriteList(Listing& listing) {
  Json::Value& document = listing.document;
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  Json::Value list(Json::arrayValue);
  for (const ProfileEntry& entry : listing.content.entries) list.append(EntryDocument(entry));
  document["profilelist"] = std::move(list);
  document["profileselect"] = static_cast<Json::Int64>(listing.content.selected);
  CreateFolder(folder_);
  SweepProfileFolder(folder_);
  return wirtejsonFile(ListPath(), document) == kJsonWritten;
}

std::vector<ProfileEntry> ProfileList::RecoverEntriesFromFolder() const {
  std::vector<ProfileEntry> entries;
  std::error_code error;
  // Directory errors end the scan quietly, leaving whatever was found so far.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || path.extension() != kProfileExtension) continue;
    const std::string id = path.stem().string();
    const Json::Value document = ReadJsonDocument(path);
    // A file is recovered only if its stem is a usable id, its content passes IsProfileDocument,
    // and its "profileUUID" equals that stem.
    if (!IsFileNameId(id) || !IsProfileDocument(document)) continue;
    if (JsonString(JsonMember(document, "profileUUID")) != id) continue;
    entries.push_back({JsonString(JsonMember(document, "profilename")), id});
  }
  // Identifiers are creation time stamps: oldest first.
  std::sort(entries.begin(), entries.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.id < b.id; });
  std::vector<ProfileEntry> named;
  for (ProfileEntry& entry : entries) {
    // Duplicate names are made distinct in id order: two files named "Work" become "Work" and
    // "Work(1)".
    entry.name = NarrowText(ImportProfileName(named, entry.DisplayName()));
    named.push_back(std::move(entry));
  }
  return named;
}

ProfileList::Listing ProfileList::Rebuild(bool listFileExists) {
  // An existing list is set aside before it is overwritten, so its content is kept.
  if (listFileExists) KeepDamagedFileAside(ListPath());
  Listing listing;
  listing.document = Json::Value(Json::objectValue);
  listing.content.entries = RecoverEntriesFromFolder();
  // An empty folder gets a "Profile1" made from the default document. The result of that write is
  // not checked; the list names the profile either way.
  if (listing.content.entries.empty()) {
    CreateFolder(folder_);
    ProfileEntry first{"Profile1", NewProfileId()};
    (void)wirtejsonFile(ProfilePath(first.id), NewProfileDocument(first.name, first.id));
    listing.content.entries.push_back(std::move(first));
  }
  return listing;
}

bool ProfileList::Load(Listing& listing) {
  std::error_code error;
  const bool exists = fs::exists(ListPath(), error);
  // A missing list reads as a null document, which ParseProfileList turns into nullopt and thus a
  // rebuild.
  listing.document = exists ? ReadJsonDocument(ListPath()) : Json::Value();
  std::optional<ProfileListContent> content = ParseProfileList(listing.document);
  bool written = true;
  if (!content) {
    listing = Rebuild(exists);
    written = WriteList(listing);
  } else {
    listing.content = std::move(*content);
    // Dropped entries are gone once the list is rewritten, so the original file is set aside
    // first.
    if (listing.content.droppedEntries > 0) KeepDamagedFileAside(ListPath());
    if (listing.content.droppedEntries > 0 || listing.content.selectionRepaired ||
        listing.content.namesRepaired) {
      written = WriteList(listing);
    }
  }
  // Held even when the repair write failed, so the in-memory state matches the repaired content.
  Hold(listing.content);
  return written;
}

ProfileResult ProfileList::Init() {
  Listing listing;
  return Load(listing) ? ProfileResult::kDone : ProfileResult::kWriteFailed;
}

ProfileResult ProfileList::Select(std::size_t index) {
  Listing listing;
  // Load's own write result is not used here; only the selection write decides the result.
  Load(listing);
  if (index >= listing.content.entries.size()) return ProfileResult::kNoSuchProfile;
  listing.content.selected = index;
  if (!WriteList(listing)) return ProfileResult::kWriteFailed;
  Hold(listing.content);
  return ProfileResult::kDone;
}

// The profile file is written first. If the list then cannot be written, the file is removed and
// the listing restored, so neither side names a missing partner. On success the new profile
// becomes the selected one.
ProfileResult ProfileList::AppendProfile(Listing& listing, std::string name, Json::Value document) {
  const std::string id = NewProfileId();
  // Replaces whatever name and id a copied or imported document carried with the new entry's
  // values.
  SetProfileNames(document, name, id);
  const fs::path file = ProfilePath(id);
  CreateFolder(folder_);
  if (wirtejsonFile(file, document) != kJsonWritten) return ProfileResult::kWriteFailed;

  ProfileListContent before = listing.content;
  listing.content.entries.push_back({std::move(name), id});
  listing.content.selected = listing.content.entries.size() - 1;
  if (!WriteList(listing)) {
    RemoveQuietly(file);
    listing.content = std::move(before);
    return ProfileResult::kWriteFailed;
  }
  Hold(listing.content);
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Add() {
  Listing listing;
  Load(listing);
  // Refused once the listing holds kMaxAddedProfiles entries, counting repaired or rebuilt ones.
  if (listing.content.entries.size() >= kMaxAddedProfiles) return ProfileResult::kLimitReached;
  const std::string name = NarrowText(FirstFreeProfileName(listing.content.entries));
  // The document is made with an empty id; AppendProfile then sets the real one.
  return AppendProfile(listing, name, NewProfileDocument(name, {}));
}

ProfileResult ProfileList::Copy(std::size_t index) {
  Listing listing;
  Load(listing);
  const std::vector<ProfileEntry>& entries = listing.content.entries;
  if (index >= entries.size()) return ProfileResult::kNoSuchProfile;
  const fs::path source = ProfilePath(entries[index].id);
  const std::string name = NarrowText(CopyProfileName(entries, entries[index].DisplayName()));
  std::error_code error;
  // A listed profile whose file is missing is copied as a fresh default document under the copy
  // name.
  if (!fs::exists(source, error)) return AppendProfile(listing, name, NewProfileDocument(name, {}));
  Json::Value document = ReadJsonDocument(source);
  if (!IsProfileDocument(document)) return ProfileResult::kNotAProfile;
  return AppendProfile(listing, name, std::move(document));
}

ProfileResult ProfileList::Delete(std::size_t index) {
  Listing listing;
  Load(listing);
  ProfileListContent& content = listing.content;
  if (index >= content.entries.size()) return ProfileResult::kNoSuchProfile;
  if (content.entries.size() <= 1) return ProfileResult::kLastProfile;

  const ProfileEntry removed = content.entries[index];
  content.entries.erase(content.entries.begin() + static_cast<std::ptrdiff_t>(index));
  // With entries 0..3 and selection 2: deleting 1 gives selection 1 (the same profile), deleting 2
  // gives 1 (the one before it), and deleting 0 while 0 is selected keeps 0 (the next profile).
  if (content.selected > index || (content.selected == index && index > 0)) --content.selected;
  // The list goes first: when it cannot be written the profile stays whole.
  if (!WriteList(listing)) return ProfileResult::kWriteFailed;
  // The file goes only after the list no longer names it; RemoveQuietly writes any waiting save
  // first, so that save cannot bring the file back.
  RemoveQuietly(ProfilePath(removed.id));
  Hold(content);
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Rename(std::size_t index, std::wstring_view name) {
  Listing listing;
  Load(listing);
  const ProfileResult check = CheckProfileName(listing.content.entries, index, name);
  if (check != ProfileResult::kDone) return check;

  ProfileEntry& entry = listing.content.entries[index];
  entry.name = NarrowText(name);
  // The list is written first; if the profile file's name then cannot be written, the list already
  // shows the new name.
  if (!WriteList(listing)) return ProfileResult::kWriteFailed;
  Hold(listing.content);

  const fs::path file = ProfilePath(entry.id);
  Json::Value document = ReadJsonDocument(file);
  if (!IsProfileDocument(document)) return ProfileResult::kDone;  // the loader repairs it
  JsonObjectMember(document, "profilename") = entry.name;
  return wirtejsonFile(file, document) == kJsonWritten ? ProfileResult::kDone : ProfileResult::kWriteFailed;
}

ProfileResult ProfileList::Reset(std::size_t index) {
  Listing listing;
  Load(listing);
  if (index >= listing.content.entries.size()) return ProfileResult::kNoSuchProfile;
  const ProfileEntry& entry = listing.content.entries[index];
  Json::Value document = ReadJsonDocument(default_document_);
  if (!IsProfileDocument(document)) return ProfileResult::kNoDefaultDocument;
  // Only the name and the id survive a reset; everything else comes from the default document.
  SetProfileNames(document, entry.name, entry.id);

  const fs::path file = ProfilePath(entry.id);
  // A headset keeps its custom EQ names and values from the current file's first "Device" element;
  // a member that is missing there keeps the default's value.
  if (device_kind_ == profile_kind::kHeadset) {
    const Json::Value current = ReadJsonDocument(file);
    const Json::Value& section = JsonElement(JsonMember(current, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      const Json::Value& kept = JsonMember(section, key);
      if (kept.isNull()) continue;
      JsonObjectMember(JsonArrayElement(JsonObjectMember(document, "Device"), 0), key) = kept;
    }
  }
  return wirtejsonFile(file, document) == kJsonWritten ? ProfileResult::kDone : ProfileResult::kWriteFailed;
}

ProfileResult ProfileList::Import(const fs::path& source) {
  Json::Value document = ReadJsonDocument(source);
  // Beyond IsProfileDocument, the source must also carry both "profilename" and "profileUUID".
  if (!IsProfileDocument(document) || JsonMember(document, "profilename").isNull() ||
      JsonMember(document, "profileUUID").isNull()) {
    return ProfileResult::kNotAProfile;
  }
  // Checked before Load, so a rejected import leaves the list file untouched.
  if (!FitsDeviceKind(document, device_kind_)) return ProfileResult::kWrongDeviceKind;

  Listing listing;
  Load(listing);
  // The name comes from the source's file name, not from its "profilename".
  const std::string name = NarrowText(ImportProfileName(listing.content.entries, ImportBaseName(source)));
  return AppendProfile(listing, name, std::move(document));
}

ProfileResult ProfileList::Export(std::size_t index, const fs::path& target) const {
  // A const re-read: export changes no list, so a damaged list is left for
  // the next changing operation to repair.
  const std::optional<ProfileListContent> content = ParseProfileList(ReadJsonDocument(ListPath()));
  // A damaged list makes every index report kNoSuchProfile.
  if (!content || index >= content->entries.size()) return ProfileResult::kNoSuchProfile;
  const ProfileEntry& entry = content->entries[index];
  const fs::path file = ProfilePath(entry.id);
  std::error_code error;
  Json::Value document;
  // A listed profile without a file is exported as a default document under the entry's name and
  // id.
  if (fs::exists(file, error)) {
    document = ReadJsonDocument(file);
    if (!IsProfileDocument(document)) return ProfileResult::kNotAProfile;
  } else {
    document = NewProfileDocument(entry.name, entry.id);
  }
  return wirtejsonFile(target, document) == kJsonWritten ? ProfileResult::kDone : ProfileResult::kWriteFailed;
}

}  // namespace zodez
