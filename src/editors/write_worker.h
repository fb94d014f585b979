#pragma once
// A page's device writes, off the UI thread. One worker per page holds at
// most one request not yet started: a request submitted while another waits
// replaces it (or is merged with it), so a burst of changes ends in one
// write of the latest state, and a mouse that stops answering delays only
// the worker, never the submitter. Each write's outcome goes to the report
// callback, called on the worker's thread; the page posts it on to the UI
// thread.
//
// The thread starts with the first request and sleeps on an eventfd between
// requests. Stop signals the stop event, calls the abort hook (which ends a
// write in progress, e.g. by closing the command channel) and waits at most
// the given time; the thread is never killed. A request still waiting at a
// stop is dropped. The destructor stops and then waits for the thread
// however long it takes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zodez {

struct WriteOutcome {
  uint64_t request = 0;  // the newest request the write carried
  int result = 0;        // the device result (1 written)
};

// The thread, its two eventfds and the stop protocol; the typed worker
// below holds the request slot.
class WorkerThread {
 public:
  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Ends the thread: no further request starts, abort() is called once to
  // end a write in progress, and the wait is at most `bound`. True when the
  // thread has ended; a later Stop or the destructor waits again.
  bool Stop(std::chrono::milliseconds bound, const std::function<void()>& abort = {});
  bool Stopping() const { return stopping_.load(); }

 protected:
  // Starts the thread when it is not running and signals it.
  void Wake();
  // Runs every pending request; called on the worker thread after a wake.
  virtual void RunPending() = 0;
  // Derived destructors call this before their members go.
  void Finish();

 private:
  void Run();

  int wakeEvent_ = -1;
  int stopEvent_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // guards thread_ start and ended_
  std::condition_variable endedChanged_;
  bool ended_ = false;
  std::thread thread_;
};

template <typename Request>
class WriteWorker : public WorkerThread {
 public:
  using Perform = std::function<int(const Request&)>;
  using Report = std::function<void(const WriteOutcome&)>;
  // Combines a waiting request with a newer one; without it the newer one
  // replaces the waiting one.
  using Merge = std::function<Request(Request earlier, Request later)>;

  WriteWorker(Perform perform, Report report, Merge merge = {})
      : perform_(std::move(perform)), report_(std::move(report)), merge_(std::move(merge)) {}
  ~WriteWorker() override { Finish(); }

  // Queues `request` and returns its number (from 1); 0 once stopped.
  // Never waits for a write.
  uint64_t Submit(Request request) {
    uint64_t id = 0;
    {
      std::lock_guard lock(slotMutex_);
      if (Stopping()) return 0;
      if (pending_ && merge_)
        pending_ = merge_(std::move(*pending_), std::move(request));
      else
        pending_ = std::move(request);
      id = pendingId_ = ++lastId_;
    }
    Wake();
    return id;
  }

  // Writes performed so far (for tests and the page's status).
  uint64_t Writes() const { return writes_.load(); }

 protected:
  void RunPending() override {
    while (!Stopping()) {
      std::optional<Request> request;
      uint64_t id = 0;
      {
        std::lock_guard lock(slotMutex_);
        if (!pending_) return;
        request.swap(pending_);
        id = pendingId_;
      }
      const int result = perform_(*request);
      writes_.fetch_add(1);
      if (report_) report_({id, result});
    }
  }

 private:
  Perform perform_;
  Report report_;
  Merge merge_;
  std::mutex slotMutex_;
  std::optional<Request> pending_;
  uint64_t pendingId_ = 0;
  uint64_t lastId_ = 0;
  std::atomic<uint64_t> writes_{0};
};

}  // namespace zodez
