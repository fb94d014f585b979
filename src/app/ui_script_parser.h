#pragma once
// The text of a "--ui-script" file as a list of steps. One command a line:
//
//   wait MS | wait-for NAME [MS] | click NAME | type NAME TEXT | key KEYS
//   select NAME INDEX | set NAME VALUE | screenshot FILE
//   expect NAME visible|enabled|checked|selected [true|false]
//   expect NAME text VALUE | plug KIND | unplug KIND | notify KIND USAGE
//   quit [CODE]
//
// Words are separated by blanks; a word may be quoted "..." to hold blanks
// (\" and \\ inside quotes stand for " and \). A word starting with an
// unquoted # begins a comment that runs to the end of the line. NAME is a
// control name or PAGE/NAME with PAGE one of mouse, pad, headset, keyboard.
// Parsing is pure: no control is looked up and no file is touched.

#include <QString>
#include <vector>

namespace zodez {

enum class UiCommand { Wait, WaitFor, Click, Type, Key, Select, Set, Screenshot, Expect, Plug, Unplug, Notify, Quit };

enum class UiCheck { Visible, Enabled, Checked, Selected, Text };

inline constexpr int kUiScriptWaitForDefaultMs = 5000;

struct UiStep {
  int line = 0;       // 1-based line in the script
  QString source;     // the line as written, for the log
  UiCommand command = UiCommand::Wait;
  // The control (NAME), device kind (KIND), file (FILE) or keys (KEYS).
  QString target;
  // type's TEXT, expect text's VALUE.
  QString text;
  // wait and wait-for MS, select INDEX, set VALUE, notify USAGE, quit CODE.
  int number = 0;
  UiCheck check = UiCheck::Visible;
  bool expected = true;  // for visible, enabled, checked, selected
};

struct UiScript {
  std::vector<UiStep> steps;
  int errorLine = 0;  // the line the error is on; 0 when the whole file failed
  QString error;      // empty when the script parsed
  bool Ok() const { return error.isEmpty(); }
};

UiScript ParseUiScript(const QString& text);

// The text a script failure is reported with: "ui-script:LINE: why"
// ("ui-script: why" for line 0, a failure of the whole file).
QString UiScriptErrorText(int line, const QString& why);

// The command's name as written in a script.
QString UiCommandName(UiCommand command);

}  // namespace zodez
