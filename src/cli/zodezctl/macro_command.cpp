// zodezctl macro ...: the macro library of a device kind. Changes are files
// only; a mouse takes the library with its next key or profile write
// ("zodezctl mouse apply").

#include "cli_error.h"
#include "commands.h"
#include "profile/json_file.h"
#include "profile/macro_library.h"

namespace zodez::ctl {
namespace {

// The position of a macro named by its name (ignoring case) or its number.
std::size_t FindMacro(const std::vector<MacroInfo>& macros, const std::string& reference) {
  // The reference is widened so it can be compared with the stored wide-character names. Names are
  // tried before numbers, so a macro literally named "2" wins over the second macro in the list.
  const std::wstring wide = WidenText(reference);
  for (std::size_t i = 0; i < macros.size(); ++i)
    if (SameMacroName(macros[i].name, wide)) return i;
  // A reference counts as a number only if it is non-empty and all digits. So "3a", "-1" and ""
  // never reach the number branch.
  const bool numeric = !reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos;
  // Under six digits keeps std::stoul far from overflow; "99999" is the largest number tried, and
  // longer digit strings fail like unknown names.
  if (numeric && reference.size() < 6) {
    const std::size_t number = std::stoul(reference);
    // Numbers are 1-based as list prints them. With 3 macros, "3" returns position 2, while "0"
    // and "4" fall through to the failure.
    if (number >= 1 && number <= macros.size()) return number - 1;
  }
  // Reached when neither a name nor an in-range number matched; the message points the user to the
  // list command.
  UsageFail("there is no macro \"" + reference + "\" (zodezctl macro list)");
}

// Reads one field of a stored event as table text. Strings are kept as they are and integers are
// printed in decimal. Anything else, absent fields included, gives an empty cell.
std::string EventText(const Json::Value& event, const char* key) {
  const Json::Value& value = JsonMember(event, key);
  if (value.isString()) return value.asString();
  if (value.isIntegral()) return std::to_string(value.asInt64());
  return "";
}

// The JSON rows and the table rows are filled in the same loop, so both outputs carry the same
// numbers, names, event counts and ids.
int List(CommandContext& context, const MacroLibrary& library) {
  const std::vector<MacroInfo> macros = library.Load();
  Json::Value json = Json::arrayValue;
  Table table{{"NUMBER", "NAME", "EVENTS", "ID"}, {}};
  for (std::size_t i = 0; i < macros.size(); ++i) {
    // Each macro's file is loaded only to count its events; position i in the list is the index
    // LoadMacroFile takes.
    const std::size_t events = library.LoadMacroFile(i).size();
    Json::Value row;
    // 1-based, matching what FindMacro accepts, so the NUMBER shown can be passed back to show,
    // export or delete.
    row["number"] = static_cast<Json::UInt>(i + 1);
    row["name"] = NarrowText(macros[i].name);
    row["events"] = static_cast<Json::UInt>(events);
    row["id"] = macros[i].guid;
    json.append(row);
    table.rows.push_back({std::to_string(i + 1), NarrowText(macros[i].name), std::to_string(events), macros[i].guid});
  }
  // JSON mode prints the array even when it is empty; text mode prints a sentence instead of a
  // header-only table.
  if (context.out.JsonMode())
    context.out.PrintJson(json);
  else if (macros.empty())
    context.out.Stream() << "The macro library is empty.\n";
  else
    context.out.PrintTable(table);
  return kExitOk;
}

int Show(CommandContext& context, const MacroLibrary& library, const std::string& reference) {
  const std::vector<MacroInfo> macros = library.Load();
  // FindMacro ends the command for an unknown reference, so position indexes into macros below.
  const std::size_t position = FindMacro(macros, reference);
  Json::Value json;
  json["name"] = NarrowText(macros[position].name);
  json["id"] = macros[position].guid;
  json["events"] = Json::arrayValue;
  Table table{{"STEP", "ACTION", "TYPE", "BUTTON", "DELAY"}, {}};
  std::size_t step = 0;
  for (const LoadedMacroEvent& event : library.LoadMacroFile(position)) {
    // The stored event object goes into the JSON as it is; only the table cuts it down to four
    // columns.
    json["events"].append(event.event);
    // step numbers the rows from 1. After the loop it holds the event count that the heading
    // prints.
    table.rows.push_back({std::to_string(++step), EventText(event.event, "Action"), EventText(event.event, "Type"),
                          EventText(event.event, "Button"), std::to_string(event.delay)});
  }
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
  } else {
    context.out.Stream() << "Macro \"" << json["name"].asString() << "\", " << step << " events\n";
    // A macro without events prints only the heading line.
    if (step > 0) context.out.PrintTable(table);
  }
  return kExitOk;
}

}  // namespace

