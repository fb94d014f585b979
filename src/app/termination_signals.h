#pragma once
// SIGTERM and SIGINT (logout, Ctrl+C) reach the event loop: the handler
// only writes the signal number to a pipe, a socket notifier on the loop
// reads it and calls the owner's callback, which closes the window in
// order. A second signal while the first is handled changes nothing.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zodez {

class TerminationSignals {
 public:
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
