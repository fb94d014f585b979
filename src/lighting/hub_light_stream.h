#pragma once
// The headset/hub's lights. The hub has no effect engine: whatever its 13
// lights show is computed here and sent as light frames. One thread steps
// the page's effect (its own PagePreview, per-light list included) at the
// effect's pace and hands each frame to a light stream, which sends only
// frames that changed, the same frame again about once a second so the hub
// keeps it, and at most 60 frames a second. A static colour or "off" is
// computed once; after that only the keep-alive goes out. Nothing here runs
// on the UI thread and nothing is shared with another page.
//
//   HubLightStream lights(sink);
//   lights.Apply(settings, libraryEffects, lightList);  // UI thread, any time
//   lights.Start();                                      // device connected
//   lights.SetPace(record.mode(), record.speed());       // record read back
//   lights.Stop();                                       // control off, page closing
//
// When a write fails (the hub is gone) the stream ends by itself and the
// effect thread rests; the next Start() begins afresh.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "device/lighting_thread.h"
#include "lighting/hub_light_frame.h"
#include "lighting/light_stream.h"
#include "lighting/page_preview.h"

namespace zodez::lighting {

class HubLightStream {
 public:
  explicit HubLightStream(ILightReportSink& sink, LightStreamPace pace = {});
  // Stop(): the effect thread ends before the stream it feeds.
  ~HubLightStream();
  HubLightStream(const HubLightStream&) = delete;
  HubLightStream& operator=(const HubLightStream&) = delete;

  // The page's lighting: its settings, the library effect their mode plays
  // and the per-light list drawn over every step. Each light list element
  // starts its own animation afresh.
  void Apply(const LightSettings& settings, std::vector<LightEffect> libraryEffects,
             std::vector<LightListEntry> lightList);
  // The mode and speed of the record the hub holds pace the effect.
  void SetPace(uint8_t mode, uint8_t speed);

  // Starts sending (again, after the hub went away); false when no thread
  // could be made.
  bool Start();
  void Stop();
  // True while frames can go out: started and no write has failed.
  bool Running() const { return worker_.Running(); }

  // For tests and benchmarks.
  uint64_t FramesSent() const { return worker_.FramesSent(); }
  uint64_t ReportsSent() const { return worker_.ReportsSent(); }
  uint64_t EffectSteps() const { return effect_.StepCount(); }
  StreamEnd End() const { return worker_.End(); }

 private:
  // One effect step on the effect thread: the frame goes to the stream.
  std::optional<std::chrono::nanoseconds> Step();

  std::mutex lock_;
  PagePreview preview_;  // guarded by lock_
  bool applied_ = false;  // guarded by lock_
  LightStreamWorker worker_;
  LightingThread effect_;  // after worker_: it feeds the stream
};

}  // namespace zodez::lighting
