/*
 * Implements the test helpers: one offscreen QApplication made on first use, a notifier that
 * records each notification with its sender's name, a log capture that swaps in its own sink for
 * its lifetime, a tree that is parsed, attached and laid out in one step, mouse input sent through
 * a paint manager, an event-loop wait, and temporary resource folders. BuiltTree calls App()
 * before anything else, so Qt exists before any control does. The press helpers move the mouse
 * before pressing, so the manager's hover state matches the point being pressed.
 */
#include "dui_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zodez::test {

// The argument count and vector are static because QApplication keeps references to them for its
// whole life; the application itself is created once and never deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "dui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Tests run without a display unless the environment has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

void NotifyLog::Notify(TNotifyUI& msg) {
  // A notification without a sender is recorded with an empty name rather than being dropped.
  entries.push_back({msg.sType, msg.pSender ? QString(msg.pSender->GetName()) : QString(), msg.wParam, msg.lParam});
}

QStringList NotifyLog::Types() const {
  QStringList types;
  for (const Entry& e : entries) types.append(e.type);
  return types;
}

QStringList NotifyLog::Lines() const {
  QStringList lines;
  for (const Entry& e : entries) lines.append(e.type + ":" + e.sender);
  return lines;
}

int NotifyLog::Count(const QString& type) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.type == type; }));
}

// The constructor keeps the sink it replaces and the destructor puts it back, so nested captures
// restore in reverse order, and while an inner one lives the outer one receives nothing.
LogLines::LogLines() : m_old(SetDuiLogSink([this](const QString& text) { lines.append(text); })) {}

LogLines::~LogLines() {
  SetDuiLogSink(m_old);
}

bool LogLines::Contains(const QString& part) const {
  for (const QString& line : lines) {
    if (line.contains(part)) return true;
  }
  return false;
}

// If Create returns null, nothing is attached, the log is never registered and no layout runs.
// Otherwise the log is added before Layout, so it also catches what the first layout sends, which
// is then cleared.
BuiltTree::BuiltTree(const QString& xml, SIZE layoutSize, IDialogBuilderCallback* callback) : size(layoutSize) {
  App();
  CDialogBuilder builder;
  root = builder.Create(xml, callback, &manager);
  if (root) {
    manager.AttachDialog(root);
    manager.AddNotifier(&log);
    manager.Layout(size);
    log.Clear();  // "windowinit"
  }
}

// Integer midpoint, e.g. a rect from 0 to 101 across gives x 50.
POINT Center(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The move comes first so the control under the point is the hovered one when the button goes
// down.
void PressAt(CPaintManagerUI& manager, POINT pt) {
  manager.OnMouseMove(pt);
  manager.OnButtonDown(pt, false);
}

void MoveTo(CPaintManagerUI& manager, POINT pt) {
  manager.OnMouseMove(pt);
}

void ReleaseAt(CPaintManagerUI& manager, POINT pt) {
  manager.OnButtonUp(pt, false);
}

void Click(CControlUI* control) {
  CPaintManagerUI& manager = *control->GetManager();
  const POINT pt = Center(control);
  PressAt(manager, pt);
  ReleaseAt(manager, pt);
}

// Press, release, double-click, release, in that order, because a double-click arrives after a
// complete first click.
void DoubleClick(CControlUI* control) {
  CPaintManagerUI& manager = *control->GetManager();
  const POINT pt = Center(control);
  PressAt(manager, pt);
  ReleaseAt(manager, pt);
  manager.OnDoubleClick(pt);
  ReleaseAt(manager, pt);
}

// The predicate is checked before the deadline, so a condition that already holds returns true at
// once; each pass runs events for up to 10 ms so timers get a chance to fire.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!predicate()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Each call makes a new folder, held in a static list until the process ends so its path stays
// valid. Parent folders are created for names such as lang/en.xml, and a file that cannot be
// opened is skipped without a report.
QString WriteFiles(const std::vector<std::pair<QString, QByteArray>>& files) {
  static std::vector<std::unique_ptr<QTemporaryDir>> dirs;  // removed at exit
  dirs.push_back(std::make_unique<QTemporaryDir>());
  const QDir dir(dirs.back()->path());
  for (const auto& [name, content] : files) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }
  return dir.path();
}

}  // namespace zodez::test

// fontconfig keeps allocations for the life of the process that leak
// checkers report at exit; they are the system library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this text at startup; each line is one suppression matched against a
  // leak's stack.
  return "leak:libfontconfig.so\n";
}
