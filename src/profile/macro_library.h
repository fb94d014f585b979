#pragma once
// The macro library of one device kind, kept in its profile folder:
// "macro.config" lists the macros in display order ("MacroInfo": objects with
// "MacroName" and "Guid"), and each macro's events live in Guid + ".mac"
// ("MacroName", "Guid", "Events", "Version" 64). A key bound to a macro names
// it by its position in the list, so removing a macro also rewrites the
// macro assignments of the folder's profiles (see macro_assignments.h).
//
// Every change re-reads "macro.config", changes it and writes it back
// atomically at once; nothing is cached.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "profile/macro_assignments.h"

namespace zodez {

inline constexpr std::size_t kMaxMacroCount = 50;
inline constexpr int kMacroFileVersion = 64;
inline constexpr std::string_view kMacroListFileName = "macro.config";
// The list the mouse pad and headset/hub pages read instead.
inline constexpr std::string_view kReadOnlyMacroListFileName = "zentu_macro.config";
inline constexpr std::string_view kMacroFileExtension = ".mac";

struct MacroInfo {
  std::wstring name;
  std::string guid;  // names the ".mac" file; may be empty in a damaged list

  friend bool operator==(const MacroInfo&, const MacroInfo&) = default;
};

// One row of the macro editor: its event object as JSON text (empty when the
// row was never given one) and the delay typed for it.
struct MacroRow {
  std::string eventText;
  int64_t delay = 0;
};

// One event of a macro file as the editor shows it.
struct LoadedMacroEvent {
  Json::Value event;   // the stored event object
  uint16_t delay = 0;  // "Delay" read as a number, at most 65535
};

enum class MacroRenameResult {
  kRenamed,
  kEmptyName,    // the name box is empty ("IsEmpty")
  kNameTaken,    // some entry already has that name, ignoring case
  kNoSelection,  // no such position
  kWriteFailed,
};

class MacroLibrary {
 public:
  // The pages that only read macros (mouse pad, headset/hub) pass
  // kReadOnlyMacroListFileName.
  explicit MacroLibrary(std::filesystem::path folder,
                        std::string_view listFileName = kMacroListFileName);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path ListPath() const;

  // The macros in list order; none when "macro.config" is missing or is not
  // a readable macro list.
  std::optional<std::vector<MacroInfo>> ReadList() const;
  // The macros in list order; a missing or damaged list reads as empty.
  std::vector<MacroInfo> Load() const;
  std::vector<std::wstring> Names() const;

  // The ".mac" file of a Guid, or none when the Guid cannot name a file in
  // the folder (empty, a path separator, "." or "..").
  std::optional<std::filesystem::path> MacroFilePath(std::string_view guid) const;

  // Appends a macro named "macro_N" (the smallest N not taken, ignoring
  // case) with a new Guid. None when the library holds 50 macros or the list
  // cannot be written. No ".mac" file is created.
  std::optional<MacroInfo> NewMacro();

  // Deletes the macro's list entry (later macros move up one place) and its
  // ".mac" file unless another entry names the same file, then rewrites the
  // macro assignments of the folder's profiles so every key keeps its macro.
  // None when there is no such position or the list cannot be written (then
  // nothing changed); otherwise how many profiles were rewritten and how
  // many could not be written (their keys now name the wrong macros).
  std::optional<MacroRemapSummary> RemoveMacro(std::size_t position);

  MacroRenameResult RenameMacro(std::size_t position, std::wstring_view name);

  // Writes the macro's ".mac" file from the editor's rows, in order: a row
  // without event text ends the list, a row whose text is not a JSON object
  // is left out; each event's "Delay" becomes the row's delay (0..65535) as
  // decimal text. False when nothing could be written.
  bool SaveMacroFile(std::size_t position, std::span<const MacroRow> rows) const;

  // The macro's events; empty when it has no file.
  std::vector<LoadedMacroEvent> LoadMacroFile(std::size_t position) const;

  // Adds a new macro (as NewMacro) whose ".mac" file is a byte copy of the
  // file at source. Nothing changes when the library is full or the source
  // cannot be read or is not a JSON object.
  std::optional<MacroInfo> ImportMacroFile(const std::filesystem::path& source);

  // Copies the macro's ".mac" file to target; a macro without a file is
  // exported as an empty macro file.
  bool ExportMacroFile(std::size_t position, const std::filesystem::path& target) const;

 private:
  // The list document for a change: the current one, or a fresh one when
  // the file is missing. A damaged file is kept aside first so that its
  // content is not lost; none when that fails.
  std::optional<Json::Value> ReadListForChange() const;
  bool WriteList(const Json::Value& list) const;
  Json::Value EmptyMacroDocument(const MacroInfo& macro) const;

  std::filesystem::path folder_;
  std::string list_file_name_;
};

// True when a and b are equal ignoring the letter case of ASCII letters.
bool SameMacroName(std::wstring_view a, std::wstring_view b);

}  // namespace zodez
