/*
 * Turns command-line arguments into AppOptions and gives the usage text. Bare flags set booleans,
 * and the value options are matched from a table of member pointers, taking "--name value" or
 * "--name=value". After every argument is read, the checks across options run. The first problem
 * fills error and returns false.
 */
#include "app/app_options.h"

namespace zodez {
namespace {

// A name paired with a pointer to the AppOptions member it fills, so one loop serves every value
// option.
struct ValueOption {
  const char* name;
  std::optional<std::string> AppOptions::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--emulate", &AppOptions::emulate},
    {"--emulator-state", &AppOptions::emulatorState},
    {"--screenshot", &AppOptions::screenshot},
    {"--ui-script", &AppOptions::uiScript},
};

}  // namespace

bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help and version only set flags; parsing goes on, so a later bad argument still fails.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--minimized") {
      options.minimized = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    bool known = false;
    for (const ValueOption& option : kValueOptions) {
      const std::string name = option.name;
      if (arg == name) {
        // The value is the next argument; ++i consumes it so it is not parsed as an option. For
        // example, "--emulate", "mouse" sets emulate to "mouse". Given twice, the later value
        // wins.
        if (i + 1 >= args.size()) {
          error = name + " needs a value";
          return false;
        }
        options.*option.field = args[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        options.*option.field = arg.substr(name.size() + 1);
      } else {
        continue;
      }
      known = true;
      break;
    }
    if (!known) {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  // The empty check leaves emulate out, since an empty emulate list means no devices.
  for (const auto* file : {&options.emulatorState, &options.screenshot, &options.uiScript}) {
    if (*file && (*file)->empty()) {
      error = "a file option needs a file name";
      return false;
    }
  }
  if (options.screenshot && options.uiScript) {
    error = "--screenshot and --ui-script do not go together; use the script's screenshot command";
    return false;
  }
  // Any emulate value, even an empty one, satisfies this check.
  if (options.emulatorState && !options.emulate) {
    error = "--emulator-state only works with --emulate LIST";
    return false;
  }
  return true;
}

std::string AppUsage() {
  return "Usage: zodez [OPTIONS]\n"
         "Configures the maker's mice, mouse pads and headsets; lives in the notification area.\n"
         "\n"
         "  --emulate LIST          run on emulated devices (comma-separated: mouse, pad, headset, keyboard;\n"
         "                          \"\" for none) instead of the plugged ones\n"
         "  --emulator-state FILE   keep the emulated devices' memory in FILE between runs (saved at exit)\n"
         "  --screenshot FILE       write the main window as a PNG once the first device scan is shown, then exit\n"
         "  --ui-script FILE        run the window commands of FILE (see docs/ui-script.md), then exit\n"
         "  --minimized             start hidden in the notification area (minimised when there is none);\n"
         "                          the session's autostart entry uses it\n"
         "  --help                  show this text\n"
         "  --version               show the version\n"
         "\n"
         "Traces go to standard error with ZODEZ_LOG=1. A second start brings the running window forward.\n";
}

}  // namespace zodez
