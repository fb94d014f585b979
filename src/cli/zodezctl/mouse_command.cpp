// zodezctl mouse ...: show the mouse's settings and change them through the
// mouse editor the page uses: each change goes into the selected profile,
// the profile is saved, then the whole settings record (or key table) is
// written.

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cli_error.h"
#include "commands.h"
#include "key_function.h"
#include "editors/mouse_rules.h"
#include "mouse_session.h"
#include "protocol/zodez_layout.h"

namespace zodez::ctl {
namespace {

using mouse_rules::kLightLevelMax;
using mouse_rules::kLiftOffOptions;
using mouse_rules::kPollingOptions;

// Six uppercase hex digits, red first; the 8-byte buffer holds the six digits plus the terminator.
// Example: (255, 128, 0) gives "FF8000".
std::string ColorText(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
  return text;
}

// Same layout for a key assignment: class, then p1, then p2, each as two hex digits.
std::string CodeText(KeyAssignment code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", code.functionClass, code.p1, code.p2);
  return text;
}

// Names for button indexes 0 to 10. Any other index, including a negative one, gets a 1-based
// generic name, so 11 gives "Button 12".
std::string ButtonName(int button) {
  static constexpr std::string_view kNames[] = {"Left",   "Right",    "Middle",  "Forward", "Back", "DPI up",
                                                "DPI down", "G key", "DPI cycle", "GM",   "M8"};
  return button >= 0 && button < static_cast<int>(std::size(kNames)) ? std::string(kNames[button])
                                                                        : "Button " + std::to_string(button + 1);
}

// "RRGGBB" (an optional leading '#').
void ParseColor(std::string_view text, LightSettings& light) {
  // The '#' is dropped before the length check, so "#FF8000" and "FF8000" are both accepted as six
  // digits.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  unsigned value = 0;
  // The loop still runs when the length is wrong. A bad digit adds 0 and turns ok false, so one
  // message covers both a wrong length and a bad digit.
  bool ok = text.size() == 6;
  for (char c : text) {
    // The char is passed to std::isxdigit as unsigned char, so bytes above 127 are not handed over
    // as negative values.
    const int digit = std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
    ok = ok && digit >= 0;
    // Digits build the value most-significant first: "FF8000" becomes 0xFF8000.
    value = value * 16 + static_cast<unsigned>(std::max(digit, 0));
  }
  // The message shows the text as it is after the '#' was removed.
  if (!ok) UsageFail("--color takes six hexadecimal digits RRGGBB, not \"" + std::string(text) + "\"");
  // Each channel is one byte of the 24-bit value: 0xFF8000 gives red 0xFF, green 0x80 and blue
  // 0x00.
  light.red = static_cast<uint8_t>(value >> 16);
  light.green = static_cast<uint8_t>(value >> 8);
  light.blue = static_cast<uint8_t>(value);
}

// Users type stages 1..kDpiStageCount; the editor takes the 0-based index, so "1" becomes 0.
int StageOperand(const std::string& text) { return static_cast<int>(ParseNumber(text, 1, kDpiStageCount, "STAGE")) - 1; }

// A settings change as the page makes it, through the mouse editor: checked,
// profile changed and saved, then the record written. Nothing changes when
// the mouse is absent or owned by the application. `number` names the stage
// a refusal is about.
void ChangeSettings(CommandContext& context, const std::function<MouseEditResult(ZodezMouseEditor&)>& change,
                    int number = 0) {
  context.session.RequireDeviceOwnership();
  MouseLink link(context.session);
  MouseProfile profile(context.session.Paths());
  // The profile is attached to the link before the change is made. RequireKept then checks the
  // editor's result, and any refusal names the settings record and the stage number.
  profile.Attach(link);
  RequireKept(change(profile.Editor()), profile, "the settings record", number);
}

// dpi is derived from the stored index dpiX through DpiOfIndex, and the raw index is reported
// beside it; the stage number is 1-based.
Json::Value StageJson(int index, const DpiStage& stage, bool active) {
  Json::Value json;
  json["stage"] = index + 1;
  json["enabled"] = stage.enabled != 0;
  json["active"] = active;
  json["dpi"] = DpiOfIndex(stage.dpiX);
  json["index"] = stage.dpiX;
  json["color"] = ColorText(stage.red, stage.green, stage.blue);
  return json;
}

// Reads from the mouse itself: the settings record for stages, options and lighting, the key table
// for buttons, and the battery status when the link is wireless. The text output is built from
// that same JSON.
int Show(CommandContext& context) {
  context.session.RequireDeviceOwnership();
  MouseLink link(context.session);
  MouseProfile profile(context.session.Paths());
  // Slots are settled against the mouse before reading, as ShowButton and the changing commands
  // also do.
  profile.SettleSlots(link);
  const auto record = link.Protocol().ReadZodezRecord();
  // A missing answer gets the device-failure exit code rather than a usage or file error.
  if (!record) throw CliError(kExitDeviceFailed, "the mouse did not answer the settings read; replug it and try again");
  const ZodezRecordContent& content = record->content;
  // The macro names let a button that runs a macro show that macro's name.
  const std::vector<std::string> macroNames = profile.MacroNames();

  Json::Value json;
  json["profile"] = profile.Entry().name;
  json["slot"] = record->slot;
  for (int i = 0; i < kDpiStageCount; ++i)
    json["stages"].append(StageJson(i, content.stages[i], content.activeStage == i));
  json["activeStage"] = content.activeStage + 1;
  // Polling and lift-off are reported as option indexes, the same numbers the polling and liftoff
  // commands take.
  json["polling"] = content.pollingIndex;
  json["liftoff"] = content.liftOffIndex;
  Json::Value& light = json["lighting"];
  light["mode"] = content.light.mode;
  light["brightness"] = content.light.brightness;
  light["speed"] = content.light.speed;
  // The field named effect is reported as direction, matching the --direction option of the
  // lighting command.
  light["direction"] = content.light.effect;
  light["multicolor"] = content.light.multiColor != 0;
  light["color"] = ColorText(content.light.red, content.light.green, content.light.blue);
  json["buttons"] = Json::arrayValue;
  // Buttons are counted from the factory list, so a button is listed even when the mouse's key
  // table has no slot for it.
  const int buttonCount = static_cast<int>(ZodezFactoryButtons().size());
  for (int b = 0; b < buttonCount; ++b) {
    Json::Value row;
    row["button"] = b + 1;
    row["name"] = ButtonName(b);
    // An empty result means the key table has no slot for this button; such rows get a null
    // function and no text or code.
    if (const auto code = link.Protocol().DeviceCodeOfButton(b)) {
      row["function"] = FunctionSyntax(*code, macroNames);
      row["text"] = FunctionName(*code, macroNames);
      row["code"] = CodeText(*code);
    } else {
      row["function"] = Json::nullValue;  // the mouse's key table has no slot for it
    }
    json["buttons"].append(row);
  }
  // Battery is only asked for over a wireless link; a failed status read just leaves battery out.
  if (link.Wireless()) {
    if (const auto status = link.Protocol().ReadZodezStatus()) {
      json["battery"]["level"] = (*status)[0];
      static constexpr const char* kStates[] = {"on battery", "charging", "full"};
      // The first status byte is the level shown with "%"; the second picks the state, and 3 or
      // more shows as "unknown".
      json["battery"]["state"] = (*status)[1] < 3 ? kStates[(*status)[1]] : "unknown";
    }
  }

  // The text output below reads its values back from this JSON, so both forms agree.
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
    return kExitOk;
  }
  std::ostream& out = context.out.Stream();
  out << "Profile: " << profile.Entry().name << "\n\n";
  Table stages{{"STAGE", "ENABLED", "ACTIVE", "DPI", "COLOR"}, {}};
  for (const Json::Value& s : json["stages"])
    stages.rows.push_back({s["stage"].asString(), s["enabled"].asBool() ? "yes" : "no",
                           s["active"].asBool() ? "*" : "", s["dpi"].asString(), s["color"].asString()});
  context.out.PrintTable(stages);
  out << "\nPolling rate option: " << json["polling"].asInt() << "\nLift-off option: " << json["liftoff"].asInt()
      << "\nLighting: mode " << light["mode"].asInt() << ", brightness " << light["brightness"].asInt()
      << ", speed " << light["speed"].asInt() << ", direction " << light["direction"].asInt() << ", multicolour "
      << (light["multicolor"].asBool() ? "on" : "off") << ", colour " << light["color"].asString() << "\n";
  // Only present when a wireless status read answered.
  if (json.isMember("battery"))
    out << "Battery: " << json["battery"]["level"].asInt() << "% (" << json["battery"]["state"].asString() << ")\n";
  out << "\n";
  Table buttons{{"BUTTON", "NAME", "FUNCTION", "SYNTAX"}, {}};
  for (const Json::Value& b : json["buttons"]) {
    // A null function marks a button the mouse's key table does not hold.
    const bool mapped = !b["function"].isNull();
    buttons.rows.push_back({b["button"].asString(), b["name"].asString(),
                            mapped ? b["text"].asString() : "(not in the mouse's key table)",
                            mapped ? b["function"].asString() : "-"});
  }
  context.out.PrintTable(buttons);
  return kExitOk;
}

int SetDpi(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 2, 2, "mouse dpi STAGE DPI");
  const int stage = StageOperand(words[1]);
  // The DPI is range-checked, together with the stage, before the mouse is touched; the top of the
  // range is the DPI of kMaxDpiIndex.
  const long typed = ParseNumber(words[2], 0, DpiOfIndex(kMaxDpiIndex), "DPI");
  // As the DPI edit: below 101 is 100, and the value is cut to a step of 100.
  const uint16_t index = mouse_rules::DpiIndexOfTyped(typed);
  // The editor gets the typed value and applies the same rule itself. The index computed above
  // only feeds the report, so it shows the stored step rather than the number typed.
  ChangeSettings(context, [&](ZodezMouseEditor& editor) { return editor.SetStageDpi(stage, typed); }, stage + 1);
  Json::Value json;
  json["stage"] = stage + 1;
  json["dpi"] = DpiOfIndex(index);
  json["index"] = index;
  context.out.Report("Stage " + std::to_string(stage + 1) + " set to " + std::to_string(DpiOfIndex(index)) + " DPI.", json);
  return kExitOk;
}

