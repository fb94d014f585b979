// The macro editor in a host window over a scratch library, recording
// through the hook owner on the fake capture with a fake clock: what the
// saved file holds, failures shown, the stop click never recorded (at every
// scale), typed delays kept; and where the desktop capture cannot start,
// recording from the host window's own events with the editor saying so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "dui/list.h"
#include "dui/ui_driver.h"
#include "dui_test_support.h"
#include "macro/window_input_filter.h"
#include "macro_panel_host.h"
#include "profile/json_file.h"
#include "profile/macro_library.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr PcScanCode kA{0x1E, false};
constexpr PcScanCode kB{0x30, false};

class MacroPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(1.0); }
  void TearDown() override {
    host_.reset();
    hook_.reset();
    CPaintManagerUI::SetAllDPI(96);
    QCoreApplication::processEvents();
    fs::remove_all(folder_);
  }
  void Build(double scale) {
    UseMacroSkin();
    CPaintManagerUI::SetAllDPI(static_cast<int>(96 * scale));
    folder_ = fs::temp_directory_path() / ("macro_panel_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto capture = std::make_unique<FakeInputCapture>();
    fake_ = capture.get();
    hook_ = std::make_unique<CDeviceHook>(std::move(capture), nullptr);
    host_ = std::make_unique<MacroPanelHost>();
    ASSERT_NE(host_->Create(nullptr, "host", UI_WNDSTYLE_FRAME, 0), nullptr);
    host_->ShowWindow(true);
    panel_ = host_->Panel();
    ASSERT_NE(panel_, nullptr);
    panel_->SetOwner(&owner_);
    panel_->SetInputHook(hook_.get());
    panel_->SetClock([this] { return now_; });
    panel_->SetMacroFolder(folder_);
    panel_->LoadMacroLibrary();
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  bool Click(const char* name) {
    const bool clicked = ui_->Click(name);
    Settle();
    return clicked;
  }
  // The fake capture's events, handed to the panel as the main window does.
  void Deliver() {
    for (const HookEvent& event : hook_->TakeEvents()) panel_->OnHookEvent(event);
  }
  void KeyAfter(std::chrono::milliseconds gap, PcScanCode key, bool down) {
    now_ += gap;
    down ? fake_->KeyDown(key, now_) : fake_->KeyUp(key, now_);
    Deliver();
  }
  Json::Value SavedEvents(std::size_t macro = 0) {
    const std::vector<MacroInfo> macros = MacroLibrary(folder_).Load();
    if (macro >= macros.size()) return Json::Value();
    return ReadJsonDocument(folder_ / (macros[macro].guid + ".mac"))["Events"];
  }
  // "down:4:300" per saved event: action, button, delay.
  std::vector<std::string> Saved(std::size_t macro = 0) {
    std::vector<std::string> out;
    for (const Json::Value& e : SavedEvents(macro))
      out.push_back(e["Action"].asString() + ":" + std::to_string(e["Button"].asInt()) + ":" + e["Delay"].asString());
    return out;
  }
  // The screen point a user sees at the control's centre: the control's
  // share of the layout applied to the host widget as shown.
  QPoint ScreenCentre(const char* name) {
    CControlUI* control = ui_->Find(name);
    QWidget* widget = host_->GetHWND();
    const SIZE layout = host_->GetPaintManager().GetLayoutSize();
    const RECT& rc = control->GetPos();
    const double x = (rc.left + rc.right) / 2.0 * widget->width() / layout.cx;
    const double y = (rc.top + rc.bottom) / 2.0 * widget->height() / layout.cy;
    return widget->mapToGlobal(QPoint(qRound(x), qRound(y)));
  }

  fs::path folder_;
  Clock::time_point now_ = Clock::time_point(500s);
  FakeInputCapture* fake_ = nullptr;
  std::unique_ptr<CDeviceHook> hook_;
  std::unique_ptr<MacroPanelHost> host_;
  CMacroControlUI* panel_ = nullptr;
  std::unique_ptr<CUiDriver> ui_;
  FakeMacroOwner owner_;
};

TEST_F(MacroPanelTest, RecordingSavesExactlyWhatWasTypedWhenStopped) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  ASSERT_TRUE(Click("macro_btn_starredio"));
  ASSERT_TRUE(panel_->IsRecording());
  EXPECT_TRUE(fake_->Running());
  EXPECT_TRUE(fake_->LastRequest().swallowKeys);
  EXPECT_TRUE(ui_->Find("macro_btn_stopredio")->IsVisible());
  EXPECT_FALSE(ui_->Find("macro_btn_starredio")->IsVisible());
  EXPECT_FALSE(ui_->Find("macro_name_tab")->IsEnabled());
  KeyAfter(10ms, kA, true);
  KeyAfter(30ms, kA, true);  // auto-repeat
  KeyAfter(270ms, kA, false);
  KeyAfter(40ms, kB, true);
  KeyAfter(20ms, kB, false);
  EXPECT_TRUE(Saved().empty());  // nothing is saved before the stop
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_FALSE(fake_->Running());
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:300", "up:4:40", "down:5:20", "up:5:0"}));
  EXPECT_EQ(owner_.recordings, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui_->Find("macro_name_tab")->IsEnabled());
  // Nothing is captured once the recording stopped.
  EXPECT_FALSE(fake_->KeyDown(kB, now_));
  EXPECT_EQ(Saved().size(), 4u);
}

