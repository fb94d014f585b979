// The capture's per-session rules, the fake the editors' tests drive, and the
// start-up failures that need no X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake_input_capture.h"
#include "platform/input_capture.h"

namespace zodez {
namespace {

// Only the action and scan code are set; every other field keeps the value InputEvent gives it by
// default.
InputEvent Key(bool down, uint8_t code, bool extended = false) {
  InputEvent e;
  e.action = down ? InputAction::KeyDown : InputAction::KeyUp;
  e.key = {code, extended};
  return e;
}

InputEvent Button(bool down, MouseButton button) {
  InputEvent e;
  e.action = down ? InputAction::ButtonDown : InputAction::ButtonUp;
  e.button = button;
  return e;
}

// All steps run through one filter in order, so each expectation depends on the steps before it.
// Step 0 releases 0x1E, which this filter never saw pressed, so it is dropped. Step 6 releases the
// press from step 1 and passes, but the same release again at step 7 is dropped. 0x1D with and
// without the extended flag are two keys and are tracked separately. Buttons follow the same
// rules: Back's release at step 11 comes before any press and is dropped.
TEST(CaptureSessionFilter, DropsRepeatsAndReleasesOfWhatWasHeldBeforeTheSession) {
  struct Step {
    InputEvent event;
    bool accepted;
  } steps[] = {
      {Key(false, 0x1E), false},  // held before the session began
      {Key(true, 0x1E), true},
      {Key(true, 0x1E), false},  // auto-repeat
      {Key(true, 0x1D), true},
      {Key(true, 0x1D, true), true},  // right Ctrl is another key than left Ctrl
      {Key(true, 0x1D, true), false},
      {Key(false, 0x1E), true},
      {Key(false, 0x1E), false},
      {Key(true, 0x1E), true},  // a new press after the release
      {Button(true, MouseButton::Left), true},
      {Button(true, MouseButton::Left), false},
      {Button(false, MouseButton::Back), false},
      {Button(true, MouseButton::Back), true},
      {Button(false, MouseButton::Back), true},
      {Button(false, MouseButton::Left), true},
  };
  CaptureSessionFilter filter;
  // The index is printed so a failure names its step in the table.
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(filter.Accept(steps[i].event), steps[i].accepted) << "step " << i;
}

// Every event the fake delivers is appended to received_ in order, so a test can check session
// tokens after the fact.
class FakeCapture : public ::testing::Test {
 protected:
  CaptureResult Start(CaptureRequest request = {}) {
    return fake_.Start(request, [this](const InputEvent& e) { received_.push_back(e); });
  }
  FakeInputCapture fake_;
  std::vector<InputEvent> received_;
};

// Stop must end the first session. Its one delivered event stays in received_ but must no longer
// count as current, before or after a second Start. The A still held at Stop must not make the
// second session's first press look like a repeat.
TEST_F(FakeCapture, SessionsHaveTheirOwnTokensAndMemories) {
  const CaptureResult first = Start();
  ASSERT_TRUE(first.Started());
  EXPECT_TRUE(fake_.KeyDown({0x1E, false}));
  EXPECT_FALSE(fake_.KeyDown({0x1E, false}));
  fake_.Stop();
  // KeyUp returns false after Stop and appends nothing to received_.
  EXPECT_FALSE(fake_.KeyUp({0x1E, false})) << "delivered after Stop";
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_FALSE(fake_.IsCurrent(received_[0]));

  const CaptureResult second = Start();
  ASSERT_TRUE(second.Started());
  EXPECT_NE(second.session, first.session);
  EXPECT_TRUE(fake_.KeyDown({0x1E, false})) << "the last session's held key leaked into this one";
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[1].session, second.session);
  EXPECT_TRUE(fake_.IsCurrent(received_[1]));
  EXPECT_FALSE(fake_.IsCurrent(received_[0]));
}

// FailNextStart affects one Start only. The refused attempt leaves the fake stopped, so KeyDown
// delivers nothing. The second field of the request asks for buttons, so the Left press reaches
// the sink only in the third start. The third start is made without a Stop in between. StartCount
// is 3 because the refused attempt counts too.
TEST_F(FakeCapture, FailsWhenToldAndButtonsOnlyWhenAskedFor) {
  fake_.FailNextStart(CaptureStatus::GrabRefused);
  const CaptureResult refused = Start();
  EXPECT_EQ(refused.status, CaptureStatus::GrabRefused);
  EXPECT_FALSE(fake_.Running());
  EXPECT_FALSE(fake_.KeyDown({0x1E, false}));

  ASSERT_TRUE(Start({true, false}).Started());
  EXPECT_FALSE(fake_.ButtonDown(MouseButton::Left));
  ASSERT_TRUE(Start({true, true}).Started());
  EXPECT_TRUE(fake_.ButtonDown(MouseButton::Left));
  EXPECT_EQ(fake_.StartCount(), 3);
}

// Restores an environment variable when it goes.
class ScopedEnv {
 public:
  // The old value is saved before the change. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // old_ is empty when the variable was unset at construction, so the destructor unsets it rather
  // than setting it to an empty string.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Each case sets all three variables and restores them at the end of its iteration. An empty
// DISPLAY counts as none. A display with no server behind it also gives NoDisplay. A Wayland
// session type outranks any DISPLAY. Every failure must leave session 0 and must never call the
// sink.
TEST(X11CaptureWithoutServer, SaysWhyItCannotStart) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* session;  // XDG_SESSION_TYPE
    CaptureStatus status;
  } cases[] = {
      {nullptr, nullptr, nullptr, CaptureStatus::NoDisplay},
      {nullptr, "wayland-0", nullptr, CaptureStatus::Wayland},
      {"", "", "x11", CaptureStatus::NoDisplay},
      {":65000", nullptr, nullptr, CaptureStatus::NoDisplay},  // no server there
      // A Wayland session's X server is Xwayland, whatever it answers.
      {":65000", "wayland-0", "wayland", CaptureStatus::Wayland},
  };
  for (const Case& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnv session("XDG_SESSION_TYPE", c.session);
    auto capture = CreateX11InputCapture();
    bool called = false;
    const CaptureResult result =
        capture->Start({}, [&called](const InputEvent&) { called = true; });
    // The status text is printed to explain a mismatch.
    EXPECT_EQ(result.status, c.status) << CaptureStatusText(result.status);
    EXPECT_EQ(result.session, 0u);
    EXPECT_EQ(capture->ActiveSession(), 0u);
    capture->Stop();  // harmless when nothing runs
    EXPECT_FALSE(called);
  }
}

}  // namespace
}  // namespace zodez
