/*
 * Carries out parsed script steps on the UI thread. RunNext takes the steps in order from
 * single-shot timers and handles wait, wait-for and quit itself. Every other step goes to Run,
 * which finds the target through the host, requires it to be visible and enabled, and then acts
 * through CUiDriver or checks its state. Find lays out pending changes and then searches every
 * paint manager, or one page root, preferring a visible match. A failure prints the step's error
 * and ends the run, and finished_ makes End and Fail act once, so later timers and polls do
 * nothing.
 */
#include "app/ui_script.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <cstdio>

#include "dui/container.h"
#include "dui/control.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/paint_manager.h"
#include "dui/progress.h"
#include "dui/edit.h"
#include "dui/rich_edit.h"
#include "dui/ui_driver.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr int kPollMs = 20;
// Script files larger than 1 MiB are refused before they are read.
constexpr qint64 kMaxScriptBytes = 1 << 20;

QWidget* HostOf(const CPaintManagerUI* manager) {
  return manager && manager->GetTarget() ? manager->GetTarget()->HostWidget() : nullptr;
}

bool WindowShown(const CPaintManagerUI* manager) {
  const QWidget* host = HostOf(manager);
  if (!host) return true;  // a window without a host widget (tests) counts as shown
  // A minimized window counts as hidden, even though the widget itself is still visible.
  return host->isVisible() && !(host->window()->windowState() & Qt::WindowMinimized);
}

// Lays a window out when a change waits, so positions are current.
void LayOut(CPaintManagerUI& manager) {
  const SIZE size = manager.GetLayoutSize();
  // Skipped when no change waits or the size is not known yet (zero), so an unsized window is not
  // laid out to nothing.
  if (manager.IsLayoutNeeded() && size.cx > 0 && size.cy > 0) manager.Layout(size);
}

// Depth-first in child order, so found lists matches in tree order; names compare
// case-sensitively.
void Collect(CControlUI* control, const QString& name, std::vector<CControlUI*>& found) {
  if (!control) return;
  if (control->GetName() == name) found.push_back(control);
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), name, found);
  }
}

// The first control the user can see, else the first found.
UiTarget Best(const std::vector<CControlUI*>& found) {
  for (CControlUI* control : found) {
    // Visibility beats tree order: a hidden first match loses to a visible later one.
    if (UiControlVisible(control)) return {control, control->GetManager()};
  }
  if (found.empty()) return {};
  return {found.front(), found.front()->GetManager()};
}

QString Quoted(const QString& text) { return QStringLiteral("\"%1\"").arg(text); }

QString TrueFalse(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString CheckName(UiCheck check) {
  switch (check) {
    case UiCheck::Visible: return QStringLiteral("visible");
    case UiCheck::Enabled: return QStringLiteral("enabled");
    case UiCheck::Checked: return QStringLiteral("checked");
    case UiCheck::Selected: return QStringLiteral("selected");
    case UiCheck::Text: return QStringLiteral("text");
  }
  return {};
}

// Whether the control is selected the way its kind is: an option or check
// box, a list item, or a tab layout's page. nullopt for other controls.
std::optional<bool> SelectedState(const CControlUI* control) {
  if (auto* option = dynamic_cast<const COptionUI*>(control)) return option->IsSelected();
  if (auto* item = dynamic_cast<const IListItemUI*>(control)) return item->IsSelected();
  // A tab page is any direct child of a tab layout, and it is selected when its index is the
  // current selection.
  if (auto* tabs = dynamic_cast<const CTabLayoutUI*>(control->GetParent())) {
    return tabs->GetCurSel() == tabs->GetItemIndex(const_cast<CControlUI*>(control));
  }
  return std::nullopt;
}

}  // namespace

bool UiControlVisible(const CControlUI* control) {
  // An empty position means the control has not been laid out or has zero size.
  return control && control->IsShownInTree() && !control->GetPos().IsEmpty() && WindowShown(control->GetManager());
}

