// zodezctl pad ...: show the mouse pad's lighting and change it through the
// pad editor, the way the pad page does: checked, saved in the selected pad
// profile, then the light record written to the pad.

#include "cli_error.h"
#include "commands.h"
#include "editors/pad_editor.h"
#include "hub_lighting.h"
#include "profile/profile_list.h"

namespace zodez::ctl {
namespace {

// The connected pad's command channel and light record.
class PadLink {
 public:
  // protocol_ is built over channel_ before channel_ is opened in the body; the pad always passes
  // false as Open's second argument.
  explicit PadLink(Session& session) : device_(session.RequireDevice(KindByName("pad"))), protocol_(channel_) {
    if (!channel_.Open(device_.path, false))
      throw CliError(kExitDeviceFailed, "the mouse pad was found but its command interface did not open; "
                                        "check the udev rule (dist/70-zodez.rules) and replug it");
  }
  ~PadLink() { channel_.Close(); }
  PadLink(const PadLink&) = delete;
  PadLink& operator=(const PadLink&) = delete;
  HubLightProtocol& Protocol() { return protocol_; }

 private:
  PresentDevice device_;
  DeviceCommandChannel channel_;
  HubLightProtocol protocol_;
};

// The selected pad profile, loaded as the pad page loads it.
class PadProfile {
 public:
  explicit PadProfile(const AppPaths& paths)
      : list_(paths.KindFolder(DeviceKindFolder::ZodezPad), paths.DefaultDocument(DeviceKindFolder::ZodezPad),
              profile_kind::kMousePad) {
    // Only kWriteFailed is fatal; other Init results let loading continue with the list's
    // selection.
    if (list_.Init() == ProfileResult::kWriteFailed)
      FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
    // The data is pointed at the default document, the selected profile and device index 0 before
    // its device section is loaded, and the light settings are read last, from that loaded
    // section.
    data_.SetDefaultDocumentPath(paths.DefaultDocument(DeviceKindFolder::ZodezPad));
    data_.SetProfilePath(list_.SelectedProfilePath());
    data_.SetDeviceIndex(0);
    data_.LoadDeviceSection(list_.SelectedProfilePath());
    data_.ReadLightSettings();
  }
  CBasicProfiledata& Data() { return data_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }

 private:
  ProfileList list_;
  CBasicProfiledata data_;
};

int Show(CommandContext& context) {
  // Show demands device ownership even though it only reads.
  context.session.RequireDeviceOwnership();
  PadLink link(context.session);
  PadProfile profile(context.session.Paths());
  const auto record = link.Protocol().ReadHubLightRecord();
  if (!record) throw CliError(kExitDeviceFailed, "the mouse pad did not answer the light record read; replug it");
  Json::Value json;
  json["profile"] = profile.Entry().name;
  // The slot is the raw byte at kSlotAt in the record, printed as a number.
  json["slot"] = record->bytes[HubLightRecord::kSlotAt];
  // Both the pad's current record and the profile's stored settings are reported, with the flag
  // false for the device and true for the profile, so a mismatch between them shows.
  json["lighting"] = LightJson(record->ToLightSettings(), false);
  json["profileLighting"] = LightJson(profile.Data().CurrentLightSettings(), true);
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
    return kExitOk;
  }
  // The text form reads the slot back from the JSON built above rather than from the record.
  context.out.Stream() << "Profile: " << profile.Entry().name << "\nRecord slot: " << json["slot"].asInt()
                       << "\nLighting (pad): " << LightSentence(json["lighting"])
                       << "\nLighting (profile): " << LightSentence(json["profileLighting"]) << "\n";
  return kExitOk;
}

int SetLighting(CommandContext& context, CommandWords words) {
  // Everything the line says is checked before anything is changed.
  const PadLightChange change =
      ParseLightChange(words, "pad lighting MODE [--brightness N] [--speed N] [--color RRGGBB] ...");

  context.session.RequireDeviceOwnership();
  PadLink link(context.session);
  PadProfile profile(context.session.Paths());
  PadEditor editor(profile.Data(), link.Protocol());
  // The write is noted before ChangeLighting, so it counts even when the edit then fails.
  context.session.NoteDeviceWrite();
  const PadEditOutcome outcome = editor.ChangeLighting(change);
  FailUnlessDone(outcome, profile.Data().GetProfilePath(), "mouse pad");
  // The report shows outcome.light, the lighting the editor ended with, not the parsed change.
  const Json::Value json = LightJson(outcome.light, true);
  context.out.Report("Lighting set: " + LightSentence(json) + ".", json);
  return kExitOk;
}

}  // namespace

int RunPadCommand(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("pad needs a sub-command; see zodezctl pad --help");
  const std::string sub = words[0];
  if (sub == "show") {
    words.RejectUnknownOptions();
    // One word is taken by the sub-command, then no operands are allowed.
    words.ExpectOperands(1, 0, 0, "pad show");
    return Show(context);
  }
  // The word list goes to SetLighting unchecked; ParseLightChange reads its options.
  if (sub == "lighting") return SetLighting(context, std::move(words));
  UsageFail("unknown pad command \"" + sub + "\"; see zodezctl pad --help");
}

}  // namespace zodez::ctl
