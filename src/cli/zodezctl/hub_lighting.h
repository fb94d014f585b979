#pragma once
// What the mouse pad's and the headset's lighting commands share: both keep
// the same light record and nine modes, so they read the same options
// ("MODE [--brightness N] [--speed N] [--color RRGGBB] [--multicolor on|off]
// [--direction N]") and print lighting the same way.

#include <json/json.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "arguments.h"
#include "editors/pad_editor.h"

namespace zodez::ctl {

std::string ColorText(uint8_t r, uint8_t g, uint8_t b);
// "RRGGBB" or "#RRGGBB"; a usage error otherwise.
lighting::Rgb ParseColor(std::string_view text);

// The change a lighting command line asks for, every value checked. USAGE
// is the line's synopsis for the error message.
PadLightChange ParseLightChange(CommandWords& words, std::string_view usage);

// Ends the command with the error a lighting change came to (nothing when
// it was done). DEVICE names the device in the messages ("mouse pad").
void FailUnlessDone(const PadEditOutcome& outcome, const std::filesystem::path& profile, std::string_view device);

Json::Value LightJson(const LightSettings& light, bool withDirection);
std::string LightSentence(const Json::Value& light);

}  // namespace zodez::ctl