UiTarget UiScriptHost::Find(const QString& name) {
  std::vector<CControlUI*> found;
  // The first slash splits PAGE from NAME, and the parser allows only one slash.
  const qsizetype slash = name.indexOf('/');
  if (slash >= 0) {
    // The default PageRoot returns null, so PAGE/NAME finds nothing unless a host overrides it.
    CControlUI* root = PageRoot(name.left(slash));
    if (!root) return {};
    if (root->GetManager()) LayOut(*root->GetManager());
    Collect(root, name.mid(slash + 1), found);
    return Best(found);
  }
  // Matches from all windows, in ForEachManager order, join one list before Best picks among them.
  CPaintManagerUI::ForEachManager([&](CPaintManagerUI& manager) {
    LayOut(manager);
    Collect(manager.GetRoot(), name, found);
  });
  return Best(found);
}

CControlUI* UiScriptHost::PageRoot(const QString& /*page*/) { return nullptr; }

CPaintManagerUI* UiScriptHost::KeyWindow(CPaintManagerUI* last) {
  CPaintManagerUI* active = nullptr;
  CPaintManagerUI* lastAlive = nullptr;
  CPaintManagerUI* firstShown = nullptr;
  const QWidget* activeWindow = QApplication::activeWindow();
  CPaintManagerUI::ForEachManager([&](CPaintManagerUI& manager) {
    const QWidget* host = HostOf(&manager);
    // If several managers share the active top-level window, the last one visited wins.
    if (activeWindow && host && host->window() == activeWindow) active = &manager;
    // last is only compared and never dereferenced, so a pointer to a window that is gone simply
    // matches nothing.
    if (&manager == last) lastAlive = &manager;
    if (!firstShown && manager.GetRoot() && WindowShown(&manager)) firstShown = &manager;
  });
  if (active) return active;
  if (lastAlive) return lastAlive;
  return firstShown;
}

UiScript ReadUiScriptFile(const QString& path) {
  UiScript failed;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failed.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return failed;
  }
  if (file.size() > kMaxScriptBytes) {
    failed.error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxScriptBytes);
    return failed;
  }
  // The file's bytes are read as UTF-8.
  return ParseUiScript(QString::fromUtf8(file.readAll()));
}

UiScriptRunner::UiScriptRunner(UiScriptHost& host, std::vector<UiStep> steps, QObject* parent)
    : QObject(parent), host_(host), steps_(std::move(steps)) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &UiScriptRunner::PollWaitFor);
}

void UiScriptRunner::Start() { ScheduleNext(); }

void UiScriptRunner::ScheduleNext(int delayMs) {
  // Even a zero delay defers to the event loop, so each step runs after pending paints and events.
  QTimer::singleShot(delayMs, this, &UiScriptRunner::RunNext);
}

void UiScriptRunner::RunNext() {
  if (finished_) return;
  if (next_ >= steps_.size()) {
    End(0);
    return;
  }
  // next_ advances before the step acts, so a step started inside a nested modal loop does not run
  // again.
  const std::size_t index = next_++;
  const UiStep& step = steps_[index];
  if (LogEnabled()) LogTrace("ui-script", QStringLiteral("%1: %2").arg(step.line).arg(step.source).toStdString());
  switch (step.command) {
    case UiCommand::Wait:
      // The next step is queued step.number ms later.
      ScheduleNext(step.number);
      return;
    case UiCommand::WaitFor:
      waiting_ = index;
      waited_.start();
      // Checked at once, so a control that is already visible costs no poll interval; the run goes
      // on from PollWaitFor.
      PollWaitFor();
      return;
    case UiCommand::Quit:
      End(step.number);
      return;
    default:
      break;
  }
  // The next step is queued before this one acts: an action that opens a
  // modal window returns only when it closes, and the steps that handle
  // that window run inside its loop.
  ScheduleNext();
  // A failing step ends the run, and the next step, already queued, returns at once because
  // finished_ is set.
  if (const Outcome failed = Run(step)) Fail(step, *failed);
}