TEST_F(MacroPanelTest, FailedCaptureIsShownAndNothingRecords) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  fake_->FailNextStart(CaptureStatus::GrabRefused);
  ASSERT_TRUE(Click("macro_btn_starredio"));
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_TRUE(ui_->Find("macro_btn_starredio")->IsVisible());
  EXPECT_FALSE(ui_->Find("macro_btn_stopredio")->IsVisible());
  CControlUI* status = ui_->Find("macro_capture_status");
  EXPECT_TRUE(status->IsVisible());
  EXPECT_TRUE(status->GetText().contains("another program holds the keyboard")) << status->GetText().toStdString();
  EXPECT_TRUE(owner_.messages.contains("key:macro_capture_grab_refused"));
  EXPECT_TRUE(owner_.recordings.empty());
  EXPECT_FALSE(fake_->KeyDown(kA, now_));
}

TEST_F(MacroPanelTest, ConstantDelayBoxIsCorrectedAndUsed) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  ASSERT_TRUE(ui_->Set(ui_->Find("macro_check_time"), 1));
  ui_->Find("macro_fixed_time_edit")->SetText("70000");
  ASSERT_TRUE(Click("macro_btn_starredio"));
  EXPECT_EQ(ui_->Find("macro_fixed_time_edit")->GetText(), "65535");
  KeyAfter(5ms, kA, true);
  KeyAfter(5ms, kA, false);
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:65535", "up:4:65535"}));
}

TEST_F(MacroPanelTest, EndingTheCaptureStopsAndSaves) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  ASSERT_TRUE(Click("macro_btn_starredio"));
  KeyAfter(5ms, kA, true);
  panel_->EndCapture();  // the window was hidden
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_FALSE(fake_->Running());
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:0"}));
  // The next recording starts with nothing held: A goes down again.
  ASSERT_TRUE(Click("macro_btn_starredio"));
  KeyAfter(5ms, kA, true);
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:5", "down:4:0"}));
}

TEST_F(MacroPanelTest, MovedRowKeepsItsTypedDelay) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  ASSERT_TRUE(Click("macro_inset_moveleftkey_btn"));
  ASSERT_TRUE(Click("macro_inset_moverightkey_btn"));
  auto* list = dynamic_cast<CListUI*>(ui_->Find("macro_action_list"));
  ASSERT_EQ(list->GetCount(), 2);
  auto* second = dynamic_cast<CContainerUI*>(list->GetItemAt(1));
  ASSERT_TRUE(ui_->Fill(second->GetItemAt(2), "777"));
  ASSERT_TRUE(ui_->Select(list, 1));
  ASSERT_TRUE(Click("macro_btn_uptop"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"up:10:777", "down:10:50"}));
}

// The click that ends a recording lands on the stop button; its left press
// and release are not recorded, whatever the window's scale. A click
// elsewhere is.
class StopClickTest : public MacroPanelTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override { Build(GetParam()); }
};

TEST_P(StopClickTest, StopClickAddsNoRow) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  ASSERT_TRUE(Click("macro_btn_starredio"));
  Settle();
  QPoint pointer = ScreenCentre("macro_action_list");
  panel_->SetPointerSource([&pointer] { return pointer; });
  fake_->ButtonDown(MouseButton::Left, now_);
  fake_->ButtonUp(MouseButton::Left, now_);
  Deliver();
  pointer = ScreenCentre("macro_btn_stopredio");
  EXPECT_TRUE(panel_->PointerOnStopButton());
  fake_->ButtonDown(MouseButton::Left, now_);
  fake_->ButtonUp(MouseButton::Left, now_);
  Deliver();
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:1:0", "up:1:0"}));
}

INSTANTIATE_TEST_SUITE_P(Scales, StopClickTest, ::testing::Values(1.0, 1.5, 2.0));

