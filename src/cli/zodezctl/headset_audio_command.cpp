// zodezctl headset audio ...: show the headset's microphone and monitoring
// settings and change them through the headset audio editor, the way the
// audio panel does: stored in the selected headset profile, saved, then
// applied to the headset's sound card (its ALSA mixer, or the emulated
// headset's audio library under --emulate headset).

#include "cli_error.h"
#include "commands.h"
#include "editors/headset_audio_editor.h"
#include "profile/json_file.h"
#include "profile/profile_list.h"

namespace zodez::ctl {
namespace {

// The selected headset profile, loaded as the headset page loads it.
class HeadsetProfile {
 public:
  explicit HeadsetProfile(const AppPaths& paths)
      : list_(paths.KindFolder(DeviceKindFolder::HD), paths.DefaultDocument(DeviceKindFolder::HD),
              profile_kind::kHeadset) {
    if (list_.Init() == ProfileResult::kWriteFailed)
      FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
    data_.SetDefaultDocumentPath(paths.DefaultDocument(DeviceKindFolder::HD));
    data_.SetProfilePath(list_.SelectedProfilePath());
    data_.SetDeviceIndex(0);
    data_.LoadDeviceSection(list_.SelectedProfilePath());
    data_.ReadHeadsetSystemSettings();
  }
  CRe6533Profiledata& Data() { return data_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }

 private:
  ProfileList list_;
  CRe6533Profiledata data_;
};

// The audio control of the connected headset, started and bound to its card.
std::unique_ptr<AudioControl> ConnectAudio(Session& session) {
  const PresentDevice headset = session.RequireDevice(KindByName("headset"));
  std::unique_ptr<AudioControl> audio = session.CreateAudioControl();
  AudioResult result = audio->Start();
  if (result == AudioResult::Ok) result = audio->Connect({headset.row.vendorId, headset.row.productId});
  if (result != AudioResult::Ok)
    throw CliError(kExitDeviceFailed, "the headset was found but its sound card could not be used (" +
                                          std::string(AudioResultName(result)) +
                                          "); check that its USB audio card is listed by \"aplay -l\"");
  return audio;
}

Json::Value ChannelJson(int level, int select) {
  Json::Value json;
  json["level"] = level;
  json["muted"] = select == 0;
  return json;
}

Json::Value ReadingJson(const std::optional<int>& level, const std::optional<bool>& muted) {
  Json::Value json;
  json["level"] = level ? Json::Value(*level) : Json::Value();
  json["muted"] = muted ? Json::Value(*muted) : Json::Value();
  return json;
}

// The equaliser the profile keeps: type 1-12 a preset, 13 the user curve.
Json::Value EqualizerJson(const HeadsetEqState& state) {
  Json::Value json;
  json["type"] = state.eqType;
  json["userEqualizer"] = state.userEq;
  Json::Value& bands = json["bands"] = Json::Value(Json::arrayValue);
  for (int32_t band : state.curve) bands.append(band);
  Json::Value& names = json["userNames"] = Json::Value(Json::arrayValue);
  for (const std::wstring& name : state.names) names.append(NarrowText(name));
  return json;
}

std::string ChannelSentence(const Json::Value& channel) {
  const std::string level = channel["level"].isNull() ? "unreadable" : channel["level"].asString();
  const std::string muted = channel["muted"].isNull() ? "unreadable" : channel["muted"].asBool() ? "muted" : "on";
  return "level " + level + ", " + muted;
}

std::string EqualizerSentence(const Json::Value& eq) {
  if (eq["type"].asInt() != HeadsetAudioEditor::kUserEqType) return "preset " + eq["type"].asString();
  const int user = eq["userEqualizer"].asInt();
  if (user < 0) return "user curve (none chosen, flat)";
  return "user curve \"" + eq["userNames"][static_cast<Json::ArrayIndex>(user)].asString() + "\"";
}

int Show(CommandContext& context) {
  context.session.RequireDeviceOwnership();
  std::unique_ptr<AudioControl> audio = ConnectAudio(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetAudioEditor editor(profile.Data(), *audio);
  const HeadsetSystemSettings settings = editor.Current();
  const HeadsetAudioReading reading = editor.ReadDevice();
  const uint32_t features = audio->GetSupportFeature();

  Json::Value json;
  json["profile"] = profile.Entry().name;
  json["mic"] = ReadingJson(reading.micLevel, reading.micMuted);
  json["monitor"] = ReadingJson(reading.monitorLevel, reading.monitorMuted);
  json["profileMic"] = ChannelJson(settings.micInValue, settings.micInSelect);
  json["profileMonitor"] = ChannelJson(settings.micMonitorValue, settings.micMonitorSelect);
  json["profileEqualizer"] = EqualizerJson(editor.EqState());
  json["profileVoiceChanger"]["enabled"] = settings.magicEnable != 0;
  json["profileVoiceChanger"]["voice"] = settings.magicType;
  Json::Value& supported = json["supported"];
  supported["micLevel"] = (features & audio_feature::kMicLevel) != 0;
  supported["micMute"] = (features & audio_feature::kMicMute) != 0;
  supported["monitorLevel"] = (features & audio_feature::kMonitorLevel) != 0;
  supported["monitorMute"] = (features & audio_feature::kMonitorMute) != 0;
  supported["equalizer"] = (features & audio_feature::kEqualizer) != 0;
  supported["voiceChanger"] = (features & audio_feature::kVoiceChanger) != 0;
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
    return kExitOk;
  }
  context.out.Stream() << "Profile: " << profile.Entry().name
                       << "\nMicrophone (headset): " << ChannelSentence(json["mic"])
                       << "\nMicrophone (profile): " << ChannelSentence(json["profileMic"])
                       << "\nMonitoring (headset): " << ChannelSentence(json["monitor"])
                       << "\nMonitoring (profile): " << ChannelSentence(json["profileMonitor"])
                       << "\nEqualiser (profile): " << EqualizerSentence(json["profileEqualizer"])
                       << (json["supported"]["equalizer"].asBool() ? "" : " (not served by the sound card)")
                       << "\nVoice changer (profile): "
                       << (settings.magicEnable != 0 ? "on, voice " + std::to_string(settings.magicType) : std::string("off"))
                       << (json["supported"]["voiceChanger"].asBool() ? "" : " (not served by the sound card)") << "\n";
  return kExitOk;
}

HeadsetAudioOutcome Apply(HeadsetAudioEditor& editor, bool mic, bool level, int value) {
  if (level) return mic ? editor.SetMicLevel(value) : editor.SetMonitorLevel(value);
  return mic ? editor.SetMicMuted(value != 0) : editor.SetMonitorMuted(value != 0);
}

// "mic level N", "mic mute on|off", "monitor level N", "monitor mute on|off".
int Change(CommandContext& context, CommandWords words) {
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 2, 2, "headset audio mic|monitor level N|mute on|off");
  const std::string channel = words[0];
  const std::string what = words[1];
  if (channel != "mic" && channel != "monitor")
    UsageFail("unknown headset audio command \"" + channel + "\"; see zodezctl headset audio --help");
  if (what != "level" && what != "mute")
    UsageFail("headset audio " + channel + " takes level N or mute on|off, not \"" + what + "\"");
  const bool mic = channel == "mic";
  // Everything the line says is checked before anything is changed.
  const bool level = what == "level";
  const int value = level ? static_cast<int>(ParseNumber(words[2], 0, HeadsetAudioEditor::kMaxLevel, "N"))
                          : ParseOnOff(words[2], "mute");

