#pragma once
// SIGTERM and SIGINT (logout, Ctrl+C) reach the event loop: the handler
// only writes the signal number to a pipe, a socket notifier on the loop
// reads it and calls the owner's callback, which closes the window in
// order. A second signal while the first is handled changes nothing.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zodez {

// Holds SIGTERM and SIGINT back (blocked) until a TerminationSignals takes
// them, so one that comes while the program starts is not lost, nor ends
// the process half-way.
void HoldTerminationSignals();

class TerminationSignals {
 public:
  // Installs the handlers and lets held signals through.
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  // Puts the default handlers back.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool Installed() const { return m_notifier != nullptr; }

 private:
  void Drain();

  std::function<void(int)> m_onSignal;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace zodez
