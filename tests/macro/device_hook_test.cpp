// The hook owner over the fake capture: which message each mode gives,
// failures reported and nothing running after them, nothing delivered once
// the capture has ended.

#include <gtest/gtest.h>

#include "macro/device_hook.h"
#include "platform/fake_input_capture.h"

namespace zodez {
namespace {

// The one key fed to the fake in every test, and compared with each event's key.
constexpr PcScanCode kA{0x1E, false};

class DeviceHookTest : public ::testing::Test {
 protected:
  DeviceHookTest() {
    auto capture = std::make_unique<FakeInputCapture>();
    fake_ = capture.get();
    // fake_ is taken before the move because the hook then owns the capture, so fake_ is usable
    // only while hook_ lives. Each queued event calls the wake callback, which wakes_ counts.
    hook_ = std::make_unique<CDeviceHook>(std::move(capture), [this] { ++wakes_; });
    // Every mode change the hook reports is appended here; an install that fails must leave it
    // empty.
    hook_->SetStateChanged([this](int mode) { states_.push_back(mode); });
  }
  FakeInputCapture* fake_ = nullptr;
  std::unique_ptr<CDeviceHook> hook_;
  int wakes_ = 0;
  std::vector<int> states_;
};

TEST_F(DeviceHookTest, EachModeDeliversItsMessages) {
  struct Case {
    int mode;
    std::optional<HookMessage> key, button;
  };
  using enum HookMessage;
  // Only the single-key case has no button message, so its request asks for no mouse buttons and a
  // left press yields no event.
  const std::vector<Case> cases = {
      {capture_mode::kSingleKey, kSingleKey, std::nullopt},
      {capture_mode::kAppend, kKbMacro, kMsMacro},
      {capture_mode::kInsertBefore, kKbMacroPrevious, kMsMacroPrevious},
      {capture_mode::kInsertAfter, kKbMacroLater, kMsMacroLater},
      {capture_mode::kReplace, kKbMacroSingle, kMsMacroSingle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case installs straight over the previous mode without removing it first.
    ASSERT_TRUE(hook_->InstallHooks(c.mode, true, true).Started());
    EXPECT_EQ(fake_->LastRequest().mouseButtons, c.button.has_value());
    EXPECT_TRUE(fake_->LastRequest().swallowKeys);
    fake_->KeyDown(kA);
    fake_->ButtonDown(MouseButton::Left);
    const std::vector<HookEvent> events = hook_->TakeEvents();
    // Two events when buttons are captured, one otherwise, because the button press is dropped
    // unless the request asked for buttons.
    ASSERT_EQ(events.size(), c.button ? 2u : 1u);
    EXPECT_EQ(events[0].message, *c.key);
    EXPECT_EQ(events[0].event.key, kA);
    if (c.button) {
      EXPECT_EQ(events[1].message, *c.button);
    }
    EXPECT_EQ(hook_->CaptureMode(), c.mode);
  }
}

TEST_F(DeviceHookTest, FailedInstallLeavesNothingRunning) {
  for (CaptureStatus status : {CaptureStatus::NoDisplay, CaptureStatus::GrabRefused, CaptureStatus::Wayland}) {
    fake_->FailNextStart(status);
    const CaptureResult result = hook_->InstallHooks(capture_mode::kAppend, true, true);
    EXPECT_EQ(result.status, status);
    EXPECT_FALSE(fake_->Running());
    EXPECT_EQ(hook_->CaptureMode(), capture_mode::kOff);
  }
  EXPECT_TRUE(states_.empty());  // nothing ever ran
  // Unknown modes start nothing either.
  EXPECT_FALSE(hook_->InstallHooks(3, true, true).Started());
  EXPECT_FALSE(fake_->Running());
}

TEST_F(DeviceHookTest, NothingArrivesOnceTheCaptureEnded) {
  ASSERT_TRUE(hook_->StartCapture(capture_mode::kAppend).Started());
  fake_->KeyDown(kA);  // queued, not yet taken
  // One queued key gives exactly one wake.
  EXPECT_EQ(wakes_, 1);
  // RemoveHooks returns 1 when a capture was running; the second call, with none running, returns
  // 0.
  EXPECT_EQ(hook_->RemoveHooks(), 1);
  EXPECT_FALSE(fake_->Running());
  EXPECT_TRUE(hook_->TakeEvents().empty());
  EXPECT_FALSE(fake_->KeyUp(kA));  // the capture no longer runs
  EXPECT_EQ(hook_->RemoveHooks(), 0);
  EXPECT_EQ(states_, (std::vector<int>{capture_mode::kAppend, capture_mode::kOff}));
}

TEST_F(DeviceHookTest, ANewCaptureDropsWhatTheOldOneQueued) {
  ASSERT_TRUE(hook_->StartCapture(capture_mode::kSingleKey).Started());
  fake_->KeyDown(kA);
  ASSERT_TRUE(hook_->StartCapture(capture_mode::kAppend).Started());
  // Switching from single-key to append drops the key queued under the old mode, so only the key
  // pressed after the switch arrives, as kKbMacro.
  EXPECT_TRUE(hook_->TakeEvents().empty());
  fake_->KeyDown(kA);
  const auto events = hook_->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, HookMessage::kKbMacro);
}

}  // namespace
}  // namespace zodez
