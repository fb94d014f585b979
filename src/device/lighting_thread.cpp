#include "device/lighting_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/log.h"

namespace zodez {

namespace {
constexpr std::string_view kTraceCategory = "lighting";
}  // namespace

LightingThread::LightingThread(StepFunction step)
    : step_(std::move(step)), changedEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LightingThread::~LightingThread() {
  worker_.Join();
  if (changedEvent_ >= 0) ::close(changedEvent_);
}

bool LightingThread::Start() {
  if (changedEvent_ < 0 || !step_ || worker_.Running()) return false;
  // The run reads every flag afresh: changes made before it are no news.
  DrainEventFd(changedEvent_);
  return worker_.Start([this] { Run(); });
}

bool LightingThread::Stop() { return worker_.Stop(); }

void LightingThread::SetPageVisible(bool visible) { SetFlag(visible_, visible); }
void LightingThread::SetChannelOpen(bool open) { SetFlag(channelOpen_, open); }
void LightingThread::SetSynchronised(bool synchronised) { SetFlag(synchronised_, synchronised); }

void LightingThread::SettingsChanged() {
  if (changedEvent_ >= 0) SignalEventFd(changedEvent_);
}

void LightingThread::SetFlag(std::atomic<bool>& flag, bool value) {
  if (flag.exchange(value) != value) SettingsChanged();
}

bool LightingThread::Animating() const {
  return visible_.load() && channelOpen_.load() && !synchronised_.load();
}

void LightingThread::Run() {
  using Clock = std::chrono::steady_clock;
  // The next step's deadline; none while the mode has nothing to animate.
  std::optional<Clock::time_point> deadline = Clock::now();
  for (;;) {
    const bool animating = Animating();
    if (animating && deadline && Clock::now() >= *deadline) {
      std::optional<std::chrono::nanoseconds> delay = step_();
      // A step asking for no delay must not spin the thread.
      if (delay && *delay < kMinStepDelay) delay = kMinStepDelay;
      steps_.fetch_add(1);
      const Clock::time_point now = Clock::now();
      if (!delay) {
        deadline.reset();
      } else {
        // Keep the pace from the last deadline; after a stall start afresh.
        *deadline += *delay;
        if (*deadline < now) *deadline = now + *delay;
      }
    }
    std::optional<std::chrono::nanoseconds> timeout;
    if (animating && deadline) timeout = *deadline - Clock::now();
    const int ready = WaitReadable({worker_.StopFd(), changedEvent_}, timeout);
    wakes_.fetch_add(1);
    if (ready == 0) break;
    if (ready == 1) {
      DrainEventFd(changedEvent_);
      deadline = Clock::now();
    }
  }
  LogTrace(kTraceCategory, "lighting thread stopped");
}

}  // namespace zodez
