// The capture from our own window's events: what is delivered and what the
// window is kept from, times taken from the window system's stamps, the
// session rules, and the fallback from the desktop capture to it.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/fake_input_capture.h"
#include "platform/input_capture_window.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Window-system keycodes are evdev codes plus 8, the XKB convention, so these constants are what
// the window reports for each key.
constexpr uint32_t kXkbOffset = 8;
constexpr uint32_t kKeyA = KEY_A + kXkbOffset;
constexpr uint32_t kKeyB = KEY_B + kXkbOffset;
constexpr uint32_t kRightCtrl = KEY_RIGHTCTRL + kXkbOffset;
constexpr uint32_t kUnnamedKey = KEY_PROG1 + kXkbOffset;  // in no key table row

// The window as the test plays it: it reports what the test sends while a
// watch runs.
struct FakeWindowState {
  // Setting present to false makes Watch fail, as if there were no window.
  bool present = true;
  // Counts successful Watch calls; Unwatch never lowers it.
  int watches = 0;
  // The receiver is non-null only while a watch runs. Its return value says whether the window is
  // kept from the event.
  IWindowInputSource::Receiver receiver;
};

class FakeWindow : public IWindowInputSource {
 public:
  explicit FakeWindow(std::shared_ptr<FakeWindowState> state) : m_state(std::move(state)) {}
  // A second Watch replaces the earlier receiver.
  bool Watch(Receiver receiver) override {
    if (!m_state->present) return false;
    ++m_state->watches;
    m_state->receiver = std::move(receiver);
    return true;
  }
  // Clearing the receiver is how Send and the tests see that the watch has ended.
  void Unwatch() override { m_state->receiver = nullptr; }

 private:
  std::shared_ptr<FakeWindowState> m_state;
};

// The keycode goes into nativeScanCode unconverted. A stamp of 0 means the event has no stamp, and
// the timeline then uses the time the event was read.
WindowInputEvent Key(bool down, uint32_t keycode, uint64_t stamp = 0, bool repeat = false) {
  WindowInputEvent e;
  e.action = down ? InputAction::KeyDown : InputAction::KeyUp;
  e.nativeScanCode = keycode;
  e.timestampMs = stamp;
  e.autoRepeat = repeat;
  return e;
}

WindowInputEvent Button(bool down, MouseButton button, uint64_t stamp = 0) {
  WindowInputEvent e;
  e.action = down ? InputAction::ButtonDown : InputAction::ButtonUp;
  e.button = button;
  e.timestampMs = stamp;
  return e;
}

class WindowCapture : public ::testing::Test {
 protected:
  // The clock lambda returns now_, so a test moves time by assigning now_. window_ and now_ are
  // declared before capture_, so they are initialized before capture_'s constructor reads them.
  WindowCapture()
      : capture_(std::make_unique<FakeWindow>(window_), [this] { return now_; }) {}

  CaptureResult Start(CaptureRequest request) {
    return capture_.Start(request, [this](const InputEvent& e) { received_.push_back(e); });
  }
  // Whether the window was kept from the event; none when nobody watched.
  std::optional<bool> Send(const WindowInputEvent& event) {
    if (!window_->receiver) return std::nullopt;
    return window_->receiver(event);
  }

  std::shared_ptr<FakeWindowState> window_ = std::make_shared<FakeWindowState>();
  Clock::time_point now_ = Clock::time_point(100s);
  WindowInputCapture capture_;
  std::vector<InputEvent> received_;
};

