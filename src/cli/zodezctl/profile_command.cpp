// zodezctl profile ...: the profile manager's operations on the profile list
// of one device kind. Selecting a mouse profile also writes it to a
// connected mouse with the profile-switch sequence, as the profile combo does.

#include <algorithm>
#include <memory>

#include "cli_error.h"
#include "commands.h"
#include "mouse_session.h"
#include "profile/json_file.h"
#include "profile/profile_list.h"

namespace zodez::ctl {
namespace {

// What a result means for the user, and the exit code it ends with.
struct ResultText {
  ProfileResult result;
  int exitCode;
  const char* text;
};
// RequireDone searches this table linearly; any result not listed falls back to kExitFileError and
// the result's name.
constexpr ResultText kResultTexts[] = {
    {ProfileResult::kNoSuchProfile, kExitUsage, "there is no such profile (zodezctl profile list)"},
    {ProfileResult::kLimitReached, kExitUsage, "the list already holds 50 profiles; delete one first"},
    {ProfileResult::kLastProfile, kExitUsage, "the last profile cannot be deleted"},
    {ProfileResult::kEmptyName, kExitUsage, "the new name is empty"},
    {ProfileResult::kNameHasSpace, kExitUsage, "a profile name cannot contain spaces"},
    {ProfileResult::kNameTaken, kExitUsage, "another profile already has that name"},
    {ProfileResult::kNotAProfile, kExitFileError, "the file is missing, unreadable or not a profile document"},
    {ProfileResult::kWrongDeviceKind, kExitFileError, "the file is a profile of another device kind (mouse and keyboard profiles do not mix)"},
    {ProfileResult::kNoDefaultDocument, kExitFileError, "the default profile in DefaultData cannot be read; reinstall the program"},
    {ProfileResult::kWriteFailed, kExitFileError, "a file could not be written; check the folder's permissions and free space"},
};

void RequireDone(ProfileResult result, const std::string& what) {
  if (result == ProfileResult::kDone) return;
  // The first matching entry decides the exit code; kDone has already returned above.
  for (const ResultText& entry : kResultTexts)
    if (entry.result == result) throw CliError(entry.exitCode, what + ": " + entry.text);
  throw CliError(kExitFileError, what + ": " + std::string(ProfileResultName(result)));
}

// A profile named by its name (ignoring case) or its number in the list.
std::size_t FindProfile(const ProfileList& list, const std::string& reference) {
  // Names are tried first, so a profile named "2" is found by name before number 2 is considered.
  const std::wstring wide = WidenText(reference);
  for (std::size_t i = 0; i < list.Entries().size(); ++i)
    if (SameProfileName(list.Entries()[i].DisplayName(), wide)) return i;
  const bool numeric = !reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos;
  // Digits only, at most five of them, keeps stoul in range; "3" with five profiles gives index 2,
  // while "0" or "7" fall through to the usage error.
  if (numeric && reference.size() < 6) {
    const std::size_t number = std::stoul(reference);
    if (number >= 1 && number <= list.Entries().size()) return number - 1;
  }
  UsageFail("there is no profile \"" + reference + "\" (zodezctl profile list)");
}

Json::Value EntryJson(const ProfileList& list, std::size_t index) {
  Json::Value json;
  // Numbers are 1-based, as the user types them for FindProfile.
  json["number"] = static_cast<Json::UInt>(index + 1);
  json["name"] = list.Entries()[index].name;
  json["id"] = list.Entries()[index].id;
  json["selected"] = index == list.SelectedIndex();
  return json;
}

int List(CommandContext& context, const ProfileList& list) {
  Json::Value json = Json::arrayValue;
  // The unnamed first column marks the selected row with "*", so that column is one wide and an
  // unselected row starts with three spaces.
  Table table{{"", "NUMBER", "NAME", "ID"}, {}};
  for (std::size_t i = 0; i < list.Entries().size(); ++i) {
    json.append(EntryJson(list, i));
    table.rows.push_back({i == list.SelectedIndex() ? "*" : "", std::to_string(i + 1), list.Entries()[i].name,
                          list.Entries()[i].id});
  }
  if (context.out.JsonMode())
    context.out.PrintJson(json);
  else
    context.out.PrintTable(table);
  return kExitOk;
}

bool MousePresent(Session& session) {
  for (const PresentDevice& device : session.Devices())
    if (device.kind->name == "mouse") return true;
  return false;
}

// The connected mouse, its key slots settled with the profile it holds now;
// null when no mouse is connected.
std::unique_ptr<MouseLink> OpenMouse(CommandContext& context) {
  if (!MousePresent(context.session)) return nullptr;
  // A MouseLink failure throws out of the command here, before the profile list is read or
  // changed.
  auto link = std::make_unique<MouseLink>(context.session);
  // A separate MouseProfile is loaded only for settling and dropped on return; only the link is
  // kept.
  MouseProfile current(context.session.Paths());
  current.SettleSlots(*link);
  return link;
}

// The mouse takes a newly selected profile as on a switch in the profile
// combo: keys, macros, then the settings without the screen size.
std::string SwitchMouse(CommandContext& context, MouseLink* link) {
  if (link == nullptr) return " No mouse is connected; it takes the profile with \"zodezctl mouse apply\".";
  // Loaded after the list has changed, so the editor opens the newly selected profile.
  MouseProfile profile(context.session.Paths());
  profile.Attach(*link);
  ZodezMouseEditor& editor = profile.Editor();
  // The editor switches to its own profile file; a refusal or failure throws through RequireKept
  // with number 0.
  RequireKept(editor.SwitchTo(editor.Files().profile), profile, "the selected profile");
  return " Written to the mouse.";
}

}  // namespace

int RunProfileCommand(CommandContext& context, CommandWords words) {
  // --kind is taken before unknown options are rejected, so it may stand anywhere; without it the
  // kind is mouse.
  const auto kindName = words.TakeOption("--kind");
  words.RejectUnknownOptions();
  const KindInfo& kind = KindByName(kindName.value_or("mouse"));
  if (words.Size() == 0) UsageFail("profile needs a sub-command; see zodezctl profile --help");
  const std::string sub = words[0];
  // Unknown sub-commands are refused before ownership is demanded or the mouse is opened.
  static const char* const kKnown[] = {"list", "add", "copy", "rename", "delete", "select", "export", "import"};
  if (std::find(std::begin(kKnown), std::end(kKnown), sub) == std::end(kKnown))
    UsageFail("unknown profile command \"" + sub + "\"; see zodezctl profile --help");
  // The selection is what the application shows and the mouse holds: leave
  // it alone while the application runs.
  const bool mouse = kind.name == "mouse";
  // select needs ownership for every kind; for the mouse, add, copy, delete and import need it
  // too, since they can change the selection.
  const bool maySwitch = sub == "select" || (mouse && sub != "list" && sub != "rename" && sub != "export");
  if (maySwitch) context.session.RequireDeviceOwnership();
  // The mouse is opened before the list is loaded and changed, so its slots are settled against
  // the old selection.
  std::unique_ptr<MouseLink> link = mouse && maySwitch ? OpenMouse(context) : nullptr;

  const AppPaths& paths = context.session.Paths();
  ProfileList list(paths.KindFolder(kind.folder), paths.DefaultDocument(kind.folder), kind.profileKind);
  RequireDone(list.Init(), "cannot read the profile list " + list.ListPath().string());

  // The id is kept to tell afterwards whether the selection moved; it is compared instead of the
  // name, which rename can change.
  const std::string selectedBefore = list.Selected().id;
  if (sub == "list") {
    words.ExpectOperands(1, 0, 0, "profile [--kind KIND] list");
    return List(context, list);
  }
  std::string sentence;
  if (sub == "add") {
    words.ExpectOperands(1, 0, 0, "profile [--kind KIND] add");
    RequireDone(list.Add(), "cannot add a profile");
    sentence = "Added and selected profile \"" + list.Selected().name + "\".";
  } else if (sub == "copy") {
    words.ExpectOperands(1, 0, 1, "profile [--kind KIND] copy [PROFILE]");
    // Size() of 2 means the sub-command plus one operand; without a PROFILE the selected one is
    // copied.
    const std::size_t source = words.Size() == 2 ? FindProfile(list, words[1]) : list.SelectedIndex();
    RequireDone(list.Copy(source), "cannot copy the profile");
    sentence = "Copied to profile \"" + list.Selected().name + "\" (now selected).";
  } else if (sub == "rename") {
    words.ExpectOperands(1, 1, 2, "profile [--kind KIND] rename [PROFILE] NAME");
    const std::size_t index = words.Size() == 3 ? FindProfile(list, words[1]) : list.SelectedIndex();
    // NAME is always the last word, whether or not PROFILE comes before it.
    const std::string& name = words[words.Size() - 1];
    RequireDone(list.Rename(index, WidenText(name)), "cannot rename the profile");
    sentence = "Profile " + std::to_string(index + 1) + " renamed to \"" + name + "\".";
  } else if (sub == "delete") {
    words.ExpectOperands(1, 1, 1, "profile [--kind KIND] delete PROFILE");
    const std::size_t index = FindProfile(list, words[1]);
    // The name is copied before Delete, since the entry goes away with it.
    const std::string name = list.Entries()[index].name;
    RequireDone(list.Delete(index), "cannot delete the profile");
    sentence = "Deleted profile \"" + name + "\"; \"" + list.Selected().name + "\" is selected.";
  } else if (sub == "select") {
    words.ExpectOperands(1, 1, 1, "profile [--kind KIND] select PROFILE");
    RequireDone(list.Select(FindProfile(list, words[1])), "cannot select the profile");
    sentence = "Selected profile \"" + list.Selected().name + "\".";
  } else if (sub == "export") {
    words.ExpectOperands(1, 1, 2, "profile [--kind KIND] export [PROFILE] FILE");
    const std::size_t index = words.Size() == 3 ? FindProfile(list, words[1]) : list.SelectedIndex();
    const std::string& file = words[words.Size() - 1];
    RequireDone(list.Export(index, file), "cannot export to " + file);
    sentence = "Exported profile \"" + list.Entries()[index].name + "\" to " + file + ".";
  } else {
    words.ExpectOperands(1, 1, 1, "profile [--kind KIND] import FILE");
    RequireDone(list.Import(words[1]), "cannot import " + words[1]);
    sentence = "Imported as profile \"" + list.Selected().name + "\" (now selected).";
  }
  // select always writes the mouse, even when the same profile is chosen again; the other commands
  // write only when the selected id changed, so deleting an unselected profile writes nothing.
  if (mouse && maySwitch && (list.Selected().id != selectedBefore || sub == "select"))
    sentence += SwitchMouse(context, link.get());
  Json::Value json;
  json["kind"] = std::string(kind.name);
  json["action"] = sub;
  json["selected"] = EntryJson(list, list.SelectedIndex());
  context.out.Report(sentence, json);
  return kExitOk;
}

}  // namespace zodez::ctl
