#pragma once
// A light stream: one thread per device stream that sends the latest light
// frame to the device. Frames are handed over as snapshots (the latest one
// wins); a frame is sent only when it differs from the one sent before, plus
// the same frame again about once a second so the device keeps showing it,
// and never more than 60 frames a second. Each report write has a bounded
// timeout. The stream ends when a write fails (the device is gone) or when
// the owner stops it (lighting control off, page closing); Stop() signals
// the thread and joins it, which takes at most one report timeout.
//
// Used for the headset's hub lights (12 reports per frame) and the
// keyboard's per-key stream.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace zodez::lighting {

// One frame: the reports that carry it, in sending order.
struct LightFrame {
  std::vector<std::vector<uint8_t>> reports;
  friend bool operator==(const LightFrame&, const LightFrame&) = default;
};

// Where the reports go. Called on the stream's thread only.
class ILightReportSink {
 public:
  virtual ~ILightReportSink() = default;
  // False when the report could not be written within the timeout.
  virtual bool SendReport(std::span<const uint8_t> report, std::chrono::milliseconds timeout) = 0;
};

enum class StreamEnd : uint8_t {
  Running,
  Stopped,     // the owner stopped it
  DeviceGone,  // a write failed
  StartFailed  // no thread or event could be made
};

struct LightStreamPace {
  std::chrono::microseconds minFrameInterval{16667};  // 60 frames a second
  std::chrono::milliseconds keepAlive{1000};
  std::chrono::milliseconds writeTimeout{100};
};

class LightStreamWorker {
 public:
  // Called once, on the stream's thread, when a write failed; it should only
  // post a note to its owner (never join the stream from there).
  using EndCallback = std::function<void(StreamEnd)>;

  LightStreamWorker(ILightReportSink& sink, LightStreamPace pace = {}, EndCallback onEnd = {});
  ~LightStreamWorker();  // Stop()
  LightStreamWorker(const LightStreamWorker&) = delete;
  LightStreamWorker& operator=(const LightStreamWorker&) = delete;

  // Starts the thread, or starts it over after a failed write ended it;
  // false (and End() == StartFailed) when it could not.
  bool Start();
  // Hands over the latest frame; any thread, never blocks on the device.
  void Submit(LightFrame frame);
  // Signals the thread and waits for it. Safe to call more than once.
  void Stop();

  StreamEnd End() const { return end_.load(); }
  bool Running() const { return End() == StreamEnd::Running && thread_.joinable(); }
  // Frames and reports written so far (keep-alives included).
  uint64_t FramesSent() const { return framesSent_.load(); }
  uint64_t ReportsSent() const { return reportsSent_.load(); }

 private:
  void Run();
  // Waits until a wake, a stop or the deadline; false on stop.
  bool Wait(std::optional<std::chrono::steady_clock::time_point> deadline);
  // Writes every report of the frame; false when a write failed or a stop came.
  bool SendFrame(const LightFrame& frame);
  bool StopRequested() const;
  void CloseEvents();

  ILightReportSink& sink_;
  LightStreamPace pace_;
  EndCallback onEnd_;
  std::mutex frameLock_;
  std::optional<LightFrame> pending_;  // guarded by frameLock_
  int wakeEvent_ = -1;
  int stopEvent_ = -1;
  std::atomic<StreamEnd> end_{StreamEnd::Running};
  std::atomic<uint64_t> framesSent_{0};
  std::atomic<uint64_t> reportsSent_{0};
  std::thread thread_;
};

}  // namespace zodez::lighting
