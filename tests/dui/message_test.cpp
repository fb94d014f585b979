// Messages between threads: SendMessage blocks until the UI thread has
// handled the message, PostMessage queues, and a window going away
// releases whoever waits for it.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_window.h"

namespace zodez {
namespace {

using test::TestWindow;

const char* kLayout = "<Window size='100,60'><VerticalLayout/></Window>";

TEST(Messages, SendFromAnotherThreadIsHandledOnTheUiThread) {
  test::App();
  TestWindow window(kLayout);
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    result = window.SendMessage(WM_USER + 0x812, 20, 1);
    returned = true;
  });
  // Nothing is handled until the UI thread runs its loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned.load());
  ASSERT_TRUE(test::WaitFor([&] { return returned.load(); }));
  sender.join();
  EXPECT_EQ(result.load(), 41);
  EXPECT_EQ(window.handlerThread, QCoreApplication::instance()->thread());
}

TEST(Messages, PostQueuesInOrderAndSendOnTheUiThreadIsImmediate) {
  test::App();
  TestWindow window(kLayout);
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  std::thread poster([&] {
    for (UINT i = 0; i < 5; ++i) window.PostMessage(WM_USER + i);
  });
  poster.join();
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.SendMessage(WM_USER + 9, 1, 0), 2);
  ASSERT_TRUE(test::WaitFor([&] { return window.messages.size() == 6; }));
  EXPECT_EQ(window.messages, (std::vector<UINT>{WM_USER + 9, WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3,
                                                WM_USER + 4}));
}

TEST(Messages, DestroyingTheWindowReleasesAWaitingSender) {
  test::App();
  auto window = std::make_unique<TestWindow>(kLayout);
  ASSERT_NE(window->Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  std::atomic<bool> started{false};
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] {
    started = true;
    result = window->SendMessage(WM_USER + 1, 5);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The UI thread does not run its loop; it destroys the window instead
  // (as a shutdown that stops threads first would).
  TestWindow* raw = window.get();
  raw->SendMessage(WM_CLOSE, IDCANCEL);
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(raw->messages.empty());
  window.reset();
  QCoreApplication::processEvents();
}

// A window that waits for a sending thread (a shutdown joining it) refuses
// the sends first: the waiting send returns 0 and is never handled, later
// sends return at once, posts still arrive.
TEST(Messages, RefusedSendsReturnAtOnceAndAreNeverHandled) {
  test::App();
  TestWindow window(kLayout);
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  std::atomic<bool> started{false};
  std::atomic<LRESULT> first{-1};
  std::atomic<LRESULT> second{-1};
  std::thread sender([&] {
    started = true;
    first = window.SendMessage(WM_USER + 1, 5);
    second = window.SendMessage(WM_USER + 2, 5);
    window.PostMessage(WM_USER + 3);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  window.RefuseCrossThreadSends();
  sender.join();  // would wait for ever without the refusal
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(second.load(), 0);
  ASSERT_TRUE(test::WaitFor([&] { return !window.messages.empty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.messages, std::vector<UINT>{WM_USER + 3});
  // The UI thread's own sends are not affected.
  EXPECT_EQ(window.SendMessage(WM_USER + 4, 1, 0), 2);
}

TEST(Messages, RegisteredNamesGetStableDistinctNumbers) {
  const UINT a = RegisterWindowMessage("TZ610 Dozuzu Zodez");
  const UINT b = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage("TZ610 Dozuzu Zodez"), a);
}

class SwallowFilter : public IMessageFilterUI {
 public:
  LRESULT MessageHandler(UINT uMsg, WPARAM, LPARAM, bool& handled) override {
    handled = uMsg == WM_USER + 5;
    return handled ? 99 : 0;
  }
};

TEST(Messages, PreFilterSeesMessagesBeforeTheWindow) {
  test::App();
  TestWindow window(kLayout);
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  SwallowFilter filter;
  window.GetPaintManager().AddMessageFilter(&filter);
  EXPECT_EQ(window.SendMessage(WM_USER + 5), 99);
  EXPECT_EQ(window.SendMessage(WM_USER + 6, 3), 6);
  EXPECT_EQ(window.messages, std::vector<UINT>{WM_USER + 6});
  window.GetPaintManager().RemoveMessageFilter(&filter);
}

TEST(Messages, WindowTimersArriveAsWmTimer) {
  test::App();
  struct TimerWindow : TestWindow {
    using TestWindow::TestWindow;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override {
      if (uMsg == WM_TIMER) ticks.push_back(static_cast<UINT>(wParam));
      return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, handled);
    }
    std::vector<UINT> ticks;
  } window(kLayout);
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  ASSERT_TRUE(window.SetTimer(42, 5));
  ASSERT_TRUE(test::WaitFor([&] { return window.ticks.size() >= 2; }));
  EXPECT_EQ(window.ticks.front(), 42u);
  EXPECT_TRUE(window.KillTimer(42));
  EXPECT_FALSE(window.KillTimer(42));
}

}  // namespace
}  // namespace zodez
