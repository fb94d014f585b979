/*
 * Turns a lighting command line into a checked PadLightChange, ends a lighting edit with the exit
 * its outcome calls for, and renders light settings as JSON and as one sentence. ParseLightChange
 * takes every option out of the words before checking operands, then converts only the values
 * given; any option left out stays unset in the change. LightSentence reads exactly the keys
 * LightJson writes, so the two must change together. The direction key appears only when LightJson
 * is asked for it.
 */
#include "hub_lighting.h"

#include <cctype>
#include <cstdio>

#include "cli_error.h"

namespace zodez::ctl {

std::string ColorText(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  // Each byte prints as two upper-case digits, so six digits plus the terminator fill the 8-char
  // buffer; (255, 128, 0) gives "FF8000".
  std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
  return text;
}

lighting::Rgb ParseColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  bool ok = text.size() == 6;
  for (char c : text) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) UsageFail("--color takes six hexadecimal digits RRGGBB, not \"" + std::string(text) + "\"");
  // At most six hex digits, so the value is at most 0xFFFFFF. "#FF8000" gives 0xFF8000, and the
  // shifts and byte casts split it into red 0xFF, green 0x80 and blue 0x00.
  const auto value = std::stoul(std::string(text), nullptr, 16);
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

PadLightChange ParseLightChange(CommandWords& words, std::string_view usage) {
  const auto brightness = words.TakeOption("--brightness");
  const auto speed = words.TakeOption("--speed");
  const auto color = words.TakeOption("--color");
  const auto multicolor = words.TakeOption("--multicolor");
  const auto direction = words.TakeOption("--direction");
  // Every known option is taken out first, so whatever RejectUnknownOptions still finds is an
  // option this command does not know.
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 1, 1, std::string(usage));
  PadLightChange change;
  // An absent option stays nullopt so the change leaves that field alone; a given one must parse
  // within 0..max before the byte cast.
  const auto number = [](const std::optional<std::string>& text, long max, const char* what) -> std::optional<uint8_t> {
    if (!text) return std::nullopt;
    return static_cast<uint8_t>(ParseNumber(*text, 0, max, what));
  };
  change.mode = number(words[1], PadEditor::kModeCount - 1, "MODE");
  change.brightness = number(brightness, lighting::kMaxLevel, "--brightness");
  change.speed = number(speed, lighting::kMaxLevel, "--speed");
  change.direction = number(direction, 255, "--direction");
  if (multicolor) change.multiColor = ParseOnOff(*multicolor, "--multicolor");
  if (color) change.colour = ParseColor(*color);
  return change;
}

void FailUnlessDone(const PadEditOutcome& outcome, const std::filesystem::path& profile, std::string_view device) {
  // Done returns quietly, and every other status ends the command. The messages tell the user
  // whether the profile kept the change and whether anything reached the device.
  switch (outcome.status) {
    case PadEditStatus::Done: return;
    case PadEditStatus::Refused: UsageFail(outcome.problem);
    case PadEditStatus::NotSaved:
      FileFail("cannot write the profile " + profile.string() + "; nothing was sent to the " + std::string(device));
    case PadEditStatus::DeviceNotWritten:
      throw CliError(kExitDeviceFailed, "the profile keeps the change, but the " + std::string(device) +
                                            " did not take the light record (result " +
                                            std::to_string(outcome.deviceResult) + ")");
  }
}

Json::Value LightJson(const LightSettings& light, bool withDirection) {
  Json::Value json;
  json["mode"] = light.mode;
  json["brightness"] = light.brightness;
  json["speed"] = light.speed;
  // The direction key is filled from the record's effect field, and only when the caller asks for
  // it.
  if (withDirection) json["direction"] = light.effect;
  json["multicolor"] = light.multiColor != 0;
  json["color"] = ColorText(light.red, light.green, light.blue);
  return json;
}

std::string LightSentence(const Json::Value& light) {
  std::string text = "mode " + light["mode"].asString() + ", brightness " + light["brightness"].asString() +
                     ", speed " + light["speed"].asString();
  // Direction is printed only when LightJson put it in, so lighting without a direction reads the
  // same minus that clause.
  if (light.isMember("direction")) text += ", direction " + light["direction"].asString();
  return text + ", multicolour " + (light["multicolor"].asBool() ? "on" : "off") + ", colour " +
         light["color"].asString();
}

}  // namespace zodez::ctl