void UiScriptRunner::PollWaitFor() {
  if (finished_) return;
  const UiStep& step = steps_[waiting_];
  // Visibility is tested before the timeout, so a control that appears on the last poll still
  // passes.
  if (UiControlVisible(host_.Find(step.target).control)) {
    poll_.stop();
    ScheduleNext();
    return;
  }
  if (waited_.elapsed() >= step.number) {
    poll_.stop();
    // The message tells a hidden control from a missing one, e.g. "ok did not appear within 5000
    // ms".
    const bool exists = host_.Find(step.target).control != nullptr;
    Fail(step, QStringLiteral("%1 %2 within %3 ms")
                   .arg(step.target, exists ? "did not become visible" : "did not appear")
                   .arg(step.number));
    return;
  }
  // The timer is started on the first miss only; later calls come from its timeouts.
  if (!poll_.isActive()) poll_.start();
}

UiScriptRunner::Outcome UiScriptRunner::Run(const UiStep& step) {
  switch (step.command) {
    case UiCommand::Key: {
      CPaintManagerUI* window = host_.KeyWindow(lastWindow_);
      if (!window) return QStringLiteral("no window to send the keys to");
      // Keys are parsed before anything is sent, so an unknown key sends nothing at all.
      if (!CUiDriver::ParseKeys(step.target)) return QStringLiteral("unknown keys %1").arg(Quoted(step.target));
      CUiDriver(*window).Key(step.target);
      return std::nullopt;
    }
    case UiCommand::Screenshot:
      if (!host_.SaveScreenshot(step.target)) return QStringLiteral("could not write the screenshot %1").arg(step.target);
      return std::nullopt;
    case UiCommand::Plug:
    case UiCommand::Unplug:
    case UiCommand::Notify: {
      // One message covers all three device commands, since the host returns false both on real
      // devices and for kinds it does not emulate.
      const bool done = step.command == UiCommand::Plug     ? host_.Plug(step.target)
                        : step.command == UiCommand::Unplug ? host_.Unplug(step.target)
                                                            : host_.Notify(step.target, step.number);
      if (done) return std::nullopt;
      return QStringLiteral("%1 %2 failed (emulated devices only: start with --emulate)")
          .arg(UiCommandName(step.command), step.target);
    }
    default:
      break;
  }
  const UiTarget found = host_.Find(step.target);
  // Expect runs before the existence and state checks, because it may expect a control to be
  // missing or hidden.
  if (step.command == UiCommand::Expect) return Check(step, found);
  if (!found.control || !found.manager) return QStringLiteral("no control named %1").arg(step.target);
  if (!UiControlVisible(found.control)) return QStringLiteral("%1 is hidden").arg(step.target);
  if (!found.control->IsEnabled()) return QStringLiteral("%1 is disabled").arg(step.target);
  // Remembered only after all checks pass, so later key steps fall back to it when no window is
  // active.
  lastWindow_ = found.manager;
  return RunFound(step, found);
}

