/*
 * Reads and changes one folder's macro library: a JSON list of name/Guid entries plus one ".mac"
 * event file per Guid. Read-only callers go through ReadList or Load. Changing callers go through
 * ReadListForChange, edit the JSON document in place and write the whole list back with WriteList.
 * Every event-file path comes from MacroFilePath, which refuses Guids that could point outside the
 * folder. Macros are addressed by list position, so RemoveMacro also asks RemapMacroAssignments to
 * shift the profiles' key bindings. Name comparisons fold only ASCII letters.
 */
#include "profile/macro_library.h"

#include <algorithm>
#include <system_error>

#include "profile/json_file.h"
#include "profile/macro_assignments.h"
#include "profile/macro_event.h"
#include "profile/profile_paths.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

// Only 'A'..'Z' are lowered; every other character, including non-ASCII letters, must match
// exactly.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// A null "MacroInfo" counts as an empty list; a document that is not an object, or whose
// "MacroInfo" is some other type, is rejected.
bool IsMacroList(const Json::Value& document) {
  if (!document.isObject()) return false;
  const Json::Value& list = JsonMember(document, "MacroInfo");
  return list.isNull() || list.isArray();
}

MacroInfo MacroInfoOf(const Json::Value& entry) {
  return {WidenText(JsonString(JsonMember(entry, "MacroName"))),
          JsonString(JsonMember(entry, "Guid"))};
}

bool NameTaken(std::span<const MacroInfo> macros, std::wstring_view name) {
  return std::any_of(macros.begin(), macros.end(),
                     [&](const MacroInfo& m) { return SameMacroName(m.name, name); });
}

// For example, when macro_1 and MACRO_2 are taken, the result is macro_3, since the check ignores
// case.
std::wstring FirstFreeMacroName(std::span<const MacroInfo> macros) {
  // At most 50 entries, so one of macro_1 .. macro_51 is free.
  for (std::size_t n = 1;; ++n) {
    std::wstring name = L"macro_" + std::to_wstring(n);
    if (!NameTaken(macros, name)) return name;
  }
}

}  // namespace

// The four-iterator std::equal also requires equal lengths, so "Macro" and "macro" match but
// "macro" and "macro_" do not.
bool SameMacroName(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}

MacroLibrary::MacroLibrary(fs::path folder, std::string_view listFileName)
    : folder_(std::move(folder)), list_file_name_(listFileName) {}

fs::path MacroLibrary::ListPath() const { return folder_ / list_file_name_; }

// Returns nullopt whenever the read document fails IsMacroList. Entries are taken as they stand,
// so duplicate or empty Guids pass through.
std::optional<std::vector<MacroInfo>> MacroLibrary::ReadList() const {
  const Json::Value document = ReadJsonDocument(ListPath());
  if (!IsMacroList(document)) return std::nullopt;
  const Json::Value& list = JsonMember(document, "MacroInfo");
  std::vector<MacroInfo> macros;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    macros.push_back(MacroInfoOf(JsonElement(list, i)));
  }
  return macros;
}

// Collapses "no readable list" into an empty list, so callers cannot tell a missing list from an
// empty one.
std::vector<MacroInfo> MacroLibrary::Load() const {
  return ReadList().value_or(std::vector<MacroInfo>{});
}

std::vector<std::wstring> MacroLibrary::Names() const {
  std::vector<std::wstring> names;
  for (MacroInfo& macro : Load()) names.push_back(std::move(macro.name));
  return names;
}

