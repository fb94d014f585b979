// zodezctl keyboard ...: the keyboard's keys, lighting, options and the
// desktop's key repeat through the keyboard editor, the way the keyboard
// page changes them: checked, saved in the selected keyboard profile, then
// written to the keyboard (the key repeat goes to the desktop instead).
//
// Keys are named by the word of their label ("esc", "f1", "a", "lctrl",
// "numslash", "fn", "m1") or as "pos:N" for key position 0-125.

#include <cctype>
#include <cstdio>
#include <array>
#include <memory>
#include <tuple>

#include "cli_error.h"
#include "commands.h"
#include "editors/keyboard_editor.h"
#include "key_function.h"
#include "platform/key_repeat.h"
#include "profile/button_slots.h"
#include "profile/profile_list.h"

namespace zodez::ctl {
namespace {

using namespace keyboard_layout;

// Three bytes in class, p1, p2 order as six upper-case hex digits, in the same form "code:"
// accepts back.
std::string Hex3(KeyAssignment code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", code.functionClass, code.p1, code.p2);
  return text;
}

// Packs the colour bytes into a code's three fields, so a colour prints as "RRGGBB".
std::string ColorText(uint8_t r, uint8_t g, uint8_t b) { return Hex3({r, g, b}); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The word a position is named by on the command line.
std::string PositionWord(std::size_t position) {
  // A position whose label key is empty can only be named "pos:N". The position must be below
  // kKeyPositions.
  const KeyboardPosition& p = KeyboardPositions()[position];
  return p.labelKey.empty() ? "pos:" + std::to_string(position) : KeyWordOfLabel(p.labelKey);
}

std::size_t ParsePosition(std::string_view rawText) {
  const std::string text = Lower(rawText);
  // rfind at 0 is a prefix test. "pos:" takes 0..kKeyPositions-1; otherwise the first labelled
  // position whose word matches wins.
  if (text.rfind("pos:", 0) == 0) return static_cast<std::size_t>(ParseNumber(text.substr(4), 0, kKeyPositions - 1, "pos:N"));
  for (std::size_t k = 0; k < kKeyPositions; ++k)
    if (!KeyboardPositions()[k].labelKey.empty() && PositionWord(k) == text) return k;
  UsageFail("no keyboard key is called \"" + std::string(rawText) +
            "\"; name it like esc, f1, a, lctrl, numslash, fn, m1, or pos:0-125");
}

// The function syntax of the mouse's buttons, plus the keyboard's own keys
// (key:fn, key:gm, key:color, key:m1-m5) and any code as code:CCPPPP.
KeyAssignment ParseKeyFunction(std::string_view rawText, const FunctionContext& context) {
  const std::string text = Lower(rawText);
  // Exactly six hex digits are read as one number of at most 0xFFFFFF and handed to
  // KeyAssignment::FromInteger.
  if (text.rfind("code:", 0) == 0) {
    const std::string digits = text.substr(5);
    bool ok = digits.size() == 6;
    for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) UsageFail("code: takes six hexadecimal digits (class, p1, p2), not \"" + digits + "\"");
    return KeyAssignment::FromInteger(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
  }
  if (text.rfind("key:", 0) == 0) {
    for (const KeyboardPosition& p : KeyboardPositions()) {
      // Only the keyboard's own keys, whose factory code is not a plain keyboard-key code, are
      // matched here. "key:a" or "key:ctrl+a" finds nothing and goes on to ParseFunction's
      // keyboard syntax.
      if (p.labelKey.empty() || p.factoryCode.functionClass == key_class::kKeyboardKey) continue;
      if (KeyWordOfLabel(p.labelKey) == text.substr(4)) return p.factoryCode;
    }
  }
  return ParseFunction(rawText, context);
}

std::string KeyFunctionSyntax(KeyAssignment code, std::span<const std::string> names) {
  // This mirrors ParseKeyFunction: a code equal to one of those own keys' factory codes prints as
  // "key:" plus its word, so it parses back the same.
  for (const KeyboardPosition& p : KeyboardPositions())
    if (!p.labelKey.empty() && p.factoryCode.functionClass != key_class::kKeyboardKey && p.factoryCode == code)
      return "key:" + KeyWordOfLabel(p.labelKey);
  return FunctionSyntax(code, names);
}

// The connected keyboard: its channel and protocol, configuration read.
class KeyboardLink {
 public:
  explicit KeyboardLink(Session& session)
      : device_(session.RequireDevice(KindByName("keyboard"))), protocol_(channel_) {
    // The link is unusable unless both the open and the configuration read succeed, so the
    // constructor throws rather than leave a half-open link.
    if (!channel_.Open(device_.path, false))
      throw CliError(kExitDeviceFailed, "the keyboard was found but its command interface did not open; "
                                        "check the udev rule (dist/70-zodez.rules) and replug it");
    const int result = protocol_.ReadKeyboardConfiguration();
    if (result != kResultOk)
      throw CliError(kExitDeviceFailed, "the keyboard did not answer the configuration read (result " +
                                            std::to_string(result) + "); replug it and try again");
  }
  // The destructor closes the channel; copying is deleted so that no second object would close the
  // same channel again.
  ~KeyboardLink() { channel_.Close(); }
  KeyboardLink(const KeyboardLink&) = delete;
  KeyboardLink& operator=(const KeyboardLink&) = delete;

  KeyboardDeviceProtocol& Protocol() { return protocol_; }
  const PresentDevice& Device() const { return device_; }

 private:
  PresentDevice device_;
  DeviceCommandChannel channel_;
  KeyboardDeviceProtocol protocol_;
};

// The selected keyboard profile in the keyboard editor.
class KeyboardProfile {
 public:
  explicit KeyboardProfile(const AppPaths& paths)
      : paths_(paths),
        list_(paths.KindFolder(DeviceKindFolder::Keyboard), paths.DefaultDocument(DeviceKindFolder::Keyboard),
              profile_kind::kKeyboard) {
    // Only kWriteFailed is fatal here; the editor then opens the list's selected profile with the
    // kind's default document and folder.
    if (list_.Init() == ProfileResult::kWriteFailed)
      FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
    editor_.Open({list_.SelectedProfilePath(), paths.DefaultDocument(DeviceKindFolder::Keyboard),
                  paths.KindFolder(DeviceKindFolder::Keyboard)});
  }
  KeyboardEditor& Editor() { return editor_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }
  // Changes go to the keyboard from now on; the slot of each key comes from
  // the slot memory of the config folder.
  void Attach(KeyboardLink& link) {
    // Until this call the editor has no protocol. The slot settling needs the connected device's
    // vendor and product ids, so Attach can only follow a successful KeyboardLink.
    editor_.SetProtocol(&link.Protocol());
    const KeySlotMemory memory(paths_.ConfigFolder() / kButtonSlotMemoryFile);
    editor_.SettleSlots(memory, ButtonSlotModel(link.Device().row.vendorId, link.Device().row.productId));
  }

 private:
  AppPaths paths_;
  ProfileList list_;
  KeyboardEditor editor_;
};

void RequireKept(const KeyboardEditResult& result, KeyboardProfile& profile, const std::string& what) {
  // kNotApplied counts as kept, because SetRepeat reports it as "not applied" itself. Every other
  // status ends the command as a usage, file or device error according to where the change
  // stopped.
  switch (result.status) {
    case KeyboardEditStatus::kDone:
    case KeyboardEditStatus::kNotApplied:
      return;
    case KeyboardEditStatus::kRefused: UsageFail("the value is out of range");
    case KeyboardEditStatus::kSaveFailed:
      FileFail("cannot write the profile " + profile.Editor().Files().profile.string() +
               "; nothing was sent to the keyboard");
    case KeyboardEditStatus::kNoDevice: throw CliError(kExitDeviceFailed, "the profile keeps the change, but no keyboard took it");
    case KeyboardEditStatus::kDeviceFailed:
      throw CliError(kExitDeviceFailed, "the profile keeps the change, but the keyboard did not take " + what +
                                            " (result " + std::to_string(result.deviceResult) + ")");
  }
}

// Unlike the shared lighting JSON, this one always carries "effect" and never "direction";
// Sentence does not print it.
Json::Value LightJson(const LightSettings& light) {
  Json::Value json;
  json["mode"] = light.mode;
  json["brightness"] = light.brightness;
  json["speed"] = light.speed;
  json["effect"] = light.effect;
  json["multicolor"] = light.multiColor != 0;
  json["color"] = ColorText(light.red, light.green, light.blue);
  return json;
}

Json::Value OptionsJson(const KeyboardOptions& o) {
  Json::Value json;
  json["polling"] = o.pollingRate;
  json["winlock"] = o.winLock;
  json["wflag"] = o.wFlag;
  json["6key"] = o.key6Flag;
  return json;
}

Json::Value RepeatJson(const KeyboardSystem& system) {
  // The profile stores a repeat value that is turned into a rate step; the delay step and the rate
  // step together give the millisecond timing.
  const int rate = RateStepOfRepeat(system.repeat);
  const KeyRepeatTiming timing = KeyRepeatTimingOf(system.repeatDelay, rate);
  Json::Value json;
  json["delay"] = system.repeatDelay;
  json["rate"] = rate;
  json["delayMs"] = timing.delayMs;
  json["intervalMs"] = timing.intervalMs;
  return json;
}

std::string Sentence(const Json::Value& light) {
  return "mode " + light["mode"].asString() + ", brightness " + light["brightness"].asString() + ", speed " +
         light["speed"].asString() + ", multicolour " + (light["multicolor"].asBool() ? "on" : "off") + ", colour " +
         light["color"].asString();
}

std::string OptionsSentence(const Json::Value& o) {
  const auto onOff = [&](const char* name) { return o[name].asBool() ? "on" : "off"; };
  return "polling option " + o["polling"].asString() + ", Windows-key lock " + onOff("winlock") + ", W flag " +
         onOff("wflag") + ", 6-key flag " + onOff("6key");
}

Json::Value KeyJson(std::size_t k, const KeyListEntry& entry, KeyboardDeviceProtocol& protocol,
                    std::span<const std::string> names) {
  Json::Value json;
  json["key"] = PositionWord(k);
  json["position"] = static_cast<int>(k);
  json["function"] = KeyFunctionSyntax(entry.current, names);
  json["code"] = Hex3(entry.current);
  // A key that the keyboard gives no slot shows a null slot, and a position the protocol holds no
  // code for shows a null deviceCode.
  const uint8_t slot = protocol.Slots()[k];
  json["slot"] = slot == kNoSlot ? Json::Value() : Json::Value(slot);
  const auto held = protocol.DeviceCodeOf(k);
  json["deviceCode"] = held ? Json::Value(Hex3(*held)) : Json::Value();
  return json;
}

int Show(CommandContext& context) {
  // Ownership is asked before the keyboard is opened, and Attach runs before the state read and
  // the key list, which use the protocol's slots.
  context.session.RequireDeviceOwnership();
  KeyboardLink link(context.session);
  KeyboardProfile profile(context.session.Paths());
  profile.Attach(link);
  KeyboardEditor& editor = profile.Editor();
  // The profile's lighting is passed in, and a failed read yields no state, which ends the
  // command.
  const auto state = link.Protocol().ReadKeyboardState(editor.Light());
  if (!state) throw CliError(kExitDeviceFailed, "the keyboard did not answer the settings record read; replug it");
  const std::vector<std::string> names = editor.MacroNames();
  Json::Value json;
  json["profile"] = profile.Entry().name;
  json["slot"] = state->slot;
  json["lighting"] = LightJson(state->light);
  json["options"] = OptionsJson(state->options);
  // The keyboard's record and the profile are reported side by side, so any difference between
  // them shows.
  json["profileLighting"] = LightJson(editor.Light());
  json["profileOptions"] = OptionsJson(editor.System().options);
  json["repeat"] = RepeatJson(editor.System());
  json["keys"] = Json::arrayValue;
  // All positions go into the JSON; the text output below filters them.
  for (std::size_t k = 0; k < kKeyPositions; ++k) json["keys"].append(KeyJson(k, editor.Keys()[k], link.Protocol(), names));
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
    return kExitOk;
  }
  auto& os = context.out.Stream();
  os << "Profile: " << profile.Entry().name << "\nRecord slot: " << int{state->slot}
     << "\nLighting (keyboard): " << Sentence(json["lighting"]) << "\nLighting (profile): " << Sentence(json["profileLighting"])
     << "\nOptions (keyboard): " << OptionsSentence(json["options"])
     << "\nOptions (profile): " << OptionsSentence(json["profileOptions"]) << "\nKey repeat (profile): delay step "
     << json["repeat"]["delay"].asInt() << " (" << json["repeat"]["delayMs"].asUInt() << " ms), rate step "
     << json["repeat"]["rate"].asInt() << " (" << json["repeat"]["intervalMs"].asUInt() << " ms)\nKeys changed from the factory codes:";
  bool any = false;
  for (const Json::Value& key : json["keys"]) {
    const std::size_t k = key["position"].asUInt();
    // Text lists only keys whose current code differs from their default, and it notes keys the
    // keyboard has no slot for.
    if (editor.Keys()[k].current == editor.Keys()[k].defaultCode) continue;
    any = true;
    os << "\n  " << key["key"].asString() << " -> " << key["function"].asString()
       << (key["slot"].isNull() ? " (no slot on this keyboard)" : "");
  }
  // " none" finishes the heading line when no key differs.
  os << (any ? "\n" : " none\n");
  return kExitOk;
}

int SetKey(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 1, 2, "keyboard key KEY [FUNCTION]");
  const std::size_t position = ParsePosition(words[1]);
  context.session.RequireDeviceOwnership();
  KeyboardLink link(context.session);
  KeyboardProfile profile(context.session.Paths());
  KeyboardEditor& editor = profile.Editor();
  const std::vector<std::string> names = editor.MacroNames();
  // Only the KEY operand means a query: it reports the current assignment and writes nothing.
  if (words.Size() == 2) {
    profile.Attach(link);
    context.out.Report(PositionWord(position) + ": " + KeyFunctionSyntax(editor.Keys()[position].current, names) + ".",
                       KeyJson(position, editor.Keys()[position], link.Protocol(), names));
    return kExitOk;
  }
  // "default" means this position's factory code, and the function is parsed before Attach, so a
  // bad function leaves the editor untouched.
  const KeyAssignment code =
      ParseKeyFunction(words[2], {names, KeyboardPositions()[position].factoryCode});
  profile.Attach(link);
  // NoteDeviceWrite comes right before the edit that saves the profile and writes to the keyboard.
  context.session.NoteDeviceWrite();
  RequireKept(editor.SetKey(position, code), profile, "the key table");
  const Json::Value json = KeyJson(position, editor.Keys()[position], link.Protocol(), names);
  std::string sentence = "Key " + PositionWord(position) + " set to " + FunctionName(code, names) + " [" +
                         json["function"].asString() + "].";
  // The key is still saved in the profile; only the keyboard lacks a place for it.
  if (json["slot"].isNull()) sentence += " The keyboard has no slot for this key, so only the profile holds it.";
  context.out.Report(sentence, json);
  return kExitOk;
}

std::array<uint8_t, 3> ParseColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  bool ok = text.size() == 6;
  for (char c : text) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) UsageFail("--color takes six hexadecimal digits RRGGBB, not \"" + std::string(text) + "\"");
  // "#00FF7F" gives 0x00FF7F, so red 0x00, green 0xFF and blue 0x7F.
  const auto value = std::stoul(std::string(text), nullptr, 16);
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

