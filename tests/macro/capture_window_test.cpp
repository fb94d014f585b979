// The main window's side of the input capture, over the fake desktop
// capture with a mouse page shown: the key field's capture (mode 1) follows
// the field's focus messages and leaves a recording alone; the own-window
// recording ends when the window is hidden or minimised or the device goes.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <functional>
#include <QWindow>

#include "app/app_messages.h"
#include "app/main_wnd_fixture.h"
#include "app/device_selector.h"
#include "device/device_tables.h"
#include "device/hid_node_source.h"
#include "emulator/emulated_devices.h"
#include "pages/device_page.h"
#include "macro/macro_control_ui.h"
#include "macro/macro_panel_registration.h"
#include "platform/fake_input_capture.h"

namespace zodez {
namespace {

using test::WaitFor;

constexpr PcScanCode kA{0x1E, false};
constexpr uint32_t kXkbA = 38;

class CaptureWindowTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("mouse", error);
    ASSERT_NE(bus_, nullptr) << error;
    SetHidNodeSource(bus_);
    auto capture = std::make_unique<FakeInputCapture>();
    fake_ = capture.get();
    inputCapture = std::move(capture);
    RegisterMacroPanel();  // as the program does at start-up
    Open(true, true);
    DeviceSelector* selector = window->Selector();
    ASSERT_NE(selector, nullptr);
    CHalvorenUSBDevice* page = selector->PageOfType(kDeviceMouse);
    ASSERT_TRUE(WaitFor([this, page] { return window->CurrentPage() == page && page->DeviceInfoRead(); }, 10000));
    panel_ = dynamic_cast<CMacroControlUI*>(
        page->Walk([](CControlUI* control) { return control->GetName() == "MacroControlItem"; }));
  }
  void TearDown() override {
    Close();
    SetHidNodeSource(nullptr);
  }
  // The slot the mouse's command interface is reported in.
  static int MouseSlot() {
    const auto& table = InterfaceSlotTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].deviceType == kDeviceMouse && table[i].role == kRoleCommand) return static_cast<int>(i);
    }
    return -1;
  }
  void FocusMessage(bool focused) { window->SendMessage(WM_INPUT_HOOK, focused ? 1 : 0); }
  // A macro to record into, selected.
  void AddMacro() {
    ASSERT_NE(panel_, nullptr);
    panel_->NewMacro();
    ASSERT_GE(panel_->SelectedMacro(), 0);
  }

  FakeInputCapture* fake_ = nullptr;  // owned by the window
  CMacroControlUI* panel_ = nullptr;
  std::shared_ptr<EmulatedBus> bus_;
};

TEST_F(CaptureWindowTest, TheKeyFieldsCaptureFollowsItsFocus) {
  FocusMessage(true);
  ASSERT_TRUE(fake_->Running());
  EXPECT_TRUE(fake_->LastRequest().swallowKeys);
  EXPECT_FALSE(fake_->LastRequest().mouseButtons) << "the key field takes keys only";
  EXPECT_FALSE(fake_->ButtonDown(MouseButton::Left));
  // Its keys never land in a macro, even with one selected.
  AddMacro();
  EXPECT_TRUE(fake_->KeyDown(kA));
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel_->Recorder().Rows().empty());
  FocusMessage(false);
  EXPECT_FALSE(fake_->Running());
  EXPECT_FALSE(fake_->KeyUp(kA));
  // The field's focus again, then the window hidden: the capture ends.
  FocusMessage(true);
  ASSERT_TRUE(fake_->Running());
  Host()->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(fake_->Running());
}

TEST_F(CaptureWindowTest, ARecordingKeepsItsCaptureWhateverTheKeyFieldDoes) {
  AddMacro();
  ASSERT_TRUE(panel_->StartRecording(TimingMode::kRecordedTime, capture_mode::kAppend));
  const int starts = fake_->StartCount();
  FocusMessage(true);
  FocusMessage(false);
  EXPECT_TRUE(fake_->Running());
  EXPECT_EQ(fake_->StartCount(), starts);
  EXPECT_TRUE(fake_->LastRequest().mouseButtons);
  EXPECT_TRUE(panel_->IsRecording());
  panel_->StopRecording();
  EXPECT_FALSE(fake_->Running());
}

// The desktop capture refused: the recording runs on the window's own keys,
// and each way the window loses the user ends it, after which the window's
// keys are its own again.
TEST_F(CaptureWindowTest, TheOwnWindowRecordingEndsWithTheWindowOrTheDevice) {
  struct Case {
    const char* what;
    std::function<void()> end, undo;
  };
  const Case cases[] = {
      {"hidden", [this] { Host()->hide(); }, [this] { Host()->show(); }},
      {"minimised", [this] { Host()->showMinimized(); }, [this] { Host()->showNormal(); }},
      {"device gone", [this] { window->SendMessage(WM_SLOT_REMOVED, static_cast<WPARAM>(MouseSlot())); },
       [this] { window->SendMessage(WM_SLOT_ARRIVED, static_cast<WPARAM>(MouseSlot())); }},
  };
  AddMacro();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = panel_->Recorder().Rows().size();
    fake_->FailNextStart(CaptureStatus::GrabRefused);
    ASSERT_TRUE(panel_->StartRecording(TimingMode::kRecordedTime, capture_mode::kAppend));
    QWindow* native = Host()->windowHandle();
    ASSERT_NE(native, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kXkbA, 0, 0);
    QCoreApplication::sendEvent(native, &press);
    ASSERT_TRUE(WaitFor([&] { return panel_->Recorder().Rows().size() == before + 1; }, 2000))
        << "the key typed into the window was not recorded";
    c.end();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel_->IsRecording());
    c.undo();
    QCoreApplication::processEvents();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, kXkbA, 0, 0);
    QCoreApplication::sendEvent(native, &release);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel_->Recorder().Rows().size(), before + 1);
  }
}

}  // namespace
}  // namespace zodez
