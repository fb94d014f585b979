// zodezctl headset audio ...: show the headset's microphone and monitoring
// settings and change them through the headset audio editor, the way the
// audio panel does: stored in the selected headset profile, saved, then
// applied to the headset's sound card (its ALSA mixer, or the emulated
// headset's audio library under --emulate headset). The equaliser and voice
// changer are built in the sound server and live while a program holds
// them: this run (with --hold), the application, or the server itself once
// kept ("keep on").

#include <pthread.h>

#include <csignal>
#include <iostream>

#include "cli_error.h"
#include "commands.h"
#include "editors/headset_audio_editor.h"
#include "headset_profile.h"
#include "profile/json_file.h"

namespace zodez::ctl {
namespace {

// The audio control of the connected headset, started and bound to its card.
std::unique_ptr<AudioControl> ConnectAudio(Session& session) {
  const PresentDevice headset = session.RequireDevice(KindByName("headset"));
  std::unique_ptr<AudioControl> audio = session.CreateAudioControl();
  // Connect is tried only after Start succeeds, so the result named in the error is the first one
  // that failed.
  AudioResult result = audio->Start();
  if (result == AudioResult::Ok) result = audio->Connect({headset.row.vendorId, headset.row.productId});
  if (result != AudioResult::Ok)
    throw CliError(kExitDeviceFailed, "the headset was found but its sound card could not be used (" +
                                          std::string(AudioResultName(result)) +
                                          "); check that its USB audio card is listed by \"aplay -l\"");
  return audio;
}

// A select of 0 means muted and any other value means on; for example, select 1 gives muted false.
Json::Value ChannelJson(int level, int select) {
  Json::Value json;
  json["level"] = level;
  json["muted"] = select == 0;
  return json;
}

// Readings the card could not give become JSON null, which ChannelSentence prints as "unreadable".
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
  // Names keep their order, so userEqualizer can index userNames directly, as EqualizerSentence
  // does.
  for (const std::wstring& name : state.names) names.append(NarrowText(name));
  return json;
}

// What the card plays; null where it cannot say.
Json::Value CardEqualizerJson(AudioControl& audio) {
  bool enabled = false;
  AudioEqCurve bands{};
  // Any failure yields a null value rather than a partial document.
  if (audio.GetEqualizer(enabled, bands) != AudioResult::Ok) return {};
  Json::Value json;
  json["enabled"] = enabled;
  Json::Value& list = json["bands"] = Json::Value(Json::arrayValue);
  for (int32_t band : bands) list.append(band);
  return json;
}

Json::Value CardVoiceJson(AudioControl& audio) {
  bool enabled = false;
  int type = 0;
  if (audio.GetVoiceChanger(enabled, type) != AudioResult::Ok) return {};
  Json::Value json;
  json["enabled"] = enabled;
  // Adding one moves the card's type onto the 1-4 scale that the command line and kVoiceNames use,
  // so a card type of 3 is shown as voice 4.
  json["voice"] = type + 1;
  return json;
}

std::string ChannelSentence(const Json::Value& channel) {
  // Null entries print as "unreadable"; otherwise the muted flag picks between "muted" and "on".
  const std::string level = channel["level"].isNull() ? "unreadable" : channel["level"].asString();
  const std::string muted = channel["muted"].isNull() ? "unreadable" : channel["muted"].asBool() ? "muted" : "on";
  return "level " + level + ", " + muted;
}

std::string EqualizerSentence(const Json::Value& eq) {
  // Any type other than the user type is shown as a preset number.
  if (eq["type"].asInt() != HeadsetAudioEditor::kUserEqType) return "preset " + eq["type"].asString();
  const int user = eq["userEqualizer"].asInt();
  // A negative userEqualizer means the user type has no curve chosen.
  if (user < 0) return "user curve (none chosen, flat)";
  return "user curve \"" + eq["userNames"][static_cast<Json::ArrayIndex>(user)].asString() + "\"";
}

// " (not served: why)" after an effect the show document says is not served.
std::string NotServedNote(const Json::Value& shown, const char* key) {
  // The "unavailable" reason is filled only when a feature bit is clear, so an empty reason leaves
  // just " (not served here)".
  if (shown["supported"][key].asBool()) return {};
  const std::string why = shown["unavailable"][key].asString();
  return " (not served here" + (why.empty() ? std::string() : ": " + why) + ")";
}

int Show(CommandContext& context) {
  // Ownership is checked before the card is opened, in the same order as Change and Effects.
  context.session.RequireDeviceOwnership();
  std::unique_ptr<AudioControl> audio = ConnectAudio(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetAudioEditor editor(profile.Data(), *audio);
  const HeadsetSystemSettings settings = editor.Current();
  // The document pairs the card's readings (mic, monitor) with the profile's stored settings
  // (profileMic, profileMonitor) so the two can be compared.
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
  json["equalizer"] = CardEqualizerJson(*audio);
  json["voiceChanger"] = CardVoiceJson(*audio);
  json["keepEffects"] = audio->KeepsEffectsAfterExit();
  // Only effects whose feature bit is clear get an entry under "unavailable".
  for (const auto& [key, bit] : {std::pair("equalizer", audio_feature::kEqualizer),
                                 std::pair("voiceChanger", audio_feature::kVoiceChanger)}) {
    if ((features & bit) == 0) json["unavailable"][key] = audio->FeatureUnavailableReason(bit);
  }
  Json::Value& supported = json["supported"];
  supported["micLevel"] = (features & audio_feature::kMicLevel) != 0;
  supported["micMute"] = (features & audio_feature::kMicMute) != 0;
  supported["monitorLevel"] = (features & audio_feature::kMonitorLevel) != 0;
  supported["monitorMute"] = (features & audio_feature::kMonitorMute) != 0;
  supported["equalizer"] = (features & audio_feature::kEqualizer) != 0;
  supported["voiceChanger"] = (features & audio_feature::kVoiceChanger) != 0;
  // The JSON document also carries the card's own equaliser and voice changer state, which the
  // text output leaves out.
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
                       << NotServedNote(json, "equalizer")
                       << "\nVoice changer (profile): "
                       << (settings.magicEnable != 0 ? "on, voice " + std::to_string(settings.magicType) : std::string("off"))
                       << NotServedNote(json, "voiceChanger")
                       << "\nKept by the sound server after exit: " << (json["keepEffects"].asBool() ? "yes" : "no") << "\n";
  return kExitOk;
}

HeadsetAudioOutcome Apply(HeadsetAudioEditor& editor, bool mic, bool level, int value) {
  // For mute, value is the 0 or 1 from ParseOnOff, and any nonzero value mutes.
  if (level) return mic ? editor.SetMicLevel(value) : editor.SetMonitorLevel(value);
  return mic ? editor.SetMicMuted(value != 0) : editor.SetMonitorMuted(value != 0);
}

// "mic level N", "mic mute on|off", "monitor level N", "monitor mute on|off".
int Change(CommandContext& context, CommandWords words) {
  words.RejectUnknownOptions();
  // The first word is the channel, followed by exactly two more (what and the value), so words[2]
  // below exists.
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
  // ParseOnOff's bool becomes 1 or 0, so one int can carry either kind of value into Apply.
  const int value = level ? static_cast<int>(ParseNumber(words[2], 0, HeadsetAudioEditor::kMaxLevel, "N"))
                          : ParseOnOff(words[2], "mute");

  context.session.RequireDeviceOwnership();
  std::unique_ptr<AudioControl> audio = ConnectAudio(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetAudioEditor editor(profile.Data(), *audio);
  context.session.NoteDeviceWrite();
  const HeadsetAudioOutcome outcome = Apply(editor, mic, level, value);
  const char* title = mic ? "microphone" : "monitoring";
  // FileFail and the throw both leave the function, so no case falls through into the next one.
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
  // The report is built from the settings the outcome returns, that is, the values after the
  // change.
  const HeadsetSystemSettings& s = outcome.settings;
  const Json::Value json =
      mic ? ChannelJson(s.micInValue, s.micInSelect) : ChannelJson(s.micMonitorValue, s.micMonitorSelect);
  Json::Value document;
  document[mic ? "mic" : "monitor"] = json;
  context.out.Report(std::string(mic ? "Microphone" : "Monitoring") + " set: " + ChannelSentence(json) + ".", document);
  return kExitOk;
}

// ----------------------------------------------- equaliser, voice changer

// One effects line, checked whole before anything is touched.
struct EffectLine {
  // What::Preset is the default, and ParseEq leaves it unchanged for "eq preset".
  enum class What { Preset, User, Band, EqOff, EqOn, Voice, Keep } what = What::Preset;
  int number = 0;     // preset 1-12, band 1-10, voice 1-4 (0: the profile's)
  int value = 0;      // the band's dB
  std::wstring name;  // the user curve
  // Stays -1 until Effects looks up the name once the profile is loaded.
  int slot = -1;      // ... found in the profile
  bool on = true;     // voice, keep
  bool hold = false;
};

// Indexed by voice type minus one, so type 4 is "robot".
constexpr const char* kVoiceNames[] = {"male", "female", "child", "robot"};

EffectLine ParseEq(const CommandWords& words) {
  EffectLine line;
  // A missing second word leaves what empty, which ends in the usage error below with "".
  const std::string what = words.Size() > 1 ? words[1] : "";
  if (what == "preset") {
    // Skips "eq preset" and requires exactly one number after it.
    words.ExpectOperands(2, 1, 1, "headset audio eq preset 1-12");
    line.number = static_cast<int>(ParseNumber(words[2], 1, HeadsetAudioEditor::kPresetCount, "the preset"));
  } else if (what == "user") {
    words.ExpectOperands(2, 1, 1, "headset audio eq user NAME");
    line.what = EffectLine::What::User;
    line.name = WidenText(words[2]);
  } else if (what == "band") {
    words.ExpectOperands(2, 2, 2, "headset audio eq band 1-10 DB");
    line.what = EffectLine::What::Band;
    line.number = static_cast<int>(ParseNumber(words[2], 1, kAudioEqBands, "the band"));
    // Both the band and the dB are range-checked here; ApplyBand later uses number - 1 as the
    // index.
    line.value = static_cast<int>(ParseNumber(words[3], HeadsetAudioEditor::kMinBand, HeadsetAudioEditor::kMaxBand, "DB"));
  } else if (what == "on" || what == "off") {
    words.ExpectOperands(2, 0, 0, "headset audio eq on|off");
    line.what = what == "on" ? EffectLine::What::EqOn : EffectLine::What::EqOff;
  } else {
    UsageFail("headset audio eq takes preset N, user NAME, band J DB, on or off, not \"" + what + "\"");
  }
  return line;
}

EffectLine ParseVoice(const CommandWords& words) {
  words.ExpectOperands(1, 1, 1, "headset audio voice on|off|male|female|child|robot|1-4");
  EffectLine line;
  line.what = EffectLine::What::Voice;
  const std::string& word = words[1];
  if (word == "on" || word == "off") {
    line.on = word == "on";
    return line;
  }
  // Either the name or the digit is accepted, so "robot" and "4" both give 4. On and off leave
  // number at 0, which means the profile's own voice type.
  for (int type = 1; type <= HeadsetAudioEditor::kVoiceTypes; ++type) {
    if (word == kVoiceNames[type - 1] || word == std::to_string(type)) {
      line.number = type;
      return line;
    }
  }
  UsageFail("headset audio voice takes on, off, male, female, child, robot or 1-4, not \"" + word + "\"");
}

EffectLine ParseEffectLine(CommandWords& words) {
  const std::string group = words[0];
  // --hold is taken out before RejectUnknownOptions so it is not refused. For "keep" it is not
  // taken out, so "--hold" there is reported as an unknown option.
  const bool hold = group != "keep" && words.TakeFlag("--hold");
  words.RejectUnknownOptions();
  EffectLine line;
  if (group == "eq") {
    line = ParseEq(words);
  } else if (group == "voice") {
    line = ParseVoice(words);
  } else {
    words.ExpectOperands(1, 1, 1, "headset audio keep on|off");
    line.what = EffectLine::What::Keep;
    line.on = ParseOnOff(words[1], "keep");
  }
  line.hold = hold;
  return line;
}

// The user curve named NAME (letter case aside), or a usage error listing them.
int UserCurveSlot(HeadsetAudioEditor& editor, const std::wstring& name) {
  const int slot = editor.FindUserEq(name);
  if (slot >= 0) return slot;
  std::string known;
  // Known names are joined with ", "; if there are none, the error says "it has none".
  for (const std::wstring& n : editor.EqState().names) known += (known.empty() ? "" : ", ") + NarrowText(n);
  UsageFail("the profile has no user curve \"" + NarrowText(name) + "\" (" +
            (known.empty() ? std::string("it has none") : "it has " + known) + ")");
}

struct EffectResult {
  HeadsetAudioStatus status = HeadsetAudioStatus::Done;
  AudioResult deviceResult = AudioResult::Ok;
  uint32_t feature = audio_feature::kEqualizer;  // what the line reaches; 0: keeping them
  std::string sentence;
  Json::Value document;
  bool stored = true;  // the profile has what was played
};

// A moved band over a chosen user curve overwrites that curve, as the
// page's save does; over anything else it plays the changed curve as the
// unsaved user type, storing nothing.
EffectResult ApplyBand(HeadsetAudioEditor& editor, const EffectLine& line) {
  const HeadsetEqState state = editor.EqState();
  EqCurve curve = state.curve;
  // Band 3 writes index 2; ParseEq has already limited number to 1..kAudioEqBands.
  curve[static_cast<std::size_t>(line.number - 1)] = line.value;
  EffectResult result;
  // Only the user type with a chosen curve is saved to that curve. A save failure is reported
  // before a device failure.
  if (state.eqType == HeadsetAudioEditor::kUserEqType && state.userEq >= 0) {
    const UserEqSave save = editor.SaveUserEq(L"", curve, state.userEq);
    result.status = save.result == UserEqSaveResult::NotSaved ? HeadsetAudioStatus::NotSaved
                    : save.deviceResult != AudioResult::Ok   ? HeadsetAudioStatus::NotApplied
                                                             : HeadsetAudioStatus::Done;
    result.deviceResult = save.deviceResult;
  } else {
    // Otherwise the curve is only played, so stored is false and the sentence says so.
    result.deviceResult = editor.PreviewCurve(curve);
    result.status = result.deviceResult == AudioResult::Ok ? HeadsetAudioStatus::Done : HeadsetAudioStatus::NotApplied;
    result.stored = false;
  }
  // EqState is read after the change, and "played" holds the curve that was sent, which differs
  // from the stored curve when nothing was saved.
  result.document["equalizer"] = EqualizerJson(editor.EqState());
  Json::Value& bands = result.document["equalizer"]["played"] = Json::Value(Json::arrayValue);
  for (int32_t band : curve) bands.append(band);
  result.sentence = "Equaliser band " + std::to_string(line.number) + " set to " + std::to_string(line.value) +
                    (result.stored ? " in the chosen user curve." : " (played as the user type, not stored: no user curve is chosen).");
  return result;
}

EffectResult FromOutcome(const HeadsetAudioOutcome& outcome) {
  EffectResult result;
  result.status = outcome.status;
  result.deviceResult = outcome.deviceResult;
  return result;
}

EffectResult ApplyEffectLine(HeadsetAudioEditor& editor, AudioControl& audio, const EffectLine& line) {
  using What = EffectLine::What;
  EffectResult result;
  switch (line.what) {
    case What::Preset:
      // FromOutcome leaves feature at kEqualizer, so a failure here is reported as the
      // equaliser's.
      result = FromOutcome(editor.SelectPreset(line.number));
      break;
    case What::User:
      result = FromOutcome(editor.ApplyUserEq(line.slot));
      break;
    case What::Band:
      return ApplyBand(editor, line);
    case What::EqOn:
    case What::EqOff:
      // Only an AudioResult comes back here, so a failure can only map to NotApplied, never
      // NotSaved.
      result.deviceResult = editor.SetEqualizerEnabled(line.what == What::EqOn);
      if (result.deviceResult != AudioResult::Ok) result.status = HeadsetAudioStatus::NotApplied;
      break;
    case What::Voice: {
      const HeadsetSystemSettings now = editor.Current();
      // The changer is on when a voice is named or "on" is given, and off for "off". Without a
      // named voice it keeps the profile's type: "voice on" reuses magicType, while "voice child"
      // sets 3.
      const bool on = line.number > 0 || line.on;
      result = FromOutcome(editor.SetVoiceChanger(on, line.number > 0 ? line.number : now.magicType));
      result.feature = audio_feature::kVoiceChanger;
      // Settings are read again after the change; the name lookup relies on magicType being 1-4
      // whenever the changer is enabled.
      const HeadsetSystemSettings s = editor.Current();
      result.document["voiceChanger"]["enabled"] = s.magicEnable != 0;
      result.document["voiceChanger"]["voice"] = s.magicType;
      result.sentence = s.magicEnable != 0 ? "Voice changer on: " + std::string(kVoiceNames[s.magicType - 1]) + "."
                                           : std::string("Voice changer off.");
      return result;
    }
    case What::Keep: {
      // What is kept is what plays: the profile's effects first.
      result.deviceResult = editor.ApplyEffects();
      // The keep setting is sent only if replaying the profile's effects succeeded.
      if (result.deviceResult == AudioResult::Ok) result.deviceResult = audio.SetKeepEffectsAfterExit(line.on);
      if (result.deviceResult != AudioResult::Ok) result.status = HeadsetAudioStatus::NotApplied;
      // A feature of 0 marks a keep line, which ReportEffectFailure words differently.
      result.feature = 0;
      result.stored = false;
      result.document["keepEffects"] = audio.KeepsEffectsAfterExit();
      result.sentence = line.on ? "The sound server keeps the equaliser and voice changer after Zodez ends."
                                : "The equaliser and voice changer now end with the program that plays them.";
      return result;
    }
  }
  const HeadsetEqState state = editor.EqState();
  result.document["equalizer"] = EqualizerJson(state);
  // The enabled flag comes from the line itself, not from a reading of the card.
  result.document["equalizer"]["enabled"] = line.what != What::EqOff;
  Json::Value eq = result.document["equalizer"];
  result.sentence = line.what == What::EqOff ? "Equaliser off (bypassed)."
                                             : "Equaliser set: " + EqualizerSentence(eq) + ".";
  return result;
}

// Held signals wait for sigwait; threads started later (the sound
// server's) inherit the mask, so none of them is ended by one.
sigset_t BlockTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

void ReportEffectFailure(const EffectResult& result, AudioControl& audio, const std::string& profilePath) {
  // A save failure is reported first, because in that case nothing reached the headset.
  if (result.status == HeadsetAudioStatus::NotSaved)
    FileFail("cannot write the profile " + profilePath + "; nothing was sent to the headset");
  // For a keep line, the reason is asked of the equaliser feature, and an Unsupported result gets
  // its own message.
  if (result.feature == 0) {
    const std::string why = audio.FeatureUnavailableReason(audio_feature::kEqualizer);
    if (result.deviceResult == AudioResult::Unsupported)
      throw CliError(kExitDeviceFailed, "the equaliser and voice changer are not built in the sound server here, so "
                                        "nothing can be kept" + (why.empty() ? std::string() : " (" + why + ")"));
    throw CliError(kExitDeviceFailed, "the sound server did not take the keep setting (" +
                                          (why.empty() ? std::string(AudioResultName(result.deviceResult)) : why) + ")");
  }
  // A cleared feature bit means the effect is not built in the sound server, and its reason
  // replaces the result name; an empty reason falls back to the result name.
  const bool served = (audio.GetSupportFeature() & result.feature) != 0;
  const char* title = result.feature == audio_feature::kVoiceChanger ? "voice changer" : "equaliser";
  std::string why = served ? std::string(AudioResultName(result.deviceResult)) : audio.FeatureUnavailableReason(result.feature);
  if (why.empty()) why = AudioResultName(result.deviceResult);
  // The "profile keeps the change" wording is used only when the profile stored what was played.
  throw CliError(kExitDeviceFailed, std::string(result.stored ? "the profile keeps the change, but the " : "the ") +
                                        title + (served ? " did not take it (" : " is not served here (") + why + ")");
}

int Effects(CommandContext& context, CommandWords words) {
  // The whole line is parsed, so any usage error is raised, before the headset is touched.
  EffectLine line = ParseEffectLine(words);
  std::optional<sigset_t> held;
  // The signals are blocked before ConnectAudio starts the sound server's threads, so those
  // threads inherit the mask and a signal reaches only the sigwait below.
  if (line.hold) held = BlockTerminationSignals();

  context.session.RequireDeviceOwnership();
  std::unique_ptr<AudioControl> audio = ConnectAudio(context.session);
  HeadsetProfile profile(context.session.Paths());
  HeadsetAudioEditor editor(profile.Data(), *audio);
  // An unknown curve name is a usage error raised before NoteDeviceWrite and before anything is
  // sent.
  if (line.what == EffectLine::What::User) line.slot = UserCurveSlot(editor, line.name);
  context.session.NoteDeviceWrite();
  EffectResult result = ApplyEffectLine(editor, *audio, line);
  // ReportEffectFailure ends every path by throwing, so the code below runs only when the status
  // is Done.
  if (result.status != HeadsetAudioStatus::Done) ReportEffectFailure(result, *audio, profile.Data().GetProfilePath().string());

  const bool kept = audio->KeepsEffectsAfterExit();
  result.document["held"] = line.hold;
  result.document["kept"] = kept;
  std::string note;
  // The note applies only to lines that start an effect playing, so keep lines and "eq off" get no
  // note.
  const bool plays = line.what != EffectLine::What::Keep && line.what != EffectLine::What::EqOff;
  if (plays && !line.hold && !kept)
    note = " It plays while Zodez runs (or zodezctl with --hold), unless kept with \"zodezctl headset audio keep on\".";
  context.out.Report(result.sentence + note, result.document);
  // With --hold the run waits here until a signal arrives; without it the function returns now.
  if (!held) return kExitOk;

  // On stderr under --json, so the document stays the only output.
  std::ostream& tell = context.out.JsonMode() ? std::cerr : context.out.Stream();
  tell << "Holding the effects in place until Ctrl+C (SIGINT) or SIGTERM"
       << (kept ? "; the sound server keeps them after that." : "; they are removed then.") << std::endl;
  int signal = 0;
  // Either of the blocked signals ends the wait, whichever arrives; the effects are stopped
  // explicitly only on this path.
  sigwait(&*held, &signal);
  audio->Stop();
  return kExitOk;
}

int RunAudio(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("headset audio needs a sub-command; see zodezctl headset audio --help");
  if (words[0] == "show") {
    words.RejectUnknownOptions();
    words.ExpectOperands(1, 0, 0, "headset audio show");
    return Show(context);
  }
  // Any other sub-command is treated as a mic or monitor change, and Change refuses an unknown
  // channel.
  if (words[0] == "eq" || words[0] == "voice" || words[0] == "keep") return Effects(context, std::move(words));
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
