#include "editors/write_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace zodez {
namespace {

// Without a wake event the thread looks for work this often.
constexpr std::chrono::milliseconds kFallbackPoll{50};

}  // namespace

WriteWorkerBase::WriteWorkerBase() : wakeEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WriteWorkerBase::~WriteWorkerBase() {
  Finish();
  if (wakeEvent_ >= 0) ::close(wakeEvent_);
}

void WriteWorkerBase::Finish() {
  Stop(std::chrono::milliseconds(0));
  thread_.Join();
}

void WriteWorkerBase::Wake() {
  {
    std::lock_guard lock(startLock_);
    if (stopping_.load()) return;
    // A request whose thread could not start waits for the next one.
    if (!thread_.Running() && !thread_.Start([this] { Run(); })) return;
  }
  if (wakeEvent_ >= 0) SignalEventFd(wakeEvent_);
}

bool WriteWorkerBase::Stop(std::chrono::milliseconds bound, const std::function<void()>& abort) {
  bool first = false;
  {
    std::lock_guard lock(startLock_);
    first = !stopping_.exchange(true);
  }
  return thread_.Stop(bound, first ? abort : std::function<void()>{});
}

void WriteWorkerBase::Run() {
  std::optional<std::chrono::nanoseconds> timeout;
  if (wakeEvent_ < 0) timeout = kFallbackPoll;
  while (!stopping_.load()) {
    if (WaitReadable({thread_.StopFd(), wakeEvent_}, timeout) == 0) break;
    if (wakeEvent_ >= 0) DrainEventFd(wakeEvent_);
    RunPending();
  }
}

}  // namespace zodez
