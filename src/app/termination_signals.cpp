/*
 * Carries SIGTERM and SIGINT from signal context to the Qt event loop through one global
 * non-blocking pipe. The handler writes a byte, and a QSocketNotifier on the read end calls Drain.
 * g_pipe is shared by the handler and the TerminationSignals that opened it; a second instance
 * finds the pipe open and installs nothing.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace zodez {
namespace {

int g_pipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
  // write may change errno, so it is restored for the code the signal interrupted.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
  errno = saved;
}

bool SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal, &action, nullptr) == 0;
}

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void HoldTerminationSignals() {
  const sigset_t set = TerminationSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
  if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Drain(); });
  SetHandler(SIGTERM, OnTerminationSignal);
  SetHandler(SIGINT, OnTerminationSignal);
  // Unblocked only after both handlers are in place, so a signal held since HoldTerminationSignals
  // reaches the handler instead of the default action.
  const sigset_t set = TerminationSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!m_notifier) return;
  // Default handlers go back before the pipe closes, so no handler writes to a closed descriptor.
  SetHandler(SIGTERM, SIG_DFL);
  SetHandler(SIGINT, SIG_DFL);
  m_notifier.reset();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::Drain() {
  unsigned char number = 0;
  int last = 0;
  while (::read(g_pipe[0], &number, 1) == 1) last = number;
  if (last != 0 && m_onSignal) m_onSignal(last);
}

}  // namespace zodez