int RunMacroCommand(CommandContext& context, CommandWords words) {
  const auto kindName = words.TakeOption("--kind");
  // --kind is taken first, defaulting to mouse, so any other option stops the command before a
  // file is touched.
  words.RejectUnknownOptions();
  const KindInfo& kind = KindByName(kindName.value_or("mouse"));
  if (words.Size() == 0) UsageFail("macro needs a sub-command; see zodezctl macro --help");
  // The library is bound to the chosen kind's folder, so each kind has its own macro library.
  MacroLibrary library(context.session.Paths().KindFolder(kind.folder));
  const std::string sub = words[0];
  if (sub == "list") {
    // list takes no operands after its own word, while show, import and delete take one and export
    // takes two.
    words.ExpectOperands(1, 0, 0, "macro [--kind KIND] list");
    return List(context, library);
  }
  if (sub == "show") {
    words.ExpectOperands(1, 1, 1, "macro [--kind KIND] show NAME");
    return Show(context, library, words[1]);
  }
  // Every changing sub-command reports kind and action; each branch below adds its own fields.
  Json::Value json;
  json["kind"] = std::string(kind.name);
  json["action"] = sub;
  if (sub == "import") {
    words.ExpectOperands(1, 1, 1, "macro [--kind KIND] import FILE");
    // A full library is refused before the file is read at all.
    if (library.Load().size() >= kMaxMacroCount)
      UsageFail("the macro library already holds " + std::to_string(kMaxMacroCount) + " macros; delete one first");
    const auto added = library.ImportMacroFile(words[1]);
    // An empty result has several possible causes that this code cannot tell apart, so the message
    // names them all.
    if (!added) FileFail("cannot import " + words[1] + ": it is missing, unreadable or not a macro file, or the library could not be written");
    // The name and id come from the library's result, not from the imported file's name.
    json["name"] = NarrowText(added->name);
    json["id"] = added->guid;
    context.out.Report("Imported as macro \"" + NarrowText(added->name) + "\".", json);
    return kExitOk;
  }
  if (sub == "export") {
    words.ExpectOperands(1, 2, 2, "macro [--kind KIND] export NAME FILE");
    // The reference is resolved against the list as it stands on disk now.
    const std::size_t position = FindMacro(library.Load(), words[1]);
    if (!library.ExportMacroFile(position, words[2])) FileFail("cannot write " + words[2]);
    json["file"] = words[2];
    context.out.Report("Exported macro " + words[1] + " to " + words[2] + ".", json);
    return kExitOk;
  }
  if (sub == "delete") {
    words.ExpectOperands(1, 1, 1, "macro [--kind KIND] delete NAME");
    // A local copy is kept because the removed macro's name is still needed after RemoveMacro
    // changes the library.
    const std::vector<MacroInfo> macros = library.Load();
    const std::size_t position = FindMacro(macros, words[1]);
    // An empty summary means the macro list could not be written and nothing was deleted.
    // Otherwise the summary counts the profiles rewritten and the ones that failed.
    const auto summary = library.RemoveMacro(position);
    if (!summary) FileFail("cannot write the macro list " + library.ListPath().string() + "; nothing was deleted");
    json["name"] = NarrowText(macros[position].name);
    json["profilesRewritten"] = static_cast<Json::UInt>(summary->profilesRewritten);
    json["profilesFailed"] = static_cast<Json::UInt>(summary->profilesFailed);
    // Partial success: the macro is gone, but some profiles still refer to it by its old position,
    // so the command ends with a file error although the deletion itself happened.
    if (summary->profilesFailed > 0)
      FileFail("macro deleted, but " + std::to_string(summary->profilesFailed) +
               " profile(s) could not be rewritten and now name the wrong macros; check the folder's permissions");
    context.out.Report("Deleted macro \"" + NarrowText(macros[position].name) + "\"; " +
                           std::to_string(summary->profilesRewritten) + " profile(s) updated.",
                       json);
    return kExitOk;
  }
  UsageFail("unknown macro command \"" + sub + "\"; see zodezctl macro --help");
}

}  // namespace zodez::ctl
