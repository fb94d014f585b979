#pragma once
// The profile list of one device kind: which profiles exist, in which order,
// and which one is selected. It lives in the kind's profile folder as
// "ProfileList.ini", a JSON document despite its name:
//
//   { "profilelist": [ { "profilename": "Profile1",
//                        "profileUUID": "2019_03_07_14_05_09_042",
//                        "profileislink": 0, "profilelinkmame": "" }, ... ],
//     "profileselect": 0 }
//
// Each profile is the file folder / (profileUUID + ".Json"), whose top-level
// "profilename" and "profileUUID" are kept in step with the list.
//
// ProfileList carries out the profile manager's operations on these files.
// Every operation re-reads the list file, changes it and writes it back at
// once (atomically); the entries held here are only the last copy read. The
// profile panel mirrors Entries() and SelectedIndex(); zodezctl drives the
// same calls. Nothing here touches a window or a device.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace zodez {

// "Add" stops at this many profiles; copies and imports may go beyond it.
inline constexpr std::size_t kMaxAddedProfiles = 50;

// Device kind codes of the device tables that change what the list does:
// the keyboard and the mouse refuse each other's profiles on import, and a
// headset/hub reset keeps the user's equaliser entries.
namespace profile_kind {
constexpr int kKeyboard = 1;
constexpr int kMouse = 2;
constexpr int kMousePad = 3;
constexpr int kHeadset = 7;
}  // namespace profile_kind

enum class ProfileResult {
  kDone,
  kNoSuchProfile,      // the index is outside the list
  kLimitReached,       // add: the list already holds kMaxAddedProfiles
  kLastProfile,        // delete: the last profile is never deleted
  kEmptyName,          // rename: the name is empty
  kNameHasSpace,       // rename: the name contains a space
  kNameTaken,          // rename: another profile has that name, ignoring case
  kNotAProfile,        // the file is missing, unreadable or not a profile document
  kWrongDeviceKind,    // import: a mouse profile on a keyboard or the reverse
  kNoDefaultDocument,  // reset: the default document is unreadable
  kWriteFailed,        // a file could not be written; see the operation
};

// A short stable word for each result ("done", "name-taken", ...).
std::string_view ProfileResultName(ProfileResult result);
// The language key of the message the window shows for a result, or empty
// when the window shows none.
std::string_view MessageKeyOf(ProfileResult result);

struct ProfileEntry {
  std::string name;  // "profilename" as stored (UTF-8; other bytes kept as they are)
  std::string id;    // "profileUUID"; a plain file name

  std::wstring DisplayName() const;
  friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

// The usable content of a list document.
struct ProfileListContent {
  std::vector<ProfileEntry> entries;
  std::size_t selected = 0;
  std::size_t droppedEntries = 0;  // elements without a usable, unique identifier
  bool selectionRepaired = false;  // "profileselect" was missing, mistyped or out of range
  bool namesRepaired = false;      // some "profilename" was not text
};

// Reads a list document. Elements that are not objects, whose identifier
// cannot name a file in the folder or repeats an earlier one are dropped (two
// entries on one file would delete each other's profile); a name that is not
// text is replaced by the first free "ProfileN". "profileselect" is clamped
// into the list. None when no usable entry remains.
std::optional<ProfileListContent> ParseProfileList(const Json::Value& document);

// True when a and b are equal ignoring the case of ASCII letters.
bool SameProfileName(std::wstring_view a, std::wstring_view b);

// Naming rules, each giving the first name no entry holds (ignoring case):
// "Profile1", "Profile2", ...
std::wstring FirstFreeProfileName(const std::vector<ProfileEntry>& entries);
// "<source> copy", "<source> copy copy", ...
std::wstring CopyProfileName(const std::vector<ProfileEntry>& entries, std::wstring_view source);
// base, then base + "(1)", then that + "(2)", ... (Game, Game(1), Game(1)(2)).
// An empty base falls back to FirstFreeProfileName.
std::wstring ImportProfileName(const std::vector<ProfileEntry>& entries, std::wstring_view base);
// The checks a new name passes before a rename: not empty, no space, and no
// entry other than index has it ignoring case (a profile may change the case
// of its own name).
ProfileResult CheckProfileName(const std::vector<ProfileEntry>& entries, std::size_t index,
                               std::wstring_view name);

class ProfileList {
 public:
  // folder: the kind's profile folder; defaultDocument: the kind's default
  // profile in the default-data folder (only ever read); deviceKind: one of
  // profile_kind (other codes have no special rules).
  ProfileList(std::filesystem::path folder, std::filesystem::path defaultDocument, int deviceKind);

