// Synchronised lighting: the start handler of "deng_same_mode" and the
// timer that runs the common effect (see sync_lighting_runner.h).

#include <QEvent>
#include <algorithm>

#include "app/device_selector.h"
#include "app/main_wnd.h"
#include "app/sync_lighting_runner.h"
#include "pages/device_page.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "sync";

// A page whose device kind maps to no light kind yields no value, so both Start and
// SynchronisedPages leave it out.
std::optional<lighting::LightKind> KindOf(const CHalvorenUSBDevice* page) {
  return lighting::LightKindOf(static_cast<uint16_t>(page->GetDeviceKind()));
}

// Painting order of the synchronised pages.
int PaintOrder(lighting::LightKind kind) {
  // Keyboards, and any kind not listed, get 3 and are painted last. Write order at start comes
  // from SyncWriteOrder instead.
  switch (kind) {
    case lighting::LightKind::Mouse: return 0;
    case lighting::LightKind::Pad: return 1;
    case lighting::LightKind::Headset: return 2;
    case lighting::LightKind::Keyboard: break;
  }
  return 3;
}

}  // namespace

// The filter lets a window Show or state change resume an effect that was waiting. The single-shot
// timer is re-armed by each Tick for exactly one frame.
SyncLightingRunner::SyncLightingRunner(PageList pages, QWidget* window)
    : m_pages(std::move(pages)), m_window(window) {
  if (m_window) m_window->installEventFilter(this);
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
}

SyncLightingRunner::~SyncLightingRunner() {
  Stop();
  if (m_window) m_window->removeEventFilter(this);
}

// Clears the wait flag as well, so neither the timer nor a window event calls Tick again until the
// next Start. Pages keep their synchronised flag.
void SyncLightingRunner::Stop() {
  m_timer.stop();
  m_waitingForWindow = false;
}

// Without a window the lights always count as seen, so Tick never waits.
bool SyncLightingRunner::WindowSeen() const { return !m_window || (m_window->isVisible() && !m_window->isMinimized()); }

// The window came back: the effect goes on where it is.
bool SyncLightingRunner::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == m_window && m_waitingForWindow && (type == QEvent::Show || type == QEvent::WindowStateChange) &&
      WindowSeen()) {
    m_waitingForWindow = false;
    Tick();
  }
  // Always false, so the window still gets every event it is sent.
  return false;
}

SyncLightingRunner::StartResult SyncLightingRunner::Start(CHalvorenUSBDevice* source) {
  StartResult result;
  // The three early returns hand back the result as default-constructed, without starting the
  // engine.
  if (!source) return result;
  const std::optional<lighting::LightKind> sourceKind = KindOf(source);
  if (!sourceKind) return result;
  // Every open page that has lights, keyboards first, then mice, pads, headsets.
  std::vector<CHalvorenUSBDevice*> pages;
  for (CHalvorenUSBDevice* page : m_pages())
    if (page->CommandChannelOpen() && KindOf(page)) pages.push_back(page);
  std::stable_sort(pages.begin(), pages.end(), [](const CHalvorenUSBDevice* a, const CHalvorenUSBDevice* b) {
    return lighting::SyncWriteOrder(*KindOf(a)) < lighting::SyncWriteOrder(*KindOf(b));
  });
  // Targets are built in the order of pages, so plan->settings[i] belongs to pages[i]. A page
  // whose entry is empty is neither marked synchronised nor written.
  std::vector<lighting::SyncTarget> targets;
  for (const CHalvorenUSBDevice* page : pages) targets.push_back({*KindOf(page), page->GetLightSettings()});
  const std::optional<lighting::SyncPlan> plan = lighting::PlanSync(*sourceKind, source->GetLightSettings(), targets);
  if (!plan) {
    LogTrace(kTrace, "the current mode cannot be shown on every device");
    return result;
  }
  // Counts as started even when every commit below fails.
  result.started = true;
  m_engine.Start(plan->parameters);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!plan->settings[i]) continue;
    CHalvorenUSBDevice* page = pages[i];
    page->SetLightingSynchronised(true);
    if (ILightPanelView* panel = page->LightPanel()) panel->ShowLightSettings(*plan->settings[i]);
    // A device that does not take its settings keeps the others going.
    if (page->CommitLightSettings(*plan->settings[i])) {
      ++result.written;
    } else {
      ++result.failed;
      LogTrace(kTrace, "a device did not take the synchronised lighting");
    }
  }
  // The pending timeout is dropped so the old schedule cannot add a second step. Tick then shows
  // the first frame at once and arms the timer.
  m_timer.stop();
  Tick();
  return result;
}

std::vector<CHalvorenUSBDevice*> SyncLightingRunner::SynchronisedPages() const {
  std::vector<CHalvorenUSBDevice*> pages;
  for (CHalvorenUSBDevice* page : m_pages())
    if (page->CommandChannelOpen() && page->LightingSynchronised() && KindOf(page)) pages.push_back(page);
  std::stable_sort(pages.begin(), pages.end(), [](const CHalvorenUSBDevice* a, const CHalvorenUSBDevice* b) {
    return PaintOrder(*KindOf(a)) < PaintOrder(*KindOf(b));
  });
  return pages;
}

void SyncLightingRunner::Tick() {
  const std::vector<CHalvorenUSBDevice*> pages = SynchronisedPages();
  // The last page left: nothing runs until the next start.
  if (pages.empty()) return;
  // Nobody sees the lights: wait for the window without a timer.
  if (!WindowSeen()) {
    m_waitingForWindow = true;
    return;
  }
  const auto now = lighting::LightClock::now();
  const lighting::SyncEngine::Frame frame = m_engine.Step(now);
  ++m_steps;
  for (CHalvorenUSBDevice* page : pages) page->ShowSynchronisedEntry(frame.entry);
  if (!frame.next) return;
  // Rounded up and at least 1 ms. A frame due in 2.3 ms waits 3 ms; a frame already overdue waits
  // 1 ms.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*frame.next - lighting::LightClock::now());
  m_timer.start(static_cast<int>(std::max<int64_t>(delay.count(), 1)));
}

// ------------------------------------------------------------ main window

void CMainWnd::StartSynchronisedLighting() {
  if (!m_selector) return;
  // Made once and reused. The page list is asked of the selector at every call and is empty once
  // the selector is gone. The runner watches the host's top-level window.
  if (!m_syncLighting) {
    m_syncLighting = std::make_unique<SyncLightingRunner>(
        [this] { return m_selector ? m_selector->Pages() : std::vector<CHalvorenUSBDevice*>{}; },
        GetHWND() ? GetHWND()->window() : nullptr);
  }
  const SyncLightingRunner::StartResult result = m_syncLighting->Start(m_selector->CurrentPage());
  if (result.failed > 0) LogTrace(kTrace, std::to_string(result.failed) + " device(s) did not take the lighting");
}

void CMainWnd::StopSynchronisedLighting() {
  // Synchronised pages stay marked; only the timer and the wait end.
  if (m_syncLighting) m_syncLighting->Stop();
}

}  // namespace zodez
