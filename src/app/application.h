#pragma once
// The zodez program: start-up, the single-instance check, the main window
// and its loop, and teardown in order. Exit codes: 0 done (also when a
// running copy was asked to come forward), 1 start-up failure (display,
// skin, layout, screenshot), 2 bad command line, 3 a failing --ui-script
// step, 4 the emulator state file could not be written.

#include "app/ui_script.h"

namespace zodez {

inline constexpr int kExitStartFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitScriptFailed = kUiScriptFailedExitCode;
inline constexpr int kExitStateFile = 4;

int RunApplication(int argc, char** argv);

}  // namespace zodez
