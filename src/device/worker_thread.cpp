/*
 * Runs one body at a time on a thread that a nonblocking eventfd can ask to stop. Start marks the
 * worker running under the lock, joins a run that ended by itself, and clears old stop signals
 * before launching; the thread clears the flag and notifies waiters when the body returns. Stop
 * signals and waits a bounded time, while Join signals and blocks.
 */
#include "device/worker_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <vector>

namespace zodez {

WorkerThread::WorkerThread() : stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WorkerThread::~WorkerThread() {
  Join();
  if (stopEvent_ >= 0) ::close(stopEvent_);
}

bool WorkerThread::Start(std::function<void()> body) {
  if (stopEvent_ < 0 || !body) return false;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (running_) return false;
    running_ = true;
  }
  // Assigning over a still-joinable std::thread would terminate the program, so an ended run is
  // joined first.
  if (thread_.joinable()) thread_.join();  // a run that has ended by itself
  // A stop signalled for the previous run would otherwise end the new body at its first wait.
  DrainEventFd(stopEvent_);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      std::lock_guard<std::mutex> lock(stateLock_);
      running_ = false;
      ended_.notify_all();
    });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(stateLock_);
    running_ = false;
    return false;
  }
  return true;
}

bool WorkerThread::Stop() {
  SignalStop();
  std::unique_lock<std::mutex> lock(stateLock_);
  const bool ended = ended_.wait_for(lock, kStopWait, [this] { return !running_; });
  lock.unlock();
  // When the body did not end in time, the thread stays joinable and the destructor's Join blocks
  // on it.
  if (ended && thread_.joinable()) thread_.join();
  return ended;
}

void WorkerThread::Join() {
  SignalStop();
  if (thread_.joinable()) thread_.join();
}

bool WorkerThread::Running() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return running_;
}

void WorkerThread::SignalStop() {
  if (stopEvent_ >= 0) SignalEventFd(stopEvent_);
}

int WaitReadable(std::initializer_list<int> fds, std::optional<std::chrono::nanoseconds> timeout) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  timespec limit{};
  if (timeout) {
    // A deadline already past clamps to zero, so ppoll returns at once; 1'500'000'000 ns becomes 1
    // s and 500'000'000 ns.
    const auto ns = std::max(timeout->count(), std::chrono::nanoseconds::rep{0});
    limit.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    limit.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  int ready;
  do {
    ready = ::ppoll(polled.data(), polled.size(), timeout ? &limit : nullptr, nullptr);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return 0;  // poll itself failed: report the first (stop) event
  for (size_t i = 0; i < polled.size(); ++i) {
    // The lowest ready index wins, so a stop descriptor listed first takes priority; -1 below
    // means the timeout ran out.
    if (polled[i].revents != 0) return static_cast<int>(i);
  }
  return -1;
}

void DrainEventFd(int fd) {
  uint64_t count = 0;
  // Each read of a non-semaphore eventfd returns the whole count and resets it; the loop ends when
  // the nonblocking read fails.
  while (::read(fd, &count, sizeof count) > 0) {
  }
}

void SignalEventFd(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

}  // namespace zodez
