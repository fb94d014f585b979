// The update check worker: walks the targets on its own thread and reports
// what it finds to the window that shows the list.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "net/update_check.h"

namespace zodez {

// Receives the check's results; implemented by the settings window. Calls
// come from the worker thread, one at a time, in this order: SetUpdateStatus(0),
// one AddUpdateItem per target (placeholders), one RefreshUpdateItem per
// target, OfferUpdate for each item with an update, and SetUpdateStatus with
// the overall state. A stopped worker makes no further calls.
class IUpdateResultSink {
 public:
  virtual ~IUpdateResultSink() = default;
  virtual void SetUpdateStatus(int state) = 0;
  virtual void AddUpdateItem(const UpdateInfo& info) = 0;
  virtual void RefreshUpdateItem(const UpdateInfo& info, int index) = 0;
  // The item at INDEX has an update: enable and tick it, show the update button.
  virtual void OfferUpdate(int index) = 0;
};

struct UpdateCheckOptions {
  UpdateServer server;
  // Folder of "updatetime.config", written after every answered target;
  // empty: not written.
  std::filesystem::path data_folder;
};

// The whole check on the calling thread; returns early, without further sink
// calls, once STOP is requested.
void RunUpdateCheck(const std::vector<UpdateTarget>& targets, const UpdateCheckOptions& options,
                    IUpdateResultSink& sink, std::stop_token stop = {});

// Runs RunUpdateCheck on a thread of its own.
class UpdateCheckWorker {
 public:
  UpdateCheckWorker(std::vector<UpdateTarget> targets, UpdateCheckOptions options,
                    IUpdateResultSink& sink);
  ~UpdateCheckWorker();  // stops and joins
  UpdateCheckWorker(const UpdateCheckWorker&) = delete;
  UpdateCheckWorker& operator=(const UpdateCheckWorker&) = delete;

  void Start();
  bool Finished() const;

  // Asks the worker to stop and waits up to WAIT for it. True when it has
  // ended (or never started); a request in flight is abandoned within a
  // fraction of a second, so a false result is a rare late end, joined by the
  // destructor.
  bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

 private:
  void Run(std::stop_token stop);

  std::vector<UpdateTarget> targets_;
  UpdateCheckOptions options_;
  IUpdateResultSink& sink_;
  mutable std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  std::jthread thread_;
};

}  // namespace zodez