int SetActiveStage(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 1, 1, "mouse stage STAGE");
  const int stage = StageOperand(words[1]);
  // The 1-based stage goes along so that a refusal names the stage as the user typed it.
  ChangeSettings(context, [&](ZodezMouseEditor& editor) { return editor.SetActiveStage(stage); }, stage + 1);
  Json::Value json;
  json["activeStage"] = stage + 1;
  context.out.Report("Stage " + std::to_string(stage + 1) + " is the active stage.", json);
  return kExitOk;
}

int EnableStage(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 2, 2, "mouse stage-enable STAGE on|off");
  const int stage = StageOperand(words[1]);
  // The on/off word is checked before the device is opened.
  const bool enable = ParseOnOff(words[2], "the stage state");
  // At least one stage stays enabled, as the enable checks allow.
  ChangeSettings(context, [&](ZodezMouseEditor& editor) { return editor.SetStageEnabled(stage, enable); },
                 stage + 1);
  Json::Value json;
  json["stage"] = stage + 1;
  json["enabled"] = enable;
  context.out.Report("Stage " + std::to_string(stage + 1) + (enable ? " enabled." : " disabled."), json);
  return kExitOk;
}

// Polling rate or lift-off option.
int SetOption(CommandContext& context, const CommandWords& words, bool polling) {
  // name serves both as the word in the usage text and as the JSON key.
  const std::string name = polling ? "polling" : "liftoff";
  words.ExpectOperands(1, 1, 1, "mouse " + name + " INDEX");
  const int count = polling ? kPollingOptions : kLiftOffOptions;
  // The allowed range is 0 to count-1 of the chosen option; the editor call below gets this index.
  const auto index = static_cast<uint16_t>(ParseNumber(words[1], 0, count - 1, "INDEX"));
  // No stage number is passed, so a refusal here names no stage.
  ChangeSettings(context, [&](ZodezMouseEditor& editor) {
    return polling ? editor.SetPollingIndex(index) : editor.SetLiftOffIndex(index);
  });
  Json::Value json;
  json[name] = index;
  context.out.Report(std::string(polling ? "Polling rate" : "Lift-off") + " option " + std::to_string(index) + " set.", json);
  return kExitOk;
}

