/*
 * Runs one sender thread per stream that forwards the newest submitted frame to an
 * ILightReportSink. Submit stores the frame in pending_ under frameLock_ and signals the wake
 * eventfd. Run polls the stop and wake eventfds, takes the pending frame, and sends it only when
 * it differs from the last one sent or a keep-alive is due, holding back changes that come sooner
 * than minFrameInterval. A failed write sets DeviceGone and calls onEnd_ on the thread. Stop
 * signals the stop eventfd and joins.
 */
#include "lighting/light_stream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace zodez::lighting {
namespace {

using Clock = std::chrono::steady_clock;

void Signal(int event) {
  // Before Start, and after a failed start, both events are -1, so Submit only stores the frame.
  if (event < 0) return;
  const uint64_t one = 1;
  // A full counter still wakes the reader; nothing to do on failure.
  [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof one);
}

// Reading an eventfd returns and clears its whole counter, so one read absorbs any number of
// signals.
void Drain(int event) {
  uint64_t value = 0;
  [[maybe_unused]] const ssize_t got = ::read(event, &value, sizeof value);
}

int MillisUntil(Clock::time_point deadline) {
  // Rounded up so that poll never wakes a fraction early and spins; 0.3 ms left becomes 1 ms. A
  // deadline already past gives 0, which makes poll return at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

LightStreamWorker::LightStreamWorker(ILightReportSink& sink, LightStreamPace pace, EndCallback onEnd)
    : sink_(sink), pace_(pace), onEnd_(std::move(onEnd)) {}

LightStreamWorker::~LightStreamWorker() {
  Stop();
  CloseEvents();
}

void LightStreamWorker::CloseEvents() {
  if (wakeEvent_ >= 0) ::close(wakeEvent_);
  if (stopEvent_ >= 0) ::close(stopEvent_);
  wakeEvent_ = stopEvent_ = -1;
}

bool LightStreamWorker::Start() {
  if (thread_.joinable()) {
    // A thread that is still running is left alone; Start only replaces one that has ended.
    if (End() == StreamEnd::Running) return true;
    // It ended on a failed write: joined, it starts over.
    thread_.join();
  }
  // Fresh eventfds on every start mean a stop signal left from an earlier run cannot end the new
  // thread at once.
  CloseEvents();
  wakeEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stopEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeEvent_ < 0 || stopEvent_ < 0) {
    CloseEvents();
    end_.store(StreamEnd::StartFailed);
    return false;
  }
  end_.store(StreamEnd::Running);
  {
    // A frame handed over before the start is the first one to send.
    std::lock_guard lock(frameLock_);
    // Run waits without a deadline until woken, so a frame stored before the start needs this
    // signal to be sent.
    if (pending_) Signal(wakeEvent_);
  }
  try {
    thread_ = std::thread(&LightStreamWorker::Run, this);
  } catch (const std::system_error&) {
    CloseEvents();
    end_.store(StreamEnd::StartFailed);
    return false;
  }
  return true;
}

void LightStreamWorker::Submit(LightFrame frame) {
  {
    std::lock_guard lock(frameLock_);
    pending_ = std::move(frame);
  }
  Signal(wakeEvent_);
}

void LightStreamWorker::Stop() {
  if (!thread_.joinable()) return;
  Signal(stopEvent_);
  thread_.join();
  StreamEnd running = StreamEnd::Running;
  // Only Running becomes Stopped, so a DeviceGone or StartFailed end stays readable after Stop.
  end_.compare_exchange_strong(running, StreamEnd::Stopped);
}

bool LightStreamWorker::StopRequested() const {
  pollfd stop{stopEvent_, POLLIN, 0};
  // A zero timeout checks the stop event without blocking, between the reports of one frame.
  return ::poll(&stop, 1, 0) > 0;
}

bool LightStreamWorker::Wait(std::optional<Clock::time_point> deadline) {
  pollfd fds[2] = {{stopEvent_, POLLIN, 0}, {wakeEvent_, POLLIN, 0}};
  const int timeout = deadline ? MillisUntil(*deadline) : -1;
  const int ready = ::poll(fds, 2, timeout);
  // EINTR leaves every revents at zero and counts as a plain wake-up; the loop then recomputes its
  // deadline.
  if (ready < 0 && errno != EINTR) return false;  // no events left to wait on
  if (fds[0].revents != 0) return false;
  if (fds[1].revents != 0) Drain(wakeEvent_);
  return true;
}

bool LightStreamWorker::SendFrame(const LightFrame& frame) {
  for (const std::vector<uint8_t>& report : frame.reports) {
    // A stop between reports ends the frame part-way, and framesSent_ is then not counted up.
    if (StopRequested()) return false;
    if (!sink_.SendReport(report, pace_.writeTimeout)) {
      end_.store(StreamEnd::DeviceGone);
      return false;
    }
    reportsSent_.fetch_add(1);
  }
  framesSent_.fetch_add(1);
  return true;
}

void LightStreamWorker::Run() {
  std::optional<LightFrame> sent;
  Clock::time_point lastSend{};
  for (;;) {
    // Without a frame there is nothing to keep alive: wait for one.
    std::optional<Clock::time_point> deadline;
    if (sent) deadline = lastSend + pace_.keepAlive;
    if (!Wait(deadline)) break;

    std::optional<LightFrame> latest;
    {
      std::lock_guard lock(frameLock_);
      latest.swap(pending_);
    }
    const Clock::time_point now = Clock::now();
    // An equal frame is dropped, so submitting the same colours twice sends nothing more until the
    // keep-alive is due.
    const bool changed = latest && latest != sent;
    const bool keepAliveDue = sent && now >= lastSend + pace_.keepAlive;
    if (!changed && !keepAliveDue) continue;
    if (changed) {
      // Not faster than the frame rate: a newer frame arriving meanwhile
      // replaces this one.
      const Clock::time_point earliest = lastSend + pace_.minFrameInterval;
      if (sent && now < earliest) {
        {
          std::lock_guard lock(frameLock_);
          // A newer frame submitted meanwhile wins, so the held frame goes back only when pending_
          // is empty.
          if (!pending_) pending_ = std::move(latest);
        }
        pollfd stop{stopEvent_, POLLIN, 0};
        // This sleep waits on the stop event alone, so Submit signals made during it stay counted.
        // The self-signal then makes the next Wait return at once to take the held frame again.
        if (::poll(&stop, 1, MillisUntil(earliest)) != 0) break;
        Signal(wakeEvent_);
        continue;
      }
      sent = std::move(latest);
    }
    // A keep-alive sends the last sent frame again unchanged.
    if (!SendFrame(*sent)) break;
    lastSend = Clock::now();
  }
  // Only a failed write calls onEnd_; a stop ends the thread without a callback.
  if (end_.load() == StreamEnd::DeviceGone && onEnd_) onEnd_(StreamEnd::DeviceGone);
}

}  // namespace zodez::lighting
