#include "lighting/hub_light_stream.h"

namespace zodez::lighting {

HubLightStream::HubLightStream(ILightReportSink& sink, LightStreamPace pace)
    : preview_(LightKind::Headset, kHubLightCount),
      // On the stream's thread: the effect has nowhere to go, so it rests.
      worker_(sink, pace, [this](StreamEnd) { effect_.SetChannelOpen(false); }),
      effect_([this] { return Step(); }) {
  // The hub's lights are seen whether or not the window is.
  effect_.SetPageVisible(true);
}

HubLightStream::~HubLightStream() { Stop(); }

void HubLightStream::Apply(const LightSettings& settings, std::vector<LightEffect> libraryEffects,
                           std::vector<LightListEntry> lightList) {
  {
    std::lock_guard guard(lock_);
    preview_.Apply(settings, std::move(libraryEffects));
    preview_.ApplyLightList(std::move(lightList));
    applied_ = true;
  }
  effect_.SettingsChanged();
}

void HubLightStream::SetPace(uint8_t mode, uint8_t speed) {
  {
    std::lock_guard guard(lock_);
    preview_.SetPace(mode, speed);
  }
  effect_.SettingsChanged();
}

bool HubLightStream::Start() {
  if (Running() && effect_.Running()) return true;
  // A stream that ended on a failed write is joined before it starts over.
  Stop();
  if (!worker_.Start()) return false;
  effect_.SetChannelOpen(true);
  if (!effect_.Start()) {
    worker_.Stop();
    return false;
  }
  return true;
}

void HubLightStream::Stop() {
  effect_.SetChannelOpen(false);
  effect_.Stop();
  worker_.Stop();
}

std::optional<std::chrono::nanoseconds> HubLightStream::Step() {
  const LightClock::time_point now = LightClock::now();
  std::optional<LightClock::time_point> next;
  LightFrame frame;
  {
    std::lock_guard guard(lock_);
    if (!applied_) return std::nullopt;  // nothing to show before the first settings
    next = preview_.Step(now);
    frame.reports = HubFrameReports(BuildHubLightFrame(preview_.Entries()));
  }
  worker_.Submit(std::move(frame));
  if (!next) return std::nullopt;
  return *next - now;
}

}  // namespace zodez::lighting