// words is taken by value because TakeOption removes each option from it before the operands are
// counted.
int SetLighting(CommandContext& context, CommandWords words) {
  const auto brightness = words.TakeOption("--brightness");
  const auto speed = words.TakeOption("--speed");
  const auto color = words.TakeOption("--color");
  const auto multicolor = words.TakeOption("--multicolor");
  const auto direction = words.TakeOption("--direction");
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 1, 1, "mouse lighting MODE [--brightness N] [--speed N] [--color RRGGBB] ...");
  // Everything is checked before anything is changed.
  const auto mode = static_cast<uint8_t>(ParseNumber(words[1], 0, zodez_layout::kLightingModeCount - 1, "MODE"));
  // Only the colour fields of requested are used; the parse fills them before any device access.
  LightSettings requested;
  if (color) ParseColor(*color, requested);
  // An absent option stays empty so the current value is kept. A present one is range-checked from
  // 0 to max and narrowed to a byte.
  const auto number = [](const std::optional<std::string>& text, long max, const char* what) -> std::optional<uint8_t> {
    if (!text) return std::nullopt;
    return static_cast<uint8_t>(ParseNumber(*text, 0, max, what));
  };
  const auto brightnessValue = number(brightness, kLightLevelMax, "--brightness");
  const auto speedValue = number(speed, kLightLevelMax, "--speed");
  // Direction accepts any byte value, unlike brightness and speed, which stop at kLightLevelMax.
  const auto directionValue = number(direction, 255, "--direction");
  const std::optional<bool> multi = multicolor ? std::optional<bool>(ParseOnOff(*multicolor, "--multicolor")) : std::nullopt;

  // result keeps the exact settings handed to the editor, so the report shows final values,
  // including those carried over.
  LightSettings result;
  ChangeSettings(context, [&](ZodezMouseEditor& editor) {
    // Starts from the editor's current lighting, so options that were not given keep their values;
    // only mode is always replaced.
    LightSettings light = editor.Light();
    light.mode = mode;
    if (brightnessValue) light.brightness = *brightnessValue;
    if (speedValue) light.speed = *speedValue;
    if (directionValue) light.effect = *directionValue;
    if (multi) light.multiColor = *multi ? 1 : 0;
    if (color) {
      light.red = requested.red;
      light.green = requested.green;
      light.blue = requested.blue;
    }
    result = light;
    return editor.SetLight(light);
  });
  Json::Value json;
  json["mode"] = result.mode;
  json["brightness"] = result.brightness;
  json["speed"] = result.speed;
  json["direction"] = result.effect;
  json["multicolor"] = result.multiColor != 0;
  json["color"] = ColorText(result.red, result.green, result.blue);
  // The sentence names only mode, brightness and speed, while the JSON carries every lighting
  // field.
  context.out.Report("Lighting set: mode " + std::to_string(result.mode) + ", brightness " +
                         std::to_string(result.brightness) + ", speed " + std::to_string(result.speed) + ".",
                     json);
  return kExitOk;
}