int SetLighting(CommandContext& context, CommandWords words) {
  const auto brightness = words.TakeOption("--brightness");
  const auto speed = words.TakeOption("--speed");
  const auto color = words.TakeOption("--color");
  const auto multicolor = words.TakeOption("--multicolor");
  const auto effect = words.TakeOption("--effect");
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 1, 1, "keyboard lighting MODE [--brightness 0-4] [--speed 0-4] [--color RRGGBB] ...");
  // Everything the line says is checked before anything is changed.
  const auto mode = static_cast<uint8_t>(ParseNumber(words[1], 0, kModeCount - 1, "MODE"));
  const auto level = [](const std::optional<std::string>& text, long max, const char* what) -> std::optional<uint8_t> {
    if (!text) return std::nullopt;
    return static_cast<uint8_t>(ParseNumber(*text, 0, max, what));
  };
  const auto newBrightness = level(brightness, kMaxLevel, "--brightness");
  const auto newSpeed = level(speed, kMaxLevel, "--speed");
  const auto newEffect = level(effect, 255, "--effect");
  const std::optional<bool> newMulticolor =
      multicolor ? std::optional<bool>(ParseOnOff(*multicolor, "--multicolor")) : std::nullopt;
  const std::optional<std::array<uint8_t, 3>> newColor = color ? std::optional(ParseColor(*color)) : std::nullopt;

  context.session.RequireDeviceOwnership();
  KeyboardLink link(context.session);
  KeyboardProfile profile(context.session.Paths());
  profile.Attach(link);
  KeyboardEditor& editor = profile.Editor();
  // The profile's current lighting is the base, so "keyboard lighting 3 --speed 2" changes only
  // mode and speed and keeps the rest. Multicolour is stored as 1 or 0.
  LightSettings light = editor.Light();
  light.mode = mode;
  if (newBrightness) light.brightness = *newBrightness;
  if (newSpeed) light.speed = *newSpeed;
  if (newEffect) light.effect = *newEffect;
  if (newMulticolor) light.multiColor = *newMulticolor ? 1 : 0;
  if (newColor) std::tie(light.red, light.green, light.blue) = std::tuple((*newColor)[0], (*newColor)[1], (*newColor)[2]);
  context.session.NoteDeviceWrite();
  RequireKept(editor.SetLight(light), profile, "the settings record");
  const Json::Value json = LightJson(editor.Light());
  context.out.Report("Lighting set: " + Sentence(json) + ".", json);
  return kExitOk;
}

