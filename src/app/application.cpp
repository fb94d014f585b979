/*
 * Runs the program from start to exit. --help and --version are answered before any display is
 * needed. Then a display and the single-instance socket are checked, and a second copy only asks
 * the running one to come forward and returns. Otherwise the Qt application is made, the command
 * line is parsed, and a Run takes the emulator, the audio factory, the skin, the main window, the
 * activation socket and, for scripted runs, a deadline for the first device scan. Run::Start
 * returns -1 when the event loop must run, and an exit code otherwise; Run::Finish is called in
 * both cases and releases everything in reverse order.
 */
#include "app/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/app_options.h"
#include "app/app_script_host.h"
#include "app/main_wnd.h"
#include "app/termination_signals.h"
#include "dui/font_folder.h"
#include "dui/resource_manager.h"
#include "dui/skin_check.h"
#include "emulator/emulator_session.h"
#include "macro/macro_panel_registration.h"
#include "pages/re6533_device.h"
#include "panels/panel_factory.h"
#include "platform/app_instance.h"
#include "platform/app_paths.h"
#include "platform/audio_control.h"
#include "platform/audio_effects.h"
#include "platform/log.h"
#include "widgets/register_widgets.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "app";
// How long a second copy waits for the running one to answer its activation request.
constexpr std::chrono::milliseconds kActivationWait{1000};
// A scripted run that never sees its first device scan gives up.
constexpr int kFirstScanDeadlineMs = 15000;

// The desktop's activation token of this start, for the running copy.
std::string StartupActivationToken() {
  // The first non-empty variable wins, XDG_ACTIVATION_TOKEN before DESKTOP_STARTUP_ID; with
  // neither set the token is empty.
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "zodez: %s\n", message.c_str());
  return code;
}

bool HasDisplay() {
  // Any one of these being non-empty counts as a display. QT_QPA_PLATFORM is included so that
  // offscreen runs pass.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// --help and --version answer without a display.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
  // Reads raw argv before QApplication exists, so these answer even where no display could be
  // opened. The first of the two on the line decides which answer is printed.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(AppUsage().c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("zodez %s\n", ZODEZ_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

// --screenshot or --ui-script, looked for before the command line is read.
bool ScriptedRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    for (const std::string_view option : {"--screenshot", "--ui-script"}) {
      // A prefix match, so an option with its value joined on is caught too. This runs before the
      // full parse, which needs the QApplication.
      if (arg.substr(0, option.size()) == option) return true;
    }
  }
  return false;
}

// The skin folder with its index and the main layout, or why it is not usable.
std::optional<std::string> CheckSkinFolder(const QString& skin) {
  if (!QFileInfo(skin).isDir()) return "no skin folder at " + skin.toStdString();
  // Only the index is checked here; the main layout is checked when the window is built.
  if (!QFileInfo::exists(QDir(skin).filePath("res.xml"))) {
    return "the skin folder " + skin.toStdString() + " has no resource index res.xml";
  }
  return std::nullopt;
}

// Everything one run holds, released in reverse order of taking.
class Run {
 public:
  Run(AppOptions options, std::unique_ptr<AppInstanceListener> instance)
      : m_options(std::move(options)), m_instance(std::move(instance)) {}
  int Start();
  int Finish();

 private:
  bool StartEmulator(std::string& error, int& code);
  void TakeScreenshot();
  void StartScript();
  void Stop(int code);

  AppOptions m_options;
  std::unique_ptr<AppInstanceListener> m_instance;
  std::unique_ptr<EmulatorSession> m_emulator;
  std::unique_ptr<CMainWnd> m_window;
  std::unique_ptr<QSocketNotifier> m_activation;
  std::unique_ptr<TerminationSignals> m_signals;
  std::unique_ptr<QTimer> m_deadline;  // scripted runs: the first scan must come
  std::vector<UiStep> m_steps;
  std::unique_ptr<AppUiScriptHost> m_scriptHost;
  std::unique_ptr<UiScriptRunner> m_script;
  // Keeps the first nonzero code given to Stop. Finish may still set it to 4 for a failed state
  // save, but only while it is 0.
  int m_exitCode = 0;
};