  context.session.RequireDeviceOwnership();
  std::unique_ptr<AudioControl> audio = ConnectAudio(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetAudioEditor editor(profile.Data(), *audio);
  context.session.NoteDeviceWrite();
  const HeadsetAudioOutcome outcome = Apply(editor, mic, level, value);
  const char* title = mic ? "microphone" : "monitoring";
  switch (outcome.status) {
    case HeadsetAudioStatus::Done:
      break;
    case HeadsetAudioStatus::NotSaved:
      FileFail("cannot write the profile " + profile.Data().GetProfilePath().string() +
               "; nothing was sent to the headset");
    case HeadsetAudioStatus::NotApplied:
      throw CliError(kExitDeviceFailed, std::string("the profile keeps the change, but the headset's ") + title +
                                            " did not take it (" + std::string(AudioResultName(outcome.deviceResult)) +
                                            ")");
  }
  const HeadsetSystemSettings& s = outcome.settings;
  const Json::Value json =
      mic ? ChannelJson(s.micInValue, s.micInSelect) : ChannelJson(s.micMonitorValue, s.micMonitorSelect);
  Json::Value document;
  document[mic ? "mic" : "monitor"] = json;
  context.out.Report(std::string(mic ? "Microphone" : "Monitoring") + " set: " + ChannelSentence(json) + ".", document);
  return kExitOk;
}

int RunAudio(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("headset audio needs a sub-command; see zodezctl headset audio --help");
  if (words[0] == "show") {
    words.RejectUnknownOptions();
    words.ExpectOperands(1, 0, 0, "headset audio show");
    return Show(context);
  }
  return Change(context, std::move(words));
}

}  // namespace

int RunHeadsetCommand(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("headset needs a sub-command; see zodezctl headset --help");
  const std::string sub = words[0];
  if (sub == "audio")
    return RunAudio(context, CommandWords(std::vector<std::string>(words.Words().begin() + 1, words.Words().end())));
  UsageFail("unknown headset command \"" + sub + "\"; see zodezctl headset --help");
}

}  // namespace zodez::ctl