// The first stamp, 5000, is anchored to now_. Later events are placed by their distance in stamps,
// not by the clock: the release at 5300 lands 300 ms after the first event, even though now_ has
// moved on 2 s. The repeat at 5030 is not delivered. That leaves five events: A down, A up, right
// Ctrl down (0x1D extended), Back down and Back up.
TEST_F(WindowCapture, DeliversKeysAndButtonsTimedByTheirStamps) {
  const CaptureResult started = Start({.swallowKeys = true, .mouseButtons = true});
  ASSERT_TRUE(started.Started());
  EXPECT_EQ(capture_.ActiveSession(), started.session);
  const Clock::time_point first = now_;
  Send(Key(true, kKeyA, 5000));
  now_ += 2s;  // the UI thread got to the rest late: the stamps still tell
  Send(Key(true, kKeyA, 5030, true));
  Send(Key(false, kKeyA, 5300));
  Send(Key(true, kRightCtrl, 5310));
  Send(Button(true, MouseButton::Back, 5400));
  Send(Button(false, MouseButton::Back, 5450));
  ASSERT_EQ(received_.size(), 5u);
  // Each offset lines up with a delivered event; the repeat at stamp 5030 has no entry.
  const std::vector<Clock::duration> offsets = {0ms, 300ms, 310ms, 400ms, 450ms};
  for (std::size_t i = 0; i < received_.size(); ++i) {
    EXPECT_EQ(received_[i].time - first, offsets[i]) << "event " << i;
    EXPECT_EQ(received_[i].session, started.session);
    EXPECT_TRUE(capture_.IsCurrent(received_[i]));
  }
  EXPECT_EQ(received_[0].key, (PcScanCode{0x1E, false}));
  EXPECT_EQ(received_[1].action, InputAction::KeyUp);
  EXPECT_EQ(received_[2].key, (PcScanCode{0x1D, true}));
  EXPECT_EQ(received_[3].action, InputAction::ButtonDown);
  EXPECT_EQ(received_[3].button, MouseButton::Back);
}

// Each case starts again on the same window without a Stop, and received_ is cleared first. Send
// returns whether the window was kept from the event. Keys are kept from it whenever swallowKeys
// is set, even when they are not delivered (an unnamed key, a repeat). Buttons are never kept from
// it, even when delivered.
TEST_F(WindowCapture, SwallowsKeysAsAskedAndNeverButtons) {
  struct Case {
    const char* what;
    CaptureRequest request;
    WindowInputEvent event;
    bool delivered;
    bool swallowed;
  };
  const Case cases[] = {
      {"key, swallowing", {true, true}, Key(true, kKeyA), true, true},
      {"key, not swallowing", {false, true}, Key(true, kKeyA), true, false},
      {"unnamed key, swallowing", {true, true}, Key(true, kUnnamedKey), false, true},
      {"unnamed key, not swallowing", {false, false}, Key(true, kUnnamedKey), false, false},
      {"repeat, swallowing", {true, false}, Key(true, kKeyA, 0, true), false, true},
      {"button asked for", {true, true}, Button(true, MouseButton::Left), true, false},
      {"button not asked for", {true, false}, Button(true, MouseButton::Left), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    received_.clear();
    ASSERT_TRUE(Start(c.request).Started());
    EXPECT_EQ(Send(c.event), c.swallowed);
    EXPECT_EQ(received_.size(), c.delivered ? 1u : 0u);
  }
}

// After Stop, the receiver is cleared and ActiveSession is 0. The event queued from the first
// session stays not current, even once a second session runs. In the second session the release of
// A is dropped and the next press arrives as a KeyDown, which makes received_ size 2. This shows
// each session's memory of held keys starts empty.
TEST_F(WindowCapture, NothingArrivesAfterStopAndEachSessionStartsAfresh) {
  const CaptureResult first = Start({.swallowKeys = true});
  ASSERT_TRUE(first.Started());
  Send(Key(true, kKeyA, 10));
  ASSERT_EQ(received_.size(), 1u);
  const InputEvent queued = received_[0];
  capture_.Stop();
  EXPECT_FALSE(window_->receiver) << "the window is still watched after Stop";
  EXPECT_EQ(capture_.ActiveSession(), 0u);
  EXPECT_FALSE(capture_.IsCurrent(queued));

  const CaptureResult second = Start({.swallowKeys = true});
  ASSERT_TRUE(second.Started());
  EXPECT_NE(second.session, first.session);
  EXPECT_FALSE(capture_.IsCurrent(queued));
  Send(Key(false, kKeyA, 20));  // pressed in the earlier session
  Send(Key(true, kKeyA, 30));   // held at the earlier stop: a press of this one
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[1].action, InputAction::KeyDown);
  EXPECT_EQ(received_[1].session, second.session);
}

