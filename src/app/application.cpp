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
#include "app/main_wnd.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "dui/font_folder.h"
#include "dui/resource_manager.h"
#include "dui/skin_check.h"
#include "emulator/emulator_session.h"
#include "platform/app_instance.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "widgets/register_widgets.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "app";
constexpr std::chrono::milliseconds kActivationWait{1000};
// A screenshot run that never sees its first device scan gives up.
constexpr int kScreenshotDeadlineMs = 15000;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "zodez: %s\n", message.c_str());
  return code;
}

bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// --help and --version answer without a display.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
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

// The skin folder with its index and the main layout, or why it is not usable.
std::optional<std::string> CheckSkinFolder(const QString& skin) {
  if (!QFileInfo(skin).isDir()) return "no skin folder at " + skin.toStdString();
  if (!QFileInfo::exists(QDir(skin).filePath("res.xml"))) {
    return "the skin folder " + skin.toStdString() + " has no resource index res.xml";
  }
  return std::nullopt;
}

// Everything one run holds, released in reverse order of taking.
class Run {
 public:
  explicit Run(AppOptions options) : m_options(std::move(options)) {}
  int Start();
  int Finish();

 private:
  bool StartEmulator(std::string& error, int& code);
  void TakeScreenshot();
  void Stop(int code);

  AppOptions m_options;
  std::unique_ptr<SingleInstance> m_instance;
  std::unique_ptr<EmulatorSession> m_emulator;
  std::unique_ptr<CMainWnd> m_window;
  std::unique_ptr<QSocketNotifier> m_activation;
  std::unique_ptr<TerminationSignals> m_signals;
  int m_exitCode = 0;
};

int Run::Start() {
  if (m_options.uiScript) {
    return Fail(kExitUsage, "--ui-script is not available in this build yet");
  }
  // Taken first: a signal that comes during start-up is handled as soon as
  // the loop runs, by then with the window there to close.
  m_signals = std::make_unique<TerminationSignals>([this](int) {
    if (m_window) m_window->Close(IDCANCEL);
  });
  // Single instance: a later copy asks the running one forward and ends.
  m_instance = std::make_unique<SingleInstance>(AppInstanceSocketPath());
  if (m_instance->AnotherInstance()) {
    if (m_options.screenshot) {
      return Fail(kExitStartFailed, "another zodez is running; a screenshot run needs its own XDG_RUNTIME_DIR");
    }
    if (!SingleInstance::RequestActivation(StartupActivationToken(), kActivationWait, AppInstanceSocketPath())) {
      LogTrace(kTrace, "the running instance did not answer in time");
    }
    return 0;
  }
  if (!m_instance->Listening()) LogTrace(kTrace, "single-instance socket: " + m_instance->Error());

  std::string error;
  int code = 0;
  if (!StartEmulator(error, code)) return Fail(code, error);

  const AppPaths paths = AppPaths::Current();
  const QString skin = QString::fromStdString((paths.ApplicationFolder() / "skin").string());
  if (const auto problem = CheckSkinFolder(skin)) return Fail(kExitStartFailed, *problem);
  LoadFontFolder(QString::fromStdString(paths.FontFolder().string()));
  UseSkinFolder(skin);
  CResourceManager::GetInstance().SetLanguage("en");
  RegisterCustomWidgets();

  m_window = std::make_unique<CMainWnd>();
  if (!m_window->CreateMainWindow()) {
    const QString layout = CResourceManager::GetInstance().GetXmlPath("XML_MAIN");
    return Fail(kExitStartFailed, "the main window layout XML_MAIN (" + layout.toStdString() +
                                      ") could not be built from " + skin.toStdString());
  }
  if (m_instance->Listening()) {
    m_activation = std::make_unique<QSocketNotifier>(m_instance->Fd(), QSocketNotifier::Read);
    QObject::connect(m_activation.get(), &QSocketNotifier::activated, m_activation.get(), [this] {
      if (const auto token = m_instance->AcceptActivation()) m_window->ActivateFromOutside(*token);
    });
  }
  if (m_options.screenshot) {
    m_window->SetSettledCallback([this] { TakeScreenshot(); });
    QTimer::singleShot(kScreenshotDeadlineMs, m_window->GetHWND(), [this] {
      std::fprintf(stderr, "zodez: the first device scan did not finish; no screenshot\n");
      Stop(kExitStartFailed);
    });
  }
  m_window->ShowMainWindow();
  return -1;  // running
}

bool Run::StartEmulator(std::string& error, int& code) {
  if (!m_options.emulate) return true;
  EmulatorSession::Failure failure = EmulatorSession::Failure::None;
  m_emulator = EmulatorSession::Open(*m_options.emulate, m_options.emulatorState, failure, error);
  if (m_emulator) return true;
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
  const QImage image = m_window->GetHWND()->grab().toImage();
  const QString file = QString::fromStdString(*m_options.screenshot);
  if (image.isNull() || !image.save(file, "PNG")) {
    std::fprintf(stderr, "zodez: cannot write the screenshot %s\n", m_options.screenshot->c_str());
    Stop(kExitStartFailed);
    return;
  }
  std::printf("%s: %dx%d\n", m_options.screenshot->c_str(), image.width(), image.height());
  std::fflush(stdout);
  Stop(0);
}

void Run::Stop(int code) {
  if (m_exitCode == 0) m_exitCode = code;
  m_window->Close(IDCANCEL);
}

int Run::Finish() {
  m_signals.reset();
  m_activation.reset();
  m_window.reset();
  if (m_emulator) {
    std::string error;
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
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  if (!ParseAppOptions(args, options, error)) return Fail(kExitUsage, error + "\n" + AppUsage());

  Run run(std::move(options));
  const int started = run.Start();
  if (started >= 0) {
    run.Finish();
    return started;
  }
  QApplication::exec();
  return run.Finish();
}

}  // namespace zodez