// The hook over the desktop capture (the fake) with the host window's own
// events as its fallback, as the main window builds it; the window system
// is played by events sent to the host's native window.
class OwnWindowRecordingTest : public MacroPanelTest {
 protected:
  void SetUp() override {
    Build(1.0);
    auto capture = std::make_unique<FakeInputCapture>();
    fake_ = capture.get();
    panel_->SetInputHook(nullptr);
    hook_ = std::make_unique<CDeviceHook>(CaptureWithWindowFallback(std::move(capture), host_->GetHWND()), nullptr);
    panel_->SetInputHook(hook_.get());
  }
  QWindow* Window() { return host_->GetHWND()->windowHandle(); }
  // A key the window system hands the window: KEYCODE is its xkb keycode.
  void Type(bool down, uint32_t keycode, ulong stamp, bool repeat = false) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, keycode, 0, 0,
                    QString(), repeat);
    event.setTimestamp(stamp);
    QCoreApplication::sendEvent(Window(), &event);
    Deliver();
  }
  void Press(bool down, QPoint at, ulong stamp) {
    const QPointF local(at);
    QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, local,
                      Window()->mapToGlobal(local), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    event.setTimestamp(stamp);
    QCoreApplication::sendEvent(Window(), &event);
    Deliver();
  }
  CDuiString StatusText() {
    CControlUI* status = ui_->Find("macro_capture_status");
    return status && status->IsVisible() ? status->GetText() : CDuiString();
  }

  static constexpr uint32_t kXkbA = 38, kXkbB = 56, kXkbC = 54;
};

TEST_F(OwnWindowRecordingTest, KeysAndClicksInTheWindowAreRecordedWithTheirStampedDelays) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  fake_->FailNextStart(CaptureStatus::GrabRefused);
  ASSERT_TRUE(Click("macro_btn_starredio"));
  ASSERT_TRUE(panel_->IsRecording());
  EXPECT_EQ(StatusText(), "Only keys and clicks in this window are recorded");
  EXPECT_TRUE(owner_.messages.isEmpty()) << "a box would take the keys meant for the recording";
  Type(true, kXkbA, 1000);
  Type(true, kXkbA, 1030, true);  // auto-repeat
  Type(false, kXkbA, 1300);
  Type(true, kXkbB, 1340);
  Type(false, kXkbB, 1360);
  QPoint inList = host_->GetHWND()->mapFromGlobal(ScreenCentre("macro_action_list"));
  Press(true, inList, 1400);
  Press(false, inList, 1450);
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:300", "up:4:40", "down:5:20", "up:5:40", "down:1:50", "up:1:0"}));
  EXPECT_EQ(StatusText(), "");
  // Once stopped, nothing the window gets is recorded.
  Type(true, kXkbC, 1500);
  Type(false, kXkbC, 1520);
  Press(true, inList, 1600);
  EXPECT_EQ(Saved().size(), 6u);
  EXPECT_EQ(hook_->CaptureMode(), capture_mode::kOff);
}

TEST_F(OwnWindowRecordingTest, EveryReasonTheDesktopIsOutOfReachRecordsFromTheWindow) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  for (CaptureStatus why : {CaptureStatus::Wayland, CaptureStatus::NoDisplay, CaptureStatus::NoRawInput,
                            CaptureStatus::GrabRefused}) {
    SCOPED_TRACE(CaptureStatusText(why));
    fake_->FailNextStart(why);
    ASSERT_TRUE(Click("macro_btn_starredio"));
    ASSERT_TRUE(panel_->IsRecording());
    EXPECT_EQ(StatusText(), "Only keys and clicks in this window are recorded");
    ASSERT_TRUE(Click("macro_btn_stopredio"));
  }
  // Where the desktop capture runs, the usual words.
  ASSERT_TRUE(Click("macro_btn_starredio"));
  EXPECT_TRUE(fake_->Running());
  EXPECT_EQ(StatusText(), "Recording: keys and mouse buttons go into the macro");
  Type(true, kXkbA, 10);  // typed into the window: the desktop capture tells it, not the window
  ASSERT_TRUE(Click("macro_btn_stopredio"));
  EXPECT_TRUE(Saved().empty());
}

TEST_F(OwnWindowRecordingTest, EndingTheCaptureStopsTheWindowsRecordingToo) {
  ASSERT_TRUE(Click("macro_btn_name_add"));
  fake_->FailNextStart(CaptureStatus::Wayland);
  ASSERT_TRUE(Click("macro_btn_starredio"));
  Type(true, kXkbA, 100);
  panel_->EndCapture();  // the window was hidden
  EXPECT_FALSE(panel_->IsRecording());
  Type(false, kXkbA, 200);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"down:4:0"}));
}

}  // namespace
}  // namespace zodez::test
