// The X11 capture on a private X server: input injected with XTest by a
// second client must arrive as scan codes and buttons, other clients must
// get no keys while the keyboard is swallowed, and nothing may arrive once
// Stop has returned.
// GoogleTest before Xlib, whose macros (None, Bool...) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/XKBlib.h>
#include <X11/keysym.h>
// clang-format on
#include <linux/input-event-codes.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/input_capture.h"
#include "platform/log.h"
#include "x11_test_display.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::XTestInjector;

constexpr auto kArrivalTimeout = 2s;
// Stop waits one second for the thread before it releases the keyboard
// itself; the rest is room for a loaded machine and sanitizers.
constexpr auto kStopBound = 2s;
// Tapped after the input under test: once its release has arrived, every
// event injected before it has arrived too (one connection keeps order).
constexpr unsigned kSentinelKey = KEY_F12;

std::string Describe(const InputEvent& e) {
  char text[32];
  if (e.IsKey()) {
    std::snprintf(text, sizeof text, "key %s %02X%s", e.IsDown() ? "down" : "up", e.key.code,
                  e.key.extended ? " E" : "");
  } else {
    static const char* const kNames[] = {"left", "right", "middle", "back", "forward"};
    std::snprintf(text, sizeof text, "button %s %s", e.IsDown() ? "down" : "up",
                  kNames[static_cast<int>(e.button)]);
  }
  return text;
}

// What the sink received, written by the capture thread.
class EventLog {
 public:
  void Add(const InputEvent& event) {
    std::lock_guard<std::mutex> lock(lock_);
    events_.push_back(event);
    changed_.notify_all();
  }
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout = kArrivalTimeout) {
    std::unique_lock<std::mutex> lock(lock_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }
  // Waits for the sentinel's release and returns everything before it.
  std::vector<std::string> Settle() {
    std::unique_lock<std::mutex> lock(lock_);
    const bool seen = changed_.wait_for(lock, kArrivalTimeout, [&] {
      return !events_.empty() && Describe(events_.back()) == "key up 58";
    });
    EXPECT_TRUE(seen) << "the sentinel key never arrived";
    std::vector<std::string> described;
    for (const InputEvent& e : events_) described.push_back(Describe(e));
    events_.clear();
    if (seen) described.resize(described.size() - 2);  // its press and release
    return described;
  }
  std::vector<InputEvent> Snapshot() const {
    std::lock_guard<std::mutex> lock(lock_);
    return events_;
  }
  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return events_.size();
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<InputEvent> events_;
};

// A top-level window of another client that holds the input focus.
class FocusedWindow {
 public:
  FocusedWindow() : display_(XOpenDisplay(nullptr)) {
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 10, 10, 200, 100, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    XEvent event;
    do {
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~FocusedWindow() { XCloseDisplay(display_); }

  // The key presses that reached the window so far (and forgets them).
  int TakeKeyPresses() {
    XSync(display_, False);
    int presses = 0;
    XEvent event;
    while (XCheckWindowEvent(display_, window_, KeyPressMask, &event)) ++presses;
    return presses;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

// Another client's keyboard grab, for as long as it lives.
class CompetingGrab {
 public:
  CompetingGrab() : display_(XOpenDisplay(nullptr)) {}
  ~CompetingGrab() {
    Release();
    XCloseDisplay(display_);
  }
  int Grab() {
    return XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                         GrabModeAsync, CurrentTime);
  }
  int GrabPointer() {
    return XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask,
                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  }
  void Release() {
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

class X11Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = injector_.Unusable()) GTEST_SKIP() << *why;
    capture_ = CreateX11InputCapture();
  }

  CaptureResult Start(bool swallowKeys, bool mouseButtons = false) {
    return capture_->Start({swallowKeys, mouseButtons},
                           [this](const InputEvent& e) { log_.Add(e); });
  }
  std::vector<std::string> Settle() {
    injector_.Tap(kSentinelKey);
    return log_.Settle();
  }

  EventLog log_;
  XTestInjector injector_;
  std::unique_ptr<IInputCapture> capture_;  // last: stopped before the log goes
};

TEST_F(X11Capture, InjectedKeycodesArriveAsScanCodesWithTheirExtendedFlag) {
  struct Case {
    unsigned evdev;
    const char* down;
    const char* up;
  } cases[] = {
      {KEY_A, "key down 1E", "key up 1E"},
      {KEY_RIGHTCTRL, "key down 1D E", "key up 1D E"},
      {KEY_LEFTCTRL, "key down 1D", "key up 1D"},
      {KEY_KPENTER, "key down 1C E", "key up 1C E"},
      {KEY_PAUSE, "key down 45", "key up 45"},
      {KEY_UP, "key down 48 E", "key up 48 E"},
      {KEY_DOWN, "key down 50 E", "key up 50 E"},
      {KEY_LEFT, "key down 4B E", "key up 4B E"},
      {KEY_RIGHT, "key down 4D E", "key up 4D E"},
      {KEY_RIGHTSHIFT, "key down 36 E", "key up 36 E"},
  };
  const auto before = Clock::now();
  ASSERT_TRUE(Start(true).Started());
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    injector_.Tap(c.evdev);
    expected.insert(expected.end(), {c.down, c.up});
  }
  // A key no table row names is not delivered.
  injector_.Tap(KEY_F13);
  ASSERT_TRUE(log_.WaitForCount(expected.size()));
  const auto events = log_.Snapshot();
  EXPECT_EQ(Settle(), expected);

  const uint64_t session = capture_->ActiveSession();
  auto previous = before;
  for (const InputEvent& e : events) {
    EXPECT_EQ(e.session, session);
    EXPECT_GE(e.time, previous) << "timestamps go backwards";
    previous = e.time;
  }
  EXPECT_LE(previous, Clock::now());
}

TEST_F(X11Capture, SwallowedKeysNeverReachTheFocusedWindowAndDoAgainAfterStop) {
  FocusedWindow window;
  struct Case {
    bool swallow;
    int pressesWhileCapturing;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swallow ? "keys swallowed" : "keys not swallowed");
    ASSERT_TRUE(Start(c.swallow).Started());
    injector_.Tap(KEY_B);
    EXPECT_EQ(Settle(), (std::vector<std::string>{"key down 30", "key up 30"}));
    // The sentinel went the same way as B.
    EXPECT_EQ(window.TakeKeyPresses(), 2 * c.pressesWhileCapturing);
    capture_->Stop();
    injector_.Tap(KEY_B);
    EXPECT_EQ(window.TakeKeyPresses(), 1) << "the keyboard is still grabbed after Stop";
  }
}

