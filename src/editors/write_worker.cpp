/*
 * Runs the thread behind WriteWorker. Wake starts the thread on demand and signals the wake
 * eventfd. Run polls the stop and wake eventfds and calls RunPending after each wake. Stop sets
 * the stopping flag, signals the stop event and waits a bounded time for Run to mark itself ended.
 * The destructor goes through Finish, which joins without a bound before the eventfds are closed.
 */
#include "editors/write_worker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace zodez {
namespace {

void Signal(int fd) {
  const uint64_t one = 1;
  if (fd >= 0) (void)!::write(fd, &one, sizeof one);  // a full counter is still signalled
}

void Drain(int fd) {
  uint64_t count = 0;
  if (fd >= 0) (void)!::read(fd, &count, sizeof count);
}

// Without eventfds the thread looks for work and the stop flag this often.
constexpr int kFallbackPollMs = 50;

}  // namespace

WorkerThread::WorkerThread()
    : wakeEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WorkerThread::~WorkerThread() {
  Finish();
  if (wakeEvent_ >= 0) ::close(wakeEvent_);
  if (stopEvent_ >= 0) ::close(stopEvent_);
}

void WorkerThread::Finish() {
  // A zero bound only signals and passes no abort hook; the join below then waits as long as the
  // thread takes.
  Stop(std::chrono::milliseconds(0));
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    thread = std::move(thread_);
  }
  // The thread takes mutex_ on its way out, so it is joined without it.
  if (thread.joinable()) thread.join();
}

void WorkerThread::Wake() {
  {
    std::lock_guard lock(mutex_);
    // Once stopping, no thread is started, so a Wake after Stop does nothing.
    if (stopping_.load()) return;
    if (!thread_.joinable()) {
      ended_ = false;
      thread_ = std::thread(&WorkerThread::Run, this);
    }
  }
  Signal(wakeEvent_);
}

bool WorkerThread::Stop(std::chrono::milliseconds bound, const std::function<void()>& abort) {
  // The exchange lets only the first Stop call run the abort hook.
  const bool first = !stopping_.exchange(true);
  Signal(stopEvent_);
  if (first && abort) abort();
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return true;
  if (!endedChanged_.wait_for(lock, bound, [this] { return ended_; })) return false;
  thread_.join();
  return true;
}

void WorkerThread::Run() {
  const bool events = wakeEvent_ >= 0 && stopEvent_ >= 0;
  pollfd fds[2] = {{stopEvent_, POLLIN, 0}, {wakeEvent_, POLLIN, 0}};
  while (!stopping_.load()) {
    const int ready = ::poll(fds, 2, events ? -1 : kFallbackPollMs);
    if (ready < 0 && errno != EINTR) break;
    // The stop event is checked first, so a stop signalled together with a wake ends the loop
    // without running the pending request.
    if (fds[0].revents != 0) break;
    // Without eventfds, poll only times out, so pending work is picked up within kFallbackPollMs.
    if (fds[1].revents != 0 || !events) {
      Drain(wakeEvent_);
      RunPending();
    }
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  endedChanged_.notify_all();
}

}  // namespace zodez
