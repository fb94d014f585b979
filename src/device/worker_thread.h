#pragma once
// A thread that stops on an eventfd stop event: the body polls StopFd()
// beside its own events and returns once it becomes readable. The thread is
// never killed: Stop() waits a bounded time, and the destructor joins it
// whatever happens, so the body may use its owner's fields until then.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>

namespace zodez {

class WorkerThread {
 public:
  static constexpr std::chrono::milliseconds kStopWait{1000};

  WorkerThread();
  // Sets the stop event and joins the thread.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a new thread with the stop event cleared. False when a
  // run has not ended yet, or the event or thread could not be made.
  bool Start(std::function<void()> body);
  // Sets the stop event and waits at most kStopWait for the body to return;
  // true when it has (the thread is then joined). A body that has not
  // returned is joined by a later Start() or the destructor.
  bool Stop();
  // Sets the stop event and joins, however long the body takes.
  void Join();
  // False once the body has returned.
  bool Running() const;

  // The stop event, readable once a stop was asked; the body polls it.
  int StopFd() const { return stopEvent_; }

 private:
  void SignalStop();

  int stopEvent_ = -1;
  std::thread thread_;
  mutable std::mutex stateLock_;
  std::condition_variable ended_;
  bool running_ = false;
};

// Waits until one of the descriptors is readable or the timeout ends (none:
// no limit). Returns the index of the first readable one, or -1 on timeout.
// Pass the stop event first: when poll() itself fails, 0 is returned, so
// the caller stops rather than spinning in a loop of failed waits.
int WaitReadable(std::initializer_list<int> fds,
                 std::optional<std::chrono::nanoseconds> timeout);

// Empties an eventfd.
void DrainEventFd(int fd);
// Adds one to an eventfd.
void SignalEventFd(int fd);

}  // namespace zodez
