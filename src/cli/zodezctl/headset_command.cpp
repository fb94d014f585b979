// zodezctl headset show|lighting: the headset's lighting, changed through
// the headset editor the way the headset page does it (checked, saved in
// the selected headset profile, the light record written). The hub has no
// effect engine: the running application streams its lights, so a change
// made here also sends the still frame of the effect's first step, which
// the hub shows until the application streams again. "headset audio ..."
// is headset_audio_command.cpp.

#include "cli_error.h"
#include "commands.h"
#include "editors/headset_editor.h"
#include "emulator/device_model.h"
#include "emulator/virtual_bus.h"
#include "headset_profile.h"
#include "hub_lighting.h"
#include "lighting/channel_report_sink.h"

namespace zodez::ctl {
namespace {

constexpr std::chrono::milliseconds kReportTimeout{100};

// The connected headset's command channel and light record.
class HeadsetLink {
 public:
  explicit HeadsetLink(Session& session)
      : device_(session.RequireDevice(KindByName("headset"))), protocol_(channel_) {
    if (!channel_.Open(device_.path, false))
      throw CliError(kExitDeviceFailed, "the headset was found but its command interface did not open; "
                                        "check the udev rule (dist/70-zodez.rules) and replug it");
  }
  ~HeadsetLink() { channel_.Close(); }
  HeadsetLink(const HeadsetLink&) = delete;
  HeadsetLink& operator=(const HeadsetLink&) = delete;
  HubLightProtocol& Protocol() { return protocol_; }
  DeviceCommandChannel& Channel() { return channel_; }

 private:
  PresentDevice device_;
  DeviceCommandChannel channel_;
  HubLightProtocol protocol_;
};

// What the emulated headset's lights hold (target 0x22; the hub mirrors
// both targets), or null on a real headset, whose lights cannot be read.
Json::Value LightsJson(const Session& session) {
  if (!session.Bus()) return Json::Value();
  const std::shared_ptr<EmulatedDevice> headset = session.Bus()->FindDevice(EmulatedKind::Headset);
  if (!headset) return Json::Value();
  const std::vector<uint8_t> memory = headset->ReadArea(DeviceArea::LightMemory);
  Json::Value lights(Json::arrayValue);
  for (std::size_t i = 0; i < emulated::kHubLightCount; ++i) {
    uint8_t rgb[3] = {};
    for (int colour = 0; colour < 3; ++colour) {
      const int at = emulated::HubLightMemoryOffset(lighting::hub_report::kTargetA, colour, i);
      if (at >= 0 && static_cast<std::size_t>(at) < memory.size()) rgb[colour] = memory[static_cast<std::size_t>(at)];
    }
    lights.append(ColorText(rgb[0], rgb[1], rgb[2]));
  }
  return lights;
}

Json::Value LightListJson(CRe6533Profiledata& profile) {
  Json::Value list(Json::arrayValue);
  for (const LightListEntry& e : profile.ReadLightList()) {
    if (e.present == 0) {
      list.append(Json::Value());
      continue;
    }
    Json::Value element;
    element["mode"] = e.mode;
    element["brightness"] = e.brightness;
    element["speed"] = e.speed;
    element["multicolor"] = e.multiColor != 0;
    element["color"] = ColorText(e.red, e.green, e.blue);
    list.append(element);
  }
  return list;
}

int Show(CommandContext& context) {
  context.session.RequireDeviceOwnership();
  HeadsetLink link(context.session);
  HeadsetProfile profile(context.session.Paths());
  const auto record = link.Protocol().ReadHubLightRecord();
  if (!record) throw CliError(kExitDeviceFailed, "the headset did not answer the light record read; replug it");
  Json::Value json;
  json["profile"] = profile.Entry().name;
  json["slot"] = record->bytes[HubLightRecord::kSlotAt];
  json["lighting"] = LightJson(record->ToLightSettings(), false);
  json["profileLighting"] = LightJson(profile.Data().CurrentLightSettings(), true);
  json["lightList"] = LightListJson(profile.Data());
  json["lights"] = LightsJson(context.session);
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
    return kExitOk;
  }
  std::ostream& out = context.out.Stream();
  out << "Profile: " << profile.Entry().name << "\nRecord slot: " << json["slot"].asInt()
      << "\nLighting (headset record): " << LightSentence(json["lighting"])
      << "\nLighting (profile): " << LightSentence(json["profileLighting"])
      << "\nPer-light list: " << json["lightList"].size() << " entries\n";
  if (json["lights"].isArray()) {
    out << "Lights now:";
    for (const Json::Value& light : json["lights"]) out << " " << light.asString();
    out << "\n";
  }
  return kExitOk;
}

// The hub shows the effect's first step until the application streams it.
// Light reports are not answered: the record read after them returns once
// the hub has taken every report before it.
bool SendStillFrame(HeadsetEditor& editor, HeadsetLink& link) {
  lighting::ChannelReportSink sink(link.Channel());
  for (const lighting::HubLightReport& report : editor.StillFrame())
    if (!sink.SendReport(report, kReportTimeout)) return false;
  return link.Protocol().ReadHubLightRecord().has_value();
}

int SetLighting(CommandContext& context, CommandWords words) {
  // Everything the line says is checked before anything is changed.
  const PadLightChange change =
      ParseLightChange(words, "headset lighting MODE [--brightness N] [--speed N] [--color RRGGBB] ...");
  context.session.RequireDeviceOwnership();
  HeadsetLink link(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetEditor editor(profile.Data(), link.Protocol());
  context.session.NoteDeviceWrite();
  const PadEditOutcome outcome = editor.ChangeLighting(change);
  FailUnlessDone(outcome, profile.Data().GetProfilePath(), "headset");
  if (!SendStillFrame(editor, link))
    throw CliError(kExitDeviceFailed, "the profile and the light record keep the change, but the headset's "
                                      "lights did not take it; replug it");
  const Json::Value json = LightJson(outcome.light, true);
  context.out.Report("Lighting set: " + LightSentence(json) + ".", json);
  return kExitOk;
}

}  // namespace

int RunHeadsetGroup(CommandContext& context, CommandWords words) {
  const std::string sub = words.Size() > 0 ? words[0] : std::string();
  if (sub == "show") {
    words.RejectUnknownOptions();
    words.ExpectOperands(1, 0, 0, "headset show");
    return Show(context);
  }
  if (sub == "lighting") return SetLighting(context, std::move(words));
  return RunHeadsetCommand(context, std::move(words));
}

}  // namespace zodez::ctl
