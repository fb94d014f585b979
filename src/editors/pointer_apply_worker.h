#pragma once
// Applies the profile's pointer values to the desktop off the UI thread:
// one worker for all of them, which applies the latest value of each field
// (a slider dragged through twenty values applies one or two).

#include <chrono>
#include <functional>

#include "editors/mouse_editor.h"
#include "editors/write_worker.h"
#include "platform/system_pointer_settings.h"

namespace zodez {

// Fields of `later` that hold a value replace those of `earlier`.
PointerValues MergePointerValues(PointerValues earlier, PointerValues later);

class PointerApplyWorker : public IPointerApplier {
 public:
  // `service` is used only on the worker's thread from now on. `report`
  // gets 1 (applied) or 0 (not all applied) on that thread.
  explicit PointerApplyWorker(ISystemPointerSettings& service, WriteWorker<PointerValues>::Report report = {})
      : worker_([&service](const PointerValues& values) { return service.Apply(values) ? 1 : 0; },
                std::move(report), MergePointerValues) {}

  void ApplyPointer(const PointerValues& values) override { worker_.Submit(values); }
  uint64_t Applies() const { return worker_.Writes(); }
  bool Stop(std::chrono::milliseconds bound) { return worker_.Stop(bound); }

 private:
  WriteWorker<PointerValues> worker_;
};

}  // namespace zodez