int Run::Start() {
  if (m_options.uiScript) {
    UiScript script = ReadUiScriptFile(QString::fromStdString(*m_options.uiScript));
    // A script that cannot be read ends the run before any emulator or window exists, with the
    // script-failure exit code.
    if (!script.Ok()) {
      std::fprintf(stderr, "%s\n", qUtf8Printable(UiScriptErrorText(script.errorLine, script.error)));
      return kExitScriptFailed;
    }
    m_steps = std::move(script.steps);
  }
  // Signals held since the start are let through now and handled once the
  // loop runs, by then with the window there to close.
  m_signals = std::make_unique<TerminationSignals>([this](int) {
    // The signal number is not used. Before the window exists the handler does nothing.
    if (m_window) m_window->Close(IDCANCEL);
  });
  // A socket that could not be opened is only logged: the run goes on, but later copies cannot
  // reach it.
  if (!m_instance->Listening()) LogTrace(kTrace, "single-instance socket: " + m_instance->Error());

  std::string error;
  int code = 0;
  // StartEmulator fills in both values: 2 for a bad kind list, 1 for an unusable state file.
  if (!StartEmulator(error, code)) return Fail(code, error);
  // The headset page's audio: the emulated headset's library, else the ALSA mixer of the headset's card,
  // each with the sound server's equaliser and voice changer in front (for the emulated headset only
  // while a PipeWire node stands in for it, so it otherwise keeps its own).
  using AudioFactory = CHalvorenRE6533Device::AudioControlFactory;
  CHalvorenRE6533Device::SetAudioControlFactory(
      m_emulator ? AudioFactory([emulator = m_emulator.get()] {
        PipeWireEffectsOptions standIn;
        standIn.requireHeadsetNode = true;
        return CombineAudio(emulator->CreateAudioControl(), CreatePipeWireAudioEffects(standIn));
      })
                 : AudioFactory([] { return CombineAudio(CreateAlsaAudioControl(), CreatePipeWireAudioEffects({})); }));

  const AppPaths paths = AppPaths::Current();
  const QString skin = QString::fromStdString((paths.ApplicationFolder() / "skin").string());
  // Checked before anything is loaded from the skin, so a missing folder or index gives a clear
  // message and exit code 1.
  if (const auto problem = CheckSkinFolder(skin)) return Fail(kExitStartFailed, *problem);
  LoadFontFolder(QString::fromStdString(paths.FontFolder().string()));
  UseSkinFolder(skin);
  CResourceManager::GetInstance().SetLanguage("en");
  RegisterCustomWidgets();
  RegisterPanels();
  RegisterMacroPanel();

  MainWindowOptions windowOptions;
  if (m_emulator) windowOptions.bus = m_emulator->Bus();
  m_window = std::make_unique<CMainWnd>(std::move(windowOptions));
  if (!m_window->CreateMainWindow()) {
    const QString layout = CResourceManager::GetInstance().GetXmlPath("XML_MAIN");
    return Fail(kExitStartFailed, "the main window layout XML_MAIN (" + layout.toStdString() +
                                      ") could not be built from " + skin.toStdString());
  }
  if (m_instance->Listening()) {
    // Each readable event on the listening socket accepts at most one activation request and hands
    // its token to the window.
    m_activation = std::make_unique<QSocketNotifier>(m_instance->Fd(), QSocketNotifier::Read);
    QObject::connect(m_activation.get(), &QSocketNotifier::activated, m_activation.get(), [this] {
      if (const auto request = m_instance->AcceptActivation()) m_window->ActivateFromOutside(request->token);
    });
  }
  if (m_options.screenshot || m_options.uiScript) {
    // Scripted runs start once the first device scan is shown.
    m_window->SetSettledCallback([this] { m_options.screenshot ? TakeScreenshot() : StartScript(); });
    m_deadline = std::make_unique<QTimer>();
    m_deadline->setSingleShot(true);
    QObject::connect(m_deadline.get(), &QTimer::timeout, [this] {
      std::fprintf(stderr, "zodez: the first device scan did not finish\n");
      Stop(kExitStartFailed);
    });
    // TakeScreenshot and StartScript delete this timer, so it fires only when the first scan has
    // not settled after 15 seconds.
    m_deadline->start(kFirstScanDeadlineMs);
  }
  if (m_options.minimized) {
    m_window->StartMinimized();
  } else {
    m_window->ShowMainWindow();
  }
  // Any other return value is an exit code for a run that ended before the loop.
  return -1;  // running
}

bool Run::StartEmulator(std::string& error, int& code) {
  // Without --emulate the program uses real devices and m_emulator stays null.
  if (!m_options.emulate) return true;
  EmulatorSession::Failure failure = EmulatorSession::Failure::None;
  m_emulator = EmulatorSession::Open(*m_options.emulate, m_options.emulatorState, failure, error);
  if (m_emulator) return true;
  // A bad kind list is a usage error (2); any other failure comes from the state file (1).
  if (failure == EmulatorSession::Failure::KindList) {
    error = "--emulate: " + error + " (use a comma-separated list of mouse, pad, headset, keyboard)";
    code = kExitUsage;
  } else {
    error = "cannot use the emulator state file " + *m_options.emulatorState + ": " + error +
            "; remove it to start from factory state";
    code = kExitStartFailed;
  }
  return false;
}

