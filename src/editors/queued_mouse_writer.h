#pragma once
// The mouse page's device writer: every write goes to the page's write
// worker, which keeps only the latest waiting write (merged with the one it
// replaces, so no area is lost) and reports each outcome.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

#include "editors/mouse_writer.h"
#include "editors/write_worker.h"

namespace zodez {

class QueuedMouseWriter : public IMouseDeviceWriter {
 public:
  using Perform = std::function<int(const MouseDeviceWrite&)>;

  // `perform` runs on the worker thread (a DirectMouseWriter's Write on the
  // page's protocol object, which then belongs to that thread for writes);
  // the profile saves the write carries are written in the transfer's end
  // pause (or after the write, when it made none); `report` gets each
  // outcome there: the device's result, or kMouseSaveFailed when the mouse
  // took the write but a save failed.
  QueuedMouseWriter(Perform perform, WriteWorker<MouseDeviceWrite>::Report report)
      : worker_(
            [perform = std::move(perform)](const MouseDeviceWrite& write) {
              int saved = kResultOk;
              int sent = kResultOk;
              {
                DuringTransferPause pause([&] { saved = WriteSaves(write); });
                sent = perform(write);
                if (!pause.Ran()) saved = WriteSaves(write);
              }
              return sent == kResultOk ? saved : sent;
            },
            std::move(report), MergeMouseWrites) {}

  // The macro area size, known after the configuration read.
  void SetMacroCapacity(std::size_t bytes) { capacity_.store(bytes); }
  std::size_t MacroCapacity() const override { return capacity_.load(); }

  bool WritesElsewhere() const override { return true; }
  int Write(MouseDeviceWrite write) override {
    lastRequest_.store(worker_.Submit(std::move(write)));
    return kMouseWriteQueued;
  }
  // The number of the last write submitted; an outcome with this number is
  // the state the mouse now has (or failed to take).
  uint64_t LastRequest() const { return lastRequest_.load(); }
  uint64_t Writes() const { return worker_.Writes(); }

  bool Stop(std::chrono::milliseconds bound, const std::function<void()>& abort = {}) {
    return worker_.Stop(bound, abort);
  }

 private:
  std::atomic<std::size_t> capacity_{0};
  std::atomic<uint64_t> lastRequest_{0};
  WriteWorker<MouseDeviceWrite> worker_;
};

}  // namespace zodez