// The separator set is built with an explicit length of 3 so that the NUL character is part of it;
// a plain literal would end at the "\0".
std::optional<fs::path> MacroLibrary::MacroFilePath(std::string_view guid) const {
  if (guid.empty() || guid == "." || guid == ".." ||
      guid.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  return folder_ / (std::string(guid) + std::string(kMacroFileExtension));
}

// If fs::exists reports an error, the list is treated as missing and a fresh empty object is
// returned. A damaged file is only replaced once KeepDamagedFileAside has succeeded.
std::optional<Json::Value> MacroLibrary::ReadListForChange() const {
  const fs::path path = ListPath();
  std::error_code error;
  if (!fs::exists(path, error)) return Json::Value(Json::objectValue);
  Json::Value document = ReadJsonDocument(path);
  if (IsMacroList(document)) return document;
  if (!KeepDamagedFileAside(path)) return std::nullopt;
  return Json::Value(Json::objectValue);
}

bool MacroLibrary::WriteList(const Json::Value& list) const {
  std::error_code error;
  // A failure to create the folder is not reported here; it shows up as a failed write on the next
  // line.
  fs::create_directories(folder_, error);
  return wirtejsonFile(ListPath(), list) == kJsonWritten;
}

// Counts entries from the change document rather than from ReadList. A list that was just set
// aside as damaged therefore counts as empty.
std::optional<MacroInfo> MacroLibrary::NewMacro() {
  std::optional<Json::Value> document = ReadListForChange();
  if (!document) return std::nullopt;
  std::vector<MacroInfo> macros;
  const Json::Value& list = JsonMember(*document, "MacroInfo");
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    macros.push_back(MacroInfoOf(JsonElement(list, i)));
  }
  if (macros.size() >= kMaxMacroCount) return std::nullopt;

  MacroInfo macro{FirstFreeMacroName(macros),
                  MakeTimeStampId(folder_, kMacroFileExtension)};
  Json::Value entry(Json::objectValue);
  entry["MacroName"] = NarrowText(macro.name);
  entry["Guid"] = macro.guid;
  Json::Value& target = JsonObjectMember(*document, "MacroInfo");
  // Index macros.size() is the slot just past the last entry, so the new entry is appended at the
  // end of the list.
  JsonArrayElement(target, static_cast<Json::ArrayIndex>(macros.size())) = entry;
  if (!WriteList(*document)) return std::nullopt;
  return macro;
}

std::optional<MacroRemapSummary> MacroLibrary::RemoveMacro(std::size_t position) {
  std::optional<Json::Value> document = ReadListForChange();
  if (!document) return std::nullopt;
  Json::Value& list = JsonObjectMember(*document, "MacroInfo");
  if (position >= JsonArraySize(list)) return std::nullopt;

  // The entry is copied before removeIndex, because its Guid is still needed after the list
  // changes.
  const MacroInfo macro = MacroInfoOf(JsonElement(list, static_cast<Json::ArrayIndex>(position)));
  Json::Value removed;
  list.removeIndex(static_cast<Json::ArrayIndex>(position), &removed);
  // The list goes first: when it cannot be written the macro stays whole.
  if (!WriteList(*document)) return std::nullopt;
  // A hand-edited list may name one file twice; the other entry keeps it.
  bool fileStillListed = false;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    // Compares Guids, not resolved paths, so only an exact repeat of the removed Guid keeps its
    // file alive.
    fileStillListed = fileStillListed || MacroInfoOf(JsonElement(list, i)).guid == macro.guid;
  }
  const std::optional<fs::path> file = MacroFilePath(macro.guid);
  if (file && !fileStillListed) {
    std::error_code error;
    // The remove error is discarded, so a file that cannot be deleted stays in the folder while
    // the list no longer names it.
    fs::remove(*file, error);
  }
  // Receives the removed position so that bindings to later macros can move up one place.
  return RemapMacroAssignments(folder_, position);
}

MacroRenameResult MacroLibrary::RenameMacro(std::size_t position, std::wstring_view name) {
  std::optional<Json::Value> document = ReadListForChange();
  if (!document) return MacroRenameResult::kWriteFailed;
  const Json::Value& list = JsonMember(*document, "MacroInfo");
  if (position >= JsonArraySize(list)) return MacroRenameResult::kNoSelection;
  if (name.empty()) return MacroRenameResult::kEmptyName;
  // The loop also compares against the entry being renamed, so giving a macro its current name,
  // even in another case, returns kNameTaken. The checks run in order: position, then empty name,
  // then name clash.
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    if (SameMacroName(MacroInfoOf(JsonElement(list, i)).name, name)) {
      return MacroRenameResult::kNameTaken;
    }
  }
  Json::Value& entry =
      JsonArrayElement(JsonObjectMember(*document, "MacroInfo"), static_cast<Json::ArrayIndex>(position));
  JsonObjectMember(entry, "MacroName") = NarrowText(name);
  return WriteList(*document) ? MacroRenameResult::kRenamed : MacroRenameResult::kWriteFailed;
}

// Used both for a macro's new file and for exporting a macro that has no file yet.
Json::Value MacroLibrary::EmptyMacroDocument(const MacroInfo& macro) const {
  Json::Value document(Json::objectValue);
  document["MacroName"] = NarrowText(macro.name);
  document["Guid"] = macro.guid;
  document["Events"] = Json::Value(Json::arrayValue);
  document["Version"] = kMacroFileVersion;
  return document;
}