TEST_F(X11Capture, LockKeysStillToggleWhileTheKeyboardIsSwallowed) {
  Display* display = injector_.display();
  const unsigned numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
  struct Case {
    unsigned evdev;
    unsigned mask;
    const char* down;
  } cases[] = {{KEY_CAPSLOCK, LockMask, "key down 3A"}, {KEY_NUMLOCK, numLockMask, "key down 45 E"}};
  auto locked = [display] {
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return static_cast<unsigned>(state.locked_mods);
  };
  ASSERT_TRUE(Start(true).Started());
  for (const Case& c : cases) {
    ASSERT_NE(c.mask, 0u) << c.down << ": the keymap does not lock this key";
    const unsigned before = locked() & c.mask;
    injector_.Tap(c.evdev);
    EXPECT_NE(locked() & c.mask, before) << c.down << " did not toggle";
    EXPECT_EQ(Settle().front(), c.down) << "a lock key is also reported";
    injector_.Tap(c.evdev);  // leave the state as it was
    EXPECT_EQ(locked() & c.mask, before);
    Settle();
  }
}

TEST_F(X11Capture, AKeyboardHeldByAnotherClientMakesStartFailAndGrabsNothing) {
  CompetingGrab other;
  ASSERT_EQ(other.Grab(), GrabSuccess);
  const auto before = Clock::now();
  const CaptureResult refused = Start(true);
  EXPECT_EQ(refused.status, CaptureStatus::GrabRefused);
  EXPECT_EQ(refused.session, 0u);
  EXPECT_EQ(capture_->ActiveSession(), 0u);
  EXPECT_LT(Clock::now() - before, kStopBound) << "a lasting grab is reported, not waited out";

  other.Release();
  EXPECT_TRUE(Start(true).Started());
  capture_->Stop();
  EXPECT_EQ(other.Grab(), GrabSuccess) << "the keyboard stayed grabbed after Stop";
}

TEST_F(X11Capture, MouseButtonsArriveWheelStepsDoNotAndThePointerStaysFree) {
  ASSERT_TRUE(Start(true, true).Started());
  for (unsigned button : {1u, 3u, 2u, 8u, 9u, 4u, 5u, 6u, 7u}) injector_.Click(button);
  EXPECT_EQ(Settle(), (std::vector<std::string>{
                          "button down left", "button up left", "button down right",
                          "button up right", "button down middle", "button up middle",
                          "button down back", "button up back", "button down forward",
                          "button up forward"}));
  CompetingGrab other;
  EXPECT_EQ(other.GrabPointer(), GrabSuccess) << "the capture grabbed the pointer";
  other.Release();

  // Buttons are captured only when asked for.
  ASSERT_TRUE(Start(true, false).Started());
  injector_.Click(1);
  EXPECT_EQ(Settle(), std::vector<std::string>{});
}