void Run::TakeScreenshot() {
  // Deleting the timer stops it, so the deadline cannot fire after the scan has settled.
  m_deadline.reset();
  if (!SaveWindowPng(*m_window, QString::fromStdString(*m_options.screenshot))) {
    std::fprintf(stderr, "zodez: cannot write the screenshot %s\n", m_options.screenshot->c_str());
    Stop(kExitStartFailed);
    return;
  }
  // On success the file's path is printed and flushed, so a caller reading stdout sees it before
  // the program exits.
  std::printf("%s\n", m_options.screenshot->c_str());
  std::fflush(stdout);
  Stop(0);
}

void Run::StartScript() {
  m_deadline.reset();
  const std::shared_ptr<EmulatedBus> bus = m_emulator ? m_emulator->Bus() : nullptr;
  // On real devices the bus is null, and the host's plug, unplug and notify calls then fail.
  m_scriptHost = std::make_unique<AppUiScriptHost>(*m_window, bus, [this](int code) { Stop(code); });
  // The steps are moved into the runner, so a script can only be started once per run.
  m_script = std::make_unique<UiScriptRunner>(*m_scriptHost, std::move(m_steps));
  m_script->Start();
}

void Run::Stop(int code) {
  // A later Stop(0), or a second failure, never replaces an earlier nonzero code.
  if (m_exitCode == 0) m_exitCode = code;
  if (m_window) m_window->Close(IDCANCEL);
}

int Run::Finish() {
  // The order matters. The script and its host go before the window they refer to, and the audio
  // factory is cleared before the emulator it captures. The emulator state is saved before the
  // instance socket is let go last.
  m_deadline.reset();
  m_script.reset();
  m_scriptHost.reset();
  m_signals.reset();
  m_activation.reset();
  m_window.reset();
  CHalvorenRE6533Device::SetAudioControlFactory({});
  if (m_emulator) {
    std::string error;
    // A failed save gives exit code 4 only when the run had not already failed; its message is
    // printed either way.
    if (!m_emulator->SaveState(error) && m_exitCode == 0) m_exitCode = Fail(kExitStateFile, error);
    m_emulator.reset();
  }
  m_instance.reset();
  return m_exitCode;
}

}  // namespace

int RunApplication(int argc, char** argv) {
  if (const auto answer = AnswerWithoutWindow(argc, argv)) return *answer;
  if (!HasDisplay()) {
    return Fail(kExitStartFailed,
                "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (QT_QPA_PLATFORM=offscreen runs without one)");
  }
  // Single instance, before anything costly: a later copy asks the running
  // one forward and ends. Signals wait until the loop can handle them.
  HoldTerminationSignals();
  auto instance = std::make_unique<AppInstanceListener>(AppInstanceSocketPath());
  if (instance->AnotherInstance()) {
    // Two scripted runs would share one socket, so a scripted run ends with code 1 instead of
    // activating the other copy.
    if (ScriptedRun(argc, argv)) {
      return Fail(kExitStartFailed, "another zodez is running; a scripted run needs its own XDG_RUNTIME_DIR");
    }
    // A running copy that does not answer in time is only logged; this copy still exits with 0.
    if (RequestActivation(StartupActivationToken(), kActivationWait) != ActivationOutcome::Answered) {
      LogTrace(kTrace, "the running instance did not answer in time");
    }
    return 0;
  }
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("zodez");
  QCoreApplication::setApplicationName("zodez");
  QCoreApplication::setApplicationVersion(ZODEZ_VERSION);
  // The program lives on in the tray when its window is closed.
  QApplication::setQuitOnLastWindowClosed(false);

  AppOptions options;
  std::string error;
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  // Index 0 is the program name. Qt's own options are already removed from this list.
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  if (!ParseAppOptions(args, options, error)) return Fail(kExitUsage, error + "\n" + AppUsage());

  Run run(std::move(options), std::move(instance));
  const int started = run.Start();
  // Start ended before the loop: Finish still releases what was taken, and Start's code is
  // returned instead of Finish's.
  if (started >= 0) {
    run.Finish();
    return started;
  }
  QApplication::exec();
  return run.Finish();
}

}  // namespace zodez
