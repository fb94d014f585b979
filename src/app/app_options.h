#pragma once
// The zodez program's command line.

#include <optional>
#include <string>
#include <vector>

namespace zodez {

struct AppOptions {
  std::optional<std::string> emulate;        // --emulate LIST ("" = an empty bus)
  std::optional<std::string> emulatorState;  // --emulator-state FILE
  std::optional<std::string> screenshot;     // --screenshot FILE.png
  std::optional<std::string> uiScript;       // --ui-script FILE
  bool minimized = false;                    // --minimized: start in the tray (minimised without one)
  bool help = false;
  bool version = false;
};

// Reads ARGS (without the program name). Qt's own options (-platform ...)
// are taken out by the application object before. An error names the fault.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);

std::string AppUsage();

}  // namespace zodez