TEST_F(X11Capture, RepeatsAreDroppedAndEverySessionStartsWithNothingHeld) {
  injector_.Key(KEY_C, true);  // held before the session: its release is not reported
  ASSERT_TRUE(Start(true).Started());
  injector_.Key(KEY_C, false);
  injector_.Key(KEY_A, true);
  injector_.Key(KEY_A, true);  // auto-repeat
  injector_.Key(KEY_A, true);
  injector_.Key(KEY_A, false);
  injector_.Key(KEY_A, true);  // still down when the session ends
  EXPECT_EQ(Settle(), (std::vector<std::string>{"key down 1E", "key up 1E", "key down 1E"}));
  capture_->Stop();

  // The next session must not take its first press of A for a repeat.
  ASSERT_TRUE(Start(true).Started());
  injector_.Key(KEY_A, false);
  injector_.Key(KEY_A, true);
  injector_.Key(KEY_A, false);
  EXPECT_EQ(Settle(), (std::vector<std::string>{"key down 1E", "key up 1E"}));
}

TEST_F(X11Capture, NothingReachesTheSinkOnceStopHasReturned) {
  ASSERT_TRUE(Start(true, true).Started());
  // Another client types and clicks without pause while Stop runs.
  std::atomic<bool> typing{true};
  std::thread typist([&typing] {
    XTestInjector typistInjector;
    while (typing.load()) {
      typistInjector.Tap(KEY_D);
      typistInjector.Click(1);
    }
  });
  ASSERT_TRUE(log_.WaitForCount(8));
  const auto before = Clock::now();
  capture_->Stop();
  EXPECT_LT(Clock::now() - before, kStopBound);
  const std::size_t atStop = log_.Count();
  std::this_thread::sleep_for(200ms);
  typing = false;
  typist.join();
  EXPECT_EQ(log_.Count(), atStop);

  // What was still queued for the UI belongs to an ended session.
  const auto queued = log_.Snapshot();
  ASSERT_FALSE(queued.empty());
  EXPECT_FALSE(capture_->IsCurrent(queued.back()));
  ASSERT_TRUE(Start(true).Started());
  EXPECT_NE(capture_->ActiveSession(), queued.back().session);
  EXPECT_FALSE(capture_->IsCurrent(queued.back()));
}

TEST_F(X11Capture, StopIsBoundedAndReleasesTheKeyboardEvenWhenTheSinkHangs) {
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> calls{0};
  ASSERT_TRUE(capture_
                  ->Start({true, false},
                          [&](const InputEvent&) {
                            ++calls;
                            std::unique_lock<std::mutex> lock(gate);
                            opened.wait(lock, [&] { return open; });
                          })
                  .Started());
  injector_.Tap(KEY_A);
  for (auto waited = 0ms; calls.load() == 0 && waited < kArrivalTimeout; waited += 5ms) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(calls.load(), 1);

  const auto before = Clock::now();
  capture_->Stop();
  EXPECT_LT(Clock::now() - before, kStopBound);
  EXPECT_EQ(capture_->ActiveSession(), 0u);
  CompetingGrab other;
  EXPECT_EQ(other.Grab(), GrabSuccess) << "a hanging sink kept the keyboard grabbed";
  other.Release();

  {
    std::lock_guard<std::mutex> lock(gate);
    open = true;
  }
  opened.notify_all();
  injector_.Tap(KEY_B);
  std::this_thread::sleep_for(100ms);
  capture_.reset();  // joins the late thread
  EXPECT_EQ(calls.load(), 1);
}

// xdotool types as a user would, from a process of its own; the gaps between
// its keys must survive in the timestamps.
TEST_F(X11Capture, RealTimingSurvivesInTheTimestamps) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  }
  ASSERT_TRUE(Start(true).Started());
  ASSERT_EQ(std::system("xdotool keydown a sleep 0.3 keyup a key b"), 0);
  ASSERT_TRUE(log_.WaitForCount(4));
  const auto events = log_.Snapshot();
  EXPECT_EQ(Settle(), (std::vector<std::string>{"key down 1E", "key up 1E", "key down 30",
                                                "key up 30"}));
  const auto held = events[1].time - events[0].time;
  EXPECT_GE(held, 250ms);
  EXPECT_LE(held, 700ms);
}

// Standard error of this process goes to a file while it lives.
class CapturedStderr {
 public:
  CapturedStderr() : path_(::testing::TempDir() + "capture_trace.txt") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), 2);
    std::fclose(file);
  }
  ~CapturedStderr() { Restore(); }
  std::string Text() {
    Restore();
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST_F(X11Capture, TracesNeverTellWhichKeysOrButtonsWerePressed) {
  SetLogEnabled(true);
  auto traceOf = [this](unsigned key, unsigned button) {
    CapturedStderr trace;
    EXPECT_TRUE(Start(true, true).Started());
    injector_.Tap(key);
    injector_.Click(button);
    EXPECT_EQ(Settle().size(), 4u);
    capture_->Stop();
    return trace.Text();
  };
  const std::string typedA = traceOf(KEY_A, 1);
  const std::string typedQ = traceOf(KEY_Q, 3);
  SetLogEnabled(false);
  EXPECT_NE(typedA, "") << "tracing was on but nothing was traced";
  EXPECT_EQ(typedA, typedQ);
}

}  // namespace
}  // namespace zodez
