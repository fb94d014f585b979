// zodezctl: scripted configuration of the devices and profiles, without a
// window. main() parses the global options, dispatches to a command group
// and turns a CliError into its message and exit code.

#include <json/value.h>

#include <iostream>
#include <string_view>

#include "cli_error.h"
#include "commands.h"
#include "output.h"
#include "profile/profile_paths.h"

namespace {

using namespace zodez::ctl;

// Whether --json stands anywhere on the line; known before parsing, so a
// line that fails to parse is reported the same way.
bool WantsJson(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--json") return true;
  }
  return false;
}

// The message on stderr; with --json also one document on stdout, so a
// script reads every outcome, failures included, from the same place.
void ReportFailure(const std::string& message, int exitCode, bool json) {
  std::cerr << "zodezctl: " << message << "\n";
  if (!json) return;
  Json::Value document;
  document["error"]["exit"] = exitCode;
  document["error"]["message"] = message;
  Output(std::cout, true).PrintJson(document);
}

// A file found damaged was moved aside and rebuilt: say where its bytes are,
// so the user can look at them or put them back.
void WarnKeptDamagedFiles() {
  for (const zodez::KeptDamagedFile& file : zodez::TakeKeptDamagedFiles()) {
    std::cerr << "zodezctl: warning: " << file.original.string() << " was damaged and has been rebuilt; "
              << "its old content is kept in " << file.kept.string() << "\n";
  }
}

// "mouse dpi" for words {"mouse", "dpi", ...}: the longest topic with help.
std::string HelpTopic(const std::vector<std::string>& words) {
  if (words.size() >= 2 && !HelpText(words[0] + " " + words[1]).empty()) return words[0] + " " + words[1];
  if (!words.empty()) return words[0];
  return {};
}

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.global.help || line.words.empty()) {
    const std::string text = HelpText(HelpTopic(line.words));
    if (text.empty()) UsageFail("unknown command \"" + line.words.front() + "\"; see zodezctl --help");
    if (line.global.help) {
      std::cout << text;
      return kExitOk;
    }
    std::cerr << text;
    if (line.global.json) UsageFail("no command given; see zodezctl --help");
    return kExitUsage;
  }
  const std::string group = line.words.front();
  CommandWords words(std::vector<std::string>(line.words.begin() + 1, line.words.end()));
  using Runner = int (*)(CommandContext&, CommandWords);
  Runner runner = group == "devices" ? RunDevicesCommand
                  : group == "mouse" ? RunMouseCommand
                  : group == "pad" ? RunPadCommand
                  : group == "headset" ? RunHeadsetGroup
                  : group == "keyboard" ? RunKeyboardCommand
                  : group == "profile" ? RunProfileCommand
                  : group == "macro" ? RunMacroCommand
                  : group == "update" ? RunUpdateCommand
                                      : nullptr;
  if (runner == nullptr) UsageFail("unknown command \"" + group + "\"; see zodezctl --help");

  Session session(line.global);
  Output out(std::cout, line.global.json);
  CommandContext context{session, out};
  int status = kExitOk;
  try {
    status = runner(context, std::move(words));
  } catch (const CliError&) {
    // What reached the device before the failure is kept; the command's own
    // error is the one reported.
    try {
      session.Finish();
    } catch (const CliError&) {
    }
    throw;
  }
  session.Finish();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = WantsJson(argc, argv);
  int status = kExitOk;
  try {
    status = Run(argc, argv);
  } catch (const CliError& error) {
    ReportFailure(error.what(), error.ExitCode(), json);
    status = error.ExitCode();
  } catch (const std::exception& error) {
    ReportFailure(std::string("unexpected failure: ") + error.what(), kExitFileError, json);
    status = kExitFileError;
  }
  WarnKeptDamagedFiles();
  return status;
}