int SetOption(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 2, 2, "keyboard option polling 0-3 | winlock|wflag|6key on|off");
  const std::string name = Lower(words[1]);
  KeyboardOption option = KeyboardOption::kPollingRate;
  int value = 0;
  if (name == "polling") {
    // The polling option is a number below kPollingOptions; the other three options take on or
    // off, stored as 1 or 0.
    value = static_cast<int>(ParseNumber(words[2], 0, kPollingOptions - 1, "the polling-rate option"));
  } else {
    // option stays kPollingRate only for "polling"; any other unknown name is refused before the
    // keyboard is opened.
    if (name == "winlock") option = KeyboardOption::kWinLock;
    else if (name == "wflag") option = KeyboardOption::kWFlag;
    else if (name == "6key") option = KeyboardOption::kKey6Flag;
    else UsageFail("unknown keyboard option \"" + words[1] + "\"; the options are polling, winlock, wflag, 6key");
    value = ParseOnOff(words[2], name) ? 1 : 0;
  }
  context.session.RequireDeviceOwnership();
  KeyboardLink link(context.session);
  KeyboardProfile profile(context.session.Paths());
  profile.Attach(link);
  context.session.NoteDeviceWrite();
  RequireKept(profile.Editor().SetOption(option, value), profile, "the settings record");
  const Json::Value json = OptionsJson(profile.Editor().System().options);
  context.out.Report("Options set: " + OptionsSentence(json) + ".", json);
  return kExitOk;
}