  std::filesystem::path ListPath() const;
  std::filesystem::path ProfilePath(std::string_view id) const;

  // Reads the list. A missing, unparsable or empty list is rebuilt from the
  // profile files found in the folder (oldest first), or becomes one new
  // profile "Profile1" made from the default document when there are none; a
  // list file that existed is first kept aside with ".damaged" appended.
  // A list with dropped elements is kept aside the same way before the
  // repaired list is written. kWriteFailed when the list could not be written
  // (the entries are still held).
  ProfileResult Init();

  // The last list read; never empty once Init (or any operation) has run.
  const std::vector<ProfileEntry>& Entries() const { return entries_; }
  std::size_t SelectedIndex() const { return selected_; }
  const ProfileEntry& Selected() const { return entries_.at(selected_); }
  std::filesystem::path SelectedProfilePath() const { return ProfilePath(Selected().id); }
  // The index of the entry with this identifier, if any.
  std::optional<std::size_t> IndexOfId(std::string_view id) const;

  // Stores index as the selection.
  ProfileResult Select(std::size_t index);

  // Appends "ProfileN" made from the default document and selects it.
  ProfileResult Add();
  // Appends "<name> copy" holding every setting of the profile at index and
  // selects it. A source without a file copies the default document.
  ProfileResult Copy(std::size_t index);
  // Deletes the profile's list entry, then its file. The selection stays on
  // the same profile; when that is the deleted one it moves to the entry
  // before it (or the first).
  ProfileResult Delete(std::size_t index);
  // Renames the profile in the list and in its file (a file that is missing
  // or damaged is left for the profile loader to repair).
  ProfileResult Rename(std::size_t index, std::wstring_view name);
  // Replaces the profile's file by the default document under the profile's
  // name and identifier; a headset/hub profile keeps its custom equaliser
  // names and values. Nothing changes when the default is unreadable.
  ProfileResult Reset(std::size_t index);
  // Adds the profile document at source under a name made from the file's
  // name, with a new identifier, and selects it. A document that is not a
  // profile (unreadable, not an object, a "Device" that is not an array, no
  // "profilename" or "profileUUID") or that belongs to the other of mouse
  // and keyboard changes nothing.
  ProfileResult Import(const std::filesystem::path& source);
  // Writes the profile document at index to target. A profile without a file
  // exports as the default document under its name; a damaged one is
  // refused.
  ProfileResult Export(std::size_t index, const std::filesystem::path& target) const;

 private:
  struct Listing {
    Json::Value document;  // the list document as read, for its other keys
    ProfileListContent content;
  };

  // The current list, repaired or rebuilt as Init describes; keeps a copy in
  // entries_ / selected_. False when a repaired list could not be written.
  bool Load(Listing& listing);
  Listing Rebuild(bool listFileExists);
  std::vector<ProfileEntry> RecoverEntriesFromFolder() const;
  bool WriteList(Listing& listing);
  void Hold(const ProfileListContent& content);

  // The default document with the given name and identifier; a profile
  // with an empty "Device" array when the default is unreadable.
  Json::Value NewProfileDocument(std::string_view name, std::string_view id) const;
  // Writes a new profile file, then appends its entry and selects it; the
  // file is removed again when the list cannot be written.
  ProfileResult AppendProfile(Listing& listing, std::string name, Json::Value document);
  std::string NewProfileId() const;

  std::filesystem::path folder_;
  std::filesystem::path default_document_;
  int device_kind_;
  std::vector<ProfileEntry> entries_;
  std::size_t selected_ = 0;
};

}  // namespace zodez
