#pragma once
// The command groups of zodezctl. Each takes the words after its group name
// (sub-command first) and returns the exit code, or throws a CliError.

#include <string>
#include <string_view>

#include "arguments.h"
#include "output.h"
#include "session.h"

namespace zodez::ctl {

struct CommandContext {
  Session& session;
  Output& out;
};

int RunDevicesCommand(CommandContext& context, CommandWords words);
int RunMouseCommand(CommandContext& context, CommandWords words);
int RunPadCommand(CommandContext& context, CommandWords words);
int RunHeadsetCommand(CommandContext& context, CommandWords words);
// headset show|lighting, and the audio commands through RunHeadsetCommand.
int RunHeadsetGroup(CommandContext& context, CommandWords words);
int RunKeyboardCommand(CommandContext& context, CommandWords words);
int RunProfileCommand(CommandContext& context, CommandWords words);
int RunMacroCommand(CommandContext& context, CommandWords words);
int RunUpdateCommand(CommandContext& context, CommandWords words);

// The help text of a command ("", "mouse", "mouse dpi", ...); empty when
// there is no such command.
std::string HelpText(std::string_view topic);

}  // namespace zodez::ctl