// The desktop's key repeat: no keyboard needed, it is the desktop's setting.
int SetRepeat(CommandContext& context, CommandWords words) {
  const auto delay = words.TakeOption("--delay");
  const auto rate = words.TakeOption("--rate");
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 0, 0, "keyboard repeat [--delay 0-3] [--rate 0-3]");
  const auto step = [](const std::optional<std::string>& text, const char* what) -> std::optional<int> {
    if (!text) return std::nullopt;
    return static_cast<int>(ParseNumber(*text, 0, kKeyRepeatSteps - 1, what));
  };
  const std::optional<int> delayStep = step(delay, "--delay");
  const std::optional<int> rateStep = step(rate, "--rate");
  // No KeyboardLink and no ownership request: only the profile and the desktop's key repeat
  // service are used.
  KeyboardProfile profile(context.session.Paths());
  const std::unique_ptr<IKeyRepeatService> service = CreateKeyRepeatService();
  profile.Editor().SetRepeatService(service.get());
  Json::Value json;
  std::string sentence;
  // Without --delay or --rate nothing changes; the profile's values are shown next to the
  // desktop's running ones.
  if (!delayStep && !rateStep) {
    // Shown as the profile holds it and as the desktop runs it.
    json = RepeatJson(profile.Editor().System());
    const auto running = service->Read();
    // desktop is null when the service cannot read the running repeat, and the sentence then says
    // "unknown".
    json["desktop"] = running ? Json::Value(Json::objectValue) : Json::Value();
    if (running) {
      json["desktop"]["delayMs"] = running->delayMs;
      json["desktop"]["intervalMs"] = running->intervalMs;
    }
    sentence = "Key repeat (profile): delay " + json["delayMs"].asString() + " ms, interval " +
               json["intervalMs"].asString() + " ms; desktop: " +
               (running ? std::to_string(running->delayMs) + " ms, " + std::to_string(running->intervalMs) + " ms"
                        : std::string("unknown"));
    context.out.Report(sentence, json);
    return kExitOk;
  }
  // Either step may be absent, and an absent step is passed as nullopt.
  const KeyboardEditResult result = profile.Editor().SetRepeat(delayStep, rateStep);
  RequireKept(result, profile, "");
  // kNotApplied passes RequireKept, and here it means the profile kept the steps but the desktop
  // setting was not changed.
  const bool applied = result.status == KeyboardEditStatus::kDone;
  json = RepeatJson(profile.Editor().System());
  json["applied"] = applied;
  json["where"] = service->Where();
  sentence = "Key repeat set: delay " + json["delayMs"].asString() + " ms, interval " + json["intervalMs"].asString() +
             " ms" + (applied ? " (" + service->Where() + ")." : "; not applied: the desktop has no key repeat setting.");
  context.out.Report(sentence, json);
  return kExitOk;
}

}  // namespace

int RunKeyboardCommand(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("keyboard needs a sub-command; see zodezctl keyboard --help");
  const std::string sub = words[0];
  // lighting and repeat take their own options out of the words, so they get the words by value.
  // The other sub-commands take no options, so any option given to them is refused first.
  if (sub == "lighting") return SetLighting(context, std::move(words));
  if (sub == "repeat") return SetRepeat(context, std::move(words));
  words.RejectUnknownOptions();
  if (sub == "show") {
    words.ExpectOperands(1, 0, 0, "keyboard show");
    return Show(context);
  }
  if (sub == "key") return SetKey(context, words);
  if (sub == "option") return SetOption(context, words);
  UsageFail("unknown keyboard command \"" + sub + "\"; see zodezctl keyboard --help");
}

}  // namespace zodez::ctl