// Stamp 1000 anchors at 50 ms. Stamp 1250 is 250 later, which gives 300 ms, though it was read at
// 900 ms. The stampless event takes its read time, 950 ms, and leaves the anchor in place, so
// stamp 1400 gives 50 + 400 = 450 ms. Stamp 200 is below the anchor's stamp, so it re-anchors at
// its read time, 1000 ms; stamp 260 then gives 1060 ms.
TEST(WindowEventTimeline, KeepsTheStampsDistancesAndReanchorsWhereTheyFail) {
  struct Step {
    uint64_t stamp;
    Clock::duration readAt;    // since the start
    Clock::duration expected;  // since the start
  };
  const Step steps[] = {
      {1000, 50ms, 50ms},   // the first stamp anchors
      {1250, 900ms, 300ms},  // late to the UI thread: the stamp's distance
      {0, 950ms, 950ms},     // no stamp: when read
      {1400, 960ms, 450ms},
      {200, 1000ms, 1000ms},  // the server's clock wrapped: anchors again
      {260, 1010ms, 1060ms},
  };
  const Clock::time_point start = Clock::time_point(7s);
  WindowEventTimeline timeline;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.stamp);
    EXPECT_EQ(timeline.At(s.stamp, start + s.readAt) - start, s.expected);
  }
  timeline.Reset();
  EXPECT_EQ(timeline.At(5000, start) - start, Clock::duration(0)) << "a reset timeline anchors afresh";
}

// The desktop capture played by the fake, the window by FakeWindow.
class Fallback : public ::testing::Test {
 protected:
  // desktop_ keeps a raw pointer to the fake before ownership moves into capture_, so tests can
  // drive the fake and make it fail; the pointer is valid while capture_ lives.
  Fallback() {
    auto desktop = std::make_unique<FakeInputCapture>();
    desktop_ = desktop.get();
    auto window = std::make_unique<WindowInputCapture>(std::make_unique<FakeWindow>(window_));
    capture_ = std::make_unique<DesktopOrWindowCapture>(std::move(desktop), std::move(window));
  }
  CaptureResult Start() {
    return capture_->Start({.swallowKeys = true, .mouseButtons = true},
                           [this](const InputEvent& e) { received_.push_back(e); });
  }

  std::shared_ptr<FakeWindowState> window_ = std::make_shared<FakeWindowState>();
  FakeInputCapture* desktop_ = nullptr;
  std::unique_ptr<DesktopOrWindowCapture> capture_;
  std::vector<InputEvent> received_;
};

// When the desktop capture starts, the window is never watched and the result is not marked
// own-window-only.
TEST_F(Fallback, TheDesktopCaptureComesFirst) {
  const CaptureResult started = Start();
  ASSERT_TRUE(started.Started());
  EXPECT_FALSE(started.ownWindowOnly);
  EXPECT_TRUE(desktop_->Running());
  EXPECT_EQ(window_->watches, 0);
  desktop_->KeyDown({0x1E, false});
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_TRUE(capture_->IsCurrent(received_[0]));
}

// For each desktop failure, the same capture falls back to the window. The result is marked
// ownWindowOnly and carries the desktop's reason in desktopStatus. The receiver returns true
// because the request swallows keys. Stop must unwatch the window and end the session.
TEST_F(Fallback, WhereTheDesktopIsOutOfReachTheWindowsOwnEventsAreCaptured) {
  for (CaptureStatus why : {CaptureStatus::GrabRefused, CaptureStatus::Wayland, CaptureStatus::NoDisplay,
                            CaptureStatus::NoRawInput}) {
    SCOPED_TRACE(CaptureStatusText(why));
    received_.clear();
    desktop_->FailNextStart(why);
    const CaptureResult started = Start();
    ASSERT_TRUE(started.Started());
    EXPECT_TRUE(started.ownWindowOnly);
    EXPECT_EQ(started.desktopStatus, why);
    EXPECT_EQ(capture_->ActiveSession(), started.session);
    ASSERT_TRUE(window_->receiver);
    EXPECT_EQ(window_->receiver(Key(true, kKeyB, 40)), true);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_TRUE(capture_->IsCurrent(received_[0]));
    capture_->Stop();
    EXPECT_FALSE(window_->receiver);
    EXPECT_FALSE(capture_->IsCurrent(received_[0]));
  }
}

// When the window cannot be watched either, Start fails with the desktop's status and no session
// is active.
TEST_F(Fallback, WithoutAWindowTheDesktopsReasonIsTold) {
  window_->present = false;
  desktop_->FailNextStart(CaptureStatus::Wayland);
  const CaptureResult result = Start();
  EXPECT_FALSE(result.Started());
  EXPECT_EQ(result.status, CaptureStatus::Wayland);
  EXPECT_EQ(capture_->ActiveSession(), 0u);
}

}  // namespace
}  // namespace zodez
