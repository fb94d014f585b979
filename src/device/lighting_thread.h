#pragma once
// A device page's lighting thread: animates the page's lighting preview by
// calling the page's effect step at the pace of the effect.
//
// The step callback does one step and returns the delay to the next one
// (see lighting_pace.h), or nothing when the current mode has nothing to
// animate (static, off). The thread sleeps until the next step's deadline,
// counted from the previous deadline so the pace does not drift. It waits
// only on its stop and "settings changed" events, and never wakes on its
// own, while the page is hidden, its command channel is closed, the page
// takes part in synchronised lighting, or the last step returned nothing.
// Any change of those, or SettingsChanged(), makes it step at once and take
// the new delay.
//
// The step runs on this thread: it may touch only what the page shares
// with it as atomics or snapshots. The owner keeps this object until the
// step's data is gone; destruction joins the thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "device/worker_thread.h"

namespace zodez {

class LightingThread {
 public:
  using StepFunction = std::function<std::optional<std::chrono::nanoseconds>()>;
  // Shorter delays are taken as this (the fastest effect steps every 14 ms).
  static constexpr std::chrono::milliseconds kMinStepDelay{1};

  explicit LightingThread(StepFunction step);
  ~LightingThread();
  LightingThread(const LightingThread&) = delete;
  LightingThread& operator=(const LightingThread&) = delete;

  // Starts the thread; false when it is running already or could not start.
  bool Start();
  // Stops it within WorkerThread::kStopWait; false when it did not end in
  // time (it is then joined on destruction).
  bool Stop();
  bool Running() const { return worker_.Running(); }

  // Thread-safe; each wakes the thread when the value changes. All start
  // false except the channel, which starts closed as well.
  void SetPageVisible(bool visible);
  void SetChannelOpen(bool open);
  void SetSynchronised(bool synchronised);
  // The mode or speed changed: step at once.
  void SettingsChanged();

  // Returns from waits so far, for tests and the idle benchmark.
  uint64_t WakeCount() const { return wakes_.load(); }
  uint64_t StepCount() const { return steps_.load(); }

 private:
  void Run();
  bool Animating() const;
  void SetFlag(std::atomic<bool>& flag, bool value);

  StepFunction step_;
  int changedEvent_ = -1;
  std::atomic<bool> visible_{false};
  std::atomic<bool> channelOpen_{false};
  std::atomic<bool> synchronised_{false};
  std::atomic<uint64_t> wakes_{0};
  std::atomic<uint64_t> steps_{0};
  WorkerThread worker_;  // last: joined before the fields above go
};

}  // namespace zodez