bool MacroLibrary::SaveMacroFile(std::size_t position, std::span<const MacroRow> rows) const {
  // Goes through Load, so a missing or damaged list makes every position invalid and the save
  // returns false.
  const std::vector<MacroInfo> macros = Load();
  if (position >= macros.size()) return false;
  const MacroInfo& macro = macros[position];
  const std::optional<fs::path> file = MacroFilePath(macro.guid);
  if (!file) return false;

  Json::Value document = EmptyMacroDocument(macro);
  Json::Value& events = document["Events"];
  for (const MacroRow& row : rows) {
    // Rows [A, "", B] save only A, because the empty row ends the list. Rows [A, "x", B] save A
    // and B, because "x" is not an object and is only skipped.
    if (row.eventText.empty()) break;
    Json::Value event = ParseJsonText(row.eventText);
    if (!event.isObject()) continue;
    // Negative delays become 0 and delays above kMaxMacroDelay become kMaxMacroDelay; the delay is
    // then stored as decimal text, not as a JSON number.
    const auto delay = std::clamp<int64_t>(row.delay, 0, kMaxMacroDelay);
    event["Delay"] = std::to_string(delay);
    events.append(std::move(event));
  }
  return wirtejsonFile(*file, document) == kJsonWritten;
}

std::vector<LoadedMacroEvent> MacroLibrary::LoadMacroFile(std::size_t position) const {
  const std::vector<MacroInfo> macros = Load();
  if (position >= macros.size()) return {};
  const std::optional<fs::path> file = MacroFilePath(macros[position].guid);
  if (!file) return {};
  const Json::Value document = ReadJsonDocument(*file);
  const Json::Value& events = JsonMember(document, "Events");
  std::vector<LoadedMacroEvent> loaded;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(events); ++i) {
    const Json::Value& event = JsonElement(events, i);
    // Each entry keeps the whole stored event object next to its delay as read by MacroEventDelay.
    loaded.push_back({event, MacroEventDelay(event)});
  }
  return loaded;
}

std::optional<MacroInfo> MacroLibrary::ImportMacroFile(const fs::path& source) {
  // The source bytes are checked to parse as an object before any entry is created, so a rejected
  // file leaves the list untouched.
  const std::string bytes = readjsonFile(source);
  // Only a macro document is taken; anything else would become an empty
  // macro that looks imported.
  if (!ParseJsonText(bytes).isObject()) return std::nullopt;
  std::optional<MacroInfo> macro = NewMacro();
  if (!macro) return std::nullopt;
  const std::optional<fs::path> file = MacroFilePath(macro->guid);
  // The bytes are written as they are, so the file's own "MacroName" and "Guid" members keep the
  // source's values rather than the new entry's.
  if (file && WriteFileAtomic(*file, bytes)) return macro;
  // The copy failed: take the new entry back out so the library is as before.
  const std::optional<std::vector<MacroInfo>> macros = ReadList();
  // The entry is only taken out if it is still the last entry with the Guid just created, so a
  // list changed in between is left alone.
  if (macros && !macros->empty() && macros->back().guid == macro->guid) {
    std::optional<Json::Value> document = ReadListForChange();
    if (document) {
      Json::Value removed;
      JsonObjectMember(*document, "MacroInfo")
          .removeIndex(static_cast<Json::ArrayIndex>(macros->size() - 1), &removed);
      (void)WriteList(*document);
    }
  }
  return std::nullopt;
}

bool MacroLibrary::ExportMacroFile(std::size_t position, const fs::path& target) const {
  const std::vector<MacroInfo> macros = Load();
  if (position >= macros.size()) return false;
  const std::optional<fs::path> file = MacroFilePath(macros[position].guid);
  if (!file) return false;
  std::error_code error;
  // A failed existence check counts as a missing file, so an empty macro document is exported.
  if (!fs::exists(*file, error)) {
    return wirtejsonFile(target, EmptyMacroDocument(macros[position])) == kJsonWritten;
  }
  const std::string bytes = readjsonFile(*file);
  // Empty bytes, whether from an unreadable file or an empty one, are refused rather than copied.
  if (bytes.empty()) return false;
  return WriteFileAtomic(target, bytes);
}

}  // namespace zodez