// Compares three things for one button: what the mouse's key table holds, what the profile holds,
// and the button's default.
int ShowButton(CommandContext& context, int button) {
  context.session.RequireDeviceOwnership();
  MouseLink link(context.session);
  MouseProfile profile(context.session.Paths());
  profile.SettleSlots(link);
  const std::vector<std::string> names = profile.MacroNames();
  const auto device = link.Protocol().DeviceCodeOfButton(button);
  const std::vector<KeyListEntry>& keys = profile.Editor().Keys();
  Json::Value json;
  json["button"] = button + 1;
  json["name"] = ButtonName(button);
  if (device) {
    json["function"] = FunctionSyntax(*device, names);
    json["text"] = FunctionName(*device, names);
    json["code"] = CodeText(*device);
  } else {
    json["function"] = Json::nullValue;
  }
  // Profile and default functions appear only when the editor's key list reaches this button.
  if (static_cast<std::size_t>(button) < keys.size()) {
    json["profileFunction"] = FunctionSyntax(keys[static_cast<std::size_t>(button)].current, names);
    json["defaultFunction"] = FunctionSyntax(keys[static_cast<std::size_t>(button)].defaultCode, names);
  }
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
  } else {
    std::ostream& out = context.out.Stream();
    out << "Button " << button + 1 << " (" << json["name"].asString() << "): ";
    if (device)
      out << json["text"].asString() << " [" << json["function"].asString() << "]\n";
    else
      out << "not in the mouse's key table\n";
    if (json.isMember("profileFunction"))
      out << "In the profile: " << json["profileFunction"].asString() << ", default "
          << json["defaultFunction"].asString() << "\n";
  }
  return kExitOk;
}