UiScriptRunner::Outcome UiScriptRunner::RunFound(const UiStep& step, const UiTarget& found) {
  CControlUI* control = found.control;
  CUiDriver driver(*found.manager);
  switch (step.command) {
    case UiCommand::Click:
      if (!driver.Click(control)) return QStringLiteral("%1 cannot be clicked").arg(step.target);
      return std::nullopt;
    case UiCommand::Type:
      if (!dynamic_cast<CEditUI*>(control) && !dynamic_cast<CRichEditUI*>(control)) {
        return QStringLiteral("%1 is not an edit field").arg(step.target);
      }
      if (!driver.Fill(control, step.text)) return QStringLiteral("%1 cannot be typed into").arg(step.target);
      return std::nullopt;
    case UiCommand::Select: {
      auto* container = dynamic_cast<CContainerUI*>(control);
      // Select needs a container that is a tab layout or a list owner; the item count in the error
      // comes from that container.
      if (!container || (!dynamic_cast<CTabLayoutUI*>(control) && !dynamic_cast<IListOwnerUI*>(control))) {
        return QStringLiteral("%1 is not a combo, list or tab layout").arg(step.target);
      }
      if (!driver.Select(control, step.number)) {
        return QStringLiteral("%1 has no item %2 (it has %3)").arg(step.target).arg(step.number).arg(container->GetCount());
      }
      return std::nullopt;
    }
    case UiCommand::Set: {
      if (dynamic_cast<COptionUI*>(control)) {
        // For options, a refusal from the driver is reported with the 0-or-1 rule.
        if (!driver.Set(control, step.number)) return QStringLiteral("a check box or option is set to 0 or 1");
        return std::nullopt;
      }
      auto* progress = dynamic_cast<CProgressUI*>(control);
      if (!progress) return QStringLiteral("%1 is not a slider, progress bar, check box or option").arg(step.target);
      // For controls derived from CProgressUI, a refusal is reported with the range. For range
      // 0..100, 150 gives "150 is outside vol's range 0..100".
      if (!driver.Set(control, step.number)) {
        return QStringLiteral("%1 is outside %2's range %3..%4")
            .arg(step.number)
            .arg(step.target)
            .arg(progress->GetMinValue())
            .arg(progress->GetMaxValue());
      }
      return std::nullopt;
    }
    default:
      return QStringLiteral("%1 does not act on a control").arg(UiCommandName(step.command));
  }
}

UiScriptRunner::Outcome UiScriptRunner::Check(const UiStep& step, const UiTarget& found) const {
  const CControlUI* control = found.control;
  if (step.check == UiCheck::Visible) {
    // Visible is the only check that accepts a missing control: "expect x visible false" passes
    // when x does not exist.
    const bool visible = UiControlVisible(control);
    if (visible == step.expected) return std::nullopt;
    return QStringLiteral("expected %1 visible %2, but it is %3")
        .arg(step.target, TrueFalse(step.expected), control ? (visible ? "visible" : "hidden") : "missing");
  }
  if (!control) return QStringLiteral("no control named %1").arg(step.target);
  if (step.check == UiCheck::Text) {
    const QString text = control->GetText();
    if (text == step.text) return std::nullopt;
    return QStringLiteral("expected %1 text %2, but it is %3").arg(step.target, Quoted(step.text), Quoted(text));
  }
  std::optional<bool> actual;
  if (step.check == UiCheck::Enabled) {
    actual = control->IsEnabled();
  } else if (step.check == UiCheck::Checked) {
    // checked applies only to options; selected, below, also covers list items and tab pages.
    if (auto* option = dynamic_cast<const COptionUI*>(control)) actual = option->IsSelected();
    if (!actual) return QStringLiteral("%1 is not a check box or option").arg(step.target);
  } else {
    actual = SelectedState(control);
    if (!actual) return QStringLiteral("%1 is not an option, list item or tab page").arg(step.target);
  }
  if (*actual == step.expected) return std::nullopt;
  return QStringLiteral("expected %1 %2 %3, but it is %4")
      .arg(step.target, CheckName(step.check), TrueFalse(step.expected), TrueFalse(*actual));
}

void UiScriptRunner::Fail(const UiStep& step, const QString& why) {
  if (finished_) return;
  // Flushed at once, so the message is out before the host quits.
  std::fprintf(stderr, "%s\n", UiScriptErrorText(step.line, why).toLocal8Bit().constData());
  std::fflush(stderr);
  End(kUiScriptFailedExitCode);
}

void UiScriptRunner::End(int exitCode) {
  if (finished_) return;
  // Set before Quit, so steps or polls that still run in the quitting event loop see the run as
  // finished.
  finished_ = true;
  exitCode_ = exitCode;
  poll_.stop();
  host_.Quit(exitCode);
}

}  // namespace zodez
