#pragma once
// The "--ui-script" run: steps parsed from a script file carried out on the
// UI thread one after another, through the UI driver, against whatever
// windows the program shows. Waits are timers, never sleeps: the program
// keeps painting and answering while a script waits. The first failing step
// prints "ui-script:LINE: why" to standard error and quits with exit code 3;
// the end of the script quits with 0, or with what "quit" says.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

#include "app/ui_script_parser.h"

namespace zodez {

class CControlUI;
class CPaintManagerUI;

inline constexpr int kUiScriptFailedExitCode = 3;

// A control and the window (paint manager) it is in.
struct UiTarget {
  CControlUI* control = nullptr;
  CPaintManagerUI* manager = nullptr;
};

// What the program lends a script run.
class UiScriptHost {
 public:
  virtual ~UiScriptHost() = default;

  // The control NAME or PAGE/NAME. By default every window is searched (the
  // main window, message boxes, pop-ups) and a control the user can see is
  // preferred to a hidden one of the same name; PAGE/NAME is searched below
  // PageRoot(PAGE) only.
  virtual UiTarget Find(const QString& name);
  // The root control of the page of device kind PAGE (mouse, pad, headset,
  // keyboard); null (the default) when there is none.
  virtual CControlUI* PageRoot(const QString& page);
  // The window key presses go to: the active window, else the last window a
  // step used (LAST, may be null), else the first visible one.
  virtual CPaintManagerUI* KeyWindow(CPaintManagerUI* last);

  // Emulated devices only: false when the program runs on real devices or
  // the kind is not emulated.
  virtual bool Plug(const QString& kind) = 0;
  virtual bool Unplug(const QString& kind) = 0;
  virtual bool Notify(const QString& kind, int usage) = 0;
  // Writes the main window as a PNG; false when it could not.
  virtual bool SaveScreenshot(const QString& file) = 0;
  // Ends the program with EXIT_CODE (through the event loop).
  virtual void Quit(int exitCode) = 0;
};

// True when the user can see the control: shown in its tree, laid out, in a
// visible window (or in a window without a host widget, as in tests).
bool UiControlVisible(const CControlUI* control);

// Reads and parses a script file; an unreadable file is an error on line 0.
UiScript ReadUiScriptFile(const QString& path);

class UiScriptRunner : public QObject {
 public:
  UiScriptRunner(UiScriptHost& host, std::vector<UiStep> steps, QObject* parent = nullptr);

  // Runs the first step once the event loop runs.
  void Start();
  // True once the script has ended (by its end, a failure or "quit").
  bool Finished() const { return finished_; }
  // The exit code the run asked for; meaningful once finished.
  int ExitCode() const { return exitCode_; }

 private:
  using Outcome = std::optional<QString>;  // a reason when the step failed

  void ScheduleNext(int delayMs = 0);
  void RunNext();
  Outcome Run(const UiStep& step);
  Outcome RunFound(const UiStep& step, const UiTarget& found);
  Outcome Check(const UiStep& step, const UiTarget& found) const;
  void PollWaitFor();
  void Fail(const UiStep& step, const QString& why);
  void End(int exitCode);

  UiScriptHost& host_;
  std::vector<UiStep> steps_;
  std::size_t next_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  CPaintManagerUI* lastWindow_ = nullptr;
  // Runs only while a wait-for step waits.
  QTimer poll_;
  QElapsedTimer waited_;
  std::size_t waiting_ = 0;  // index of the wait-for step being polled
};

}  // namespace zodez