int SetButton(CommandContext& context, const CommandWords& words) {
  words.ExpectOperands(1, 1, 2, "mouse button N [FUNCTION]");
  const int buttonCount = static_cast<int>(ZodezFactoryButtons().size());
  // Buttons are typed 1-based and bounded by the factory button list; with no FUNCTION the command
  // only shows the button.
  const int button = static_cast<int>(ParseNumber(words[1], 1, buttonCount, "N")) - 1;
  if (words.Size() == 2) return ShowButton(context, button);

  context.session.RequireDeviceOwnership();
  MouseLink link(context.session);
  MouseProfile profile(context.session.Paths());
  profile.Attach(link);
  // Attach, then SettleSlots: the same order the whole-profile commands use before editing.
  profile.SettleSlots(link);
  ZodezMouseEditor& editor = profile.Editor();
  // A button beyond the editor's key list is refused with the no-such-button rule before the
  // function text is parsed.
  if (static_cast<std::size_t>(button) >= editor.Keys().size())
    RequireKept({MouseEditStatus::kRefused, MouseRule::kNoSuchButton, 0}, profile, "", button + 1);
  const std::vector<std::string> names = profile.MacroNames();
  // The function is parsed with the macro names and this button's default code as context.
  const KeyAssignment code = ParseFunction(words[2], {names, editor.Keys()[static_cast<std::size_t>(button)].defaultCode});
  // The mouse always keeps one left-click button (the editor's rule).
  RequireKept(editor.AssignKey(button, code), profile, "the key table", button + 1);
  // written tells whether the mouse's key table has a slot; without one, the assignment exists
  // only in the profile.
  const bool mapped = link.Protocol().DeviceCodeOfButton(button).has_value();

  Json::Value json;
  json["button"] = button + 1;
  json["function"] = FunctionSyntax(code, names);
  json["code"] = CodeText(code);
  json["written"] = mapped;
  std::string sentence = "Button " + std::to_string(button + 1) + " (" + ButtonName(button) + ") set to " +
                         FunctionName(code, names) + " [" + FunctionSyntax(code, names) + "].";
  if (!mapped) sentence += " The mouse's key table has no slot for this button, so only the profile holds it.";
  context.out.Report(sentence, json);
  return kExitOk;
}

// Re-apply or restore defaults: the whole profile, in the page's order.
int WholeProfile(CommandContext& context, const CommandWords& words, bool defaults) {
  words.ExpectOperands(1, 0, 0, defaults ? "mouse reset" : "mouse apply");
  context.session.RequireDeviceOwnership();
  MouseLink link(context.session);
  MouseProfile profile(context.session.Paths());
  profile.Attach(link);
  profile.SettleSlots(link);
  ZodezMouseEditor& editor = profile.Editor();
  // Either command goes through the editor as a whole-profile change, and a refusal is reported
  // against the whole profile.
  RequireKept(defaults ? editor.RestoreDefaults() : editor.Reapply(), profile, "the whole profile");
  Json::Value json;
  json["profile"] = profile.Entry().name;
  json["action"] = defaults ? "reset" : "apply";
  context.out.Report(defaults ? "Profile \"" + profile.Entry().name + "\" reset to the factory defaults and written."
                              : "Profile \"" + profile.Entry().name + "\" written to the mouse.",
                     json);
  return kExitOk;
}

}  // namespace

int RunMouseCommand(CommandContext& context, CommandWords words) {
  if (words.Size() == 0) UsageFail("mouse needs a sub-command; see zodezctl mouse --help");
  const std::string sub = words[0];
  // Only lighting takes options, and it rejects unknown ones itself after taking its own; every
  // other sub-command rejects all options here.
  if (sub != "lighting") words.RejectUnknownOptions();
  if (sub == "show") {
    words.ExpectOperands(1, 0, 0, "mouse show");
    return Show(context);
  }
  if (sub == "dpi") return SetDpi(context, words);
  if (sub == "stage") return SetActiveStage(context, words);
  if (sub == "stage-enable") return EnableStage(context, words);
  if (sub == "polling") return SetOption(context, words, true);
  if (sub == "liftoff") return SetOption(context, words, false);
  // words is moved because SetLighting takes its own copy and removes its options from it.
  if (sub == "lighting") return SetLighting(context, std::move(words));
  if (sub == "button") return SetButton(context, words);
  if (sub == "apply") return WholeProfile(context, words, false);
  if (sub == "reset") return WholeProfile(context, words, true);
  // Any word not matched above ends here with a usage failure.
  UsageFail("unknown mouse command \"" + sub + "\"; see zodezctl mouse --help");
}

}  // namespace zodez::ctl
