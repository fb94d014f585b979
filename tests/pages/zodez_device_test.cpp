// The mouse page in the real main window on the emulated mouse: a user's
// change through the page's controls, then what the mouse's memory, the
// profile and the desktop pointer settings hold.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/device_selector.h"
#include "app/main_wnd_fixture.h"
#include "device/hid_node_source.h"
#include "dui/edit.h"
#include "dui/label.h"
#include "dui/progress.h"
#include "emulator/emulated_device.h"
#include "emulator/emulated_devices.h"
#include "pages/device_option.h"
#include "pages/page_message_box.h"
#include "pages/zodez_device.h"
#include "panels/device_profile_ui.h"
#include "panels/panel_factory.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "profile/json_file.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::WaitFor;

// Stage n's X index in the record.
constexpr std::size_t StageIndexAt(int n) { return 14 + 9 * static_cast<std::size_t>(n) + 2; }

// The desktop as the test sees it: the page applies on its worker's thread.
struct DesktopPointer {
  std::mutex lock;
  FakeSystemPointerSettings fake;
  PointerValues Held() {
    std::lock_guard guard(lock);
    return fake.Read();
  }
  int Applies() {
    std::lock_guard guard(lock);
    return fake.Applies();
  }
};

class SharedPointer : public ISystemPointerSettings {
 public:
  explicit SharedPointer(std::shared_ptr<DesktopPointer> desktop) : desktop_(std::move(desktop)) {}
  PointerAvailability Available() const override {
    std::lock_guard guard(desktop_->lock);
    return desktop_->fake.Available();
  }
  PointerValues Read() const override { return desktop_->Held(); }
  bool Apply(const PointerValues& values) override {
    std::lock_guard guard(desktop_->lock);
    return desktop_->fake.Apply(values);
  }

 private:
  std::shared_ptr<DesktopPointer> desktop_;
};

class MousePageTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void SetUp() override {
    RegisterPanels();
    desktop->fake.Hold({10, false, 3, 400u});
    CHalvorenZodezDevice::SetPointerServiceFactory([d = desktop] { return std::make_unique<SharedPointer>(d); });
    std::string error;
    bus = CreateEmulatedBus("", error);
    ASSERT_NE(bus, nullptr) << error;
    SetHidNodeSource(bus);
    Open(true, true);
    ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }, 10000));
    Host()->resize(1350, 810);  // the window's own size, whatever the test screen
    SetPageMessageBox([this](const CDuiString& text, bool, PageMessageButtons) {
      asked.push_back(text);
      return answer;
    });
    page = dynamic_cast<CHalvorenZodezDevice*>(window->Selector()->PageOfType(kDeviceMouse));
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    Close();
    SetHidNodeSource(nullptr);
    SetPageMessageBox({});
    CHalvorenZodezDevice::SetPointerServiceFactory({});
  }

  // Plugs the mouse and waits for the page's connection and its write.
  void Connect() {
    mouse = bus->Plug(EmulatedKind::Mouse);
    CDeviceOptionUI* entry = window->Selector()->EntryOf(page);
    ASSERT_TRUE(WaitFor([entry] { return entry->ConnectCalls() == 1; }, 5000));
    Settle();
    ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("system_Op_tab")));
  }
  // Waits until every write the page asked for has reported back.
  void Settle() { ASSERT_TRUE(WaitFor([this] { return !page->WritePending(); }, 5000)); }
  // The page's control NAME, with the window laid out first.
  template <class T>
  T* Ctl(const QString& name) {
    Driver().Find(name);
    // A name used twice (none of the page's should be): the one shown.
    CControlUI* shown = page->Walk([&](CControlUI* c) { return c->GetName() == name && c->IsShownInTree(); });
    return dynamic_cast<T*>(shown ? shown : page->Walk([&](CControlUI* c) { return c->GetName() == name; }));
  }
  bool Fill(const QString& name, const QString& text) { return Driver().Fill(Ctl<CControlUI>(name), text); }
  bool Set(const QString& name, int value) { return Driver().Set(Ctl<CControlUI>(name), value); }
  Bytes Record(std::size_t offset, std::size_t length) const {
    return mouse->ReadArea(DeviceArea::Settings, offset, length);
  }
  std::string ProfileText() const {
    std::ifstream in(page->GetProfilePath().toStdString());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::shared_ptr<DesktopPointer> desktop = std::make_shared<DesktopPointer>();
  std::shared_ptr<EmulatedBus> bus;
  std::shared_ptr<EmulatedDevice> mouse;
  CHalvorenZodezDevice* page = nullptr;
  std::vector<CDuiString> asked;
  int answer = 0;
};

TEST_F(MousePageTest, ConnectionShowsTheProfileAndWritesItWithTheScreenSize) {
  Connect();
  EXPECT_EQ(page->LastWriteResult(), 1);
  EXPECT_EQ(Record(68, 1), Bytes{1});  // the screen size is known
  const Bytes stages = Record(14, 9 * 6);
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const int index = stages[9 * static_cast<std::size_t>(n) + 2];
    EXPECT_EQ(Ctl<CSliderUI>("DPI_slider_" + QString::number(n))->GetValue(), index);
    EXPECT_EQ(Ctl<CEditUI>("DPI_edit_" + QString::number(n))->GetText(), QString::number((index + 1) * 100));
  }
  EXPECT_TRUE(Ctl<COptionUI>("DPI_rank_check_" + QString::number(Record(12, 1)[0]))->IsSelected());
  EXPECT_TRUE(Ctl<COptionUI>("polling_rate_option_" + QString::number(Record(11, 1)[0]))->IsSelected());
  EXPECT_GT(Ctl<CControlUI>("device_setkeyinfo_list") ? dynamic_cast<CContainerUI*>(Ctl<CControlUI>("device_setkeyinfo_list"))->GetCount() : 0, 5);
}

TEST_F(MousePageTest, TypedDpiIsCutToAStepOfOneHundred) {
  Connect();
  struct Case {
    const char* typed;
    const char* shown;
    uint8_t index;
  };
  for (const Case& c : {Case{"1650", "1600", 15}, Case{"50", "100", 0}, Case{"16000", "16000", 159}, Case{"99999", "16000", 159}}) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(Fill("DPI_edit_1", c.typed));
    Settle();
    EXPECT_EQ(Ctl<CEditUI>("DPI_edit_1")->GetText(), c.shown);
    EXPECT_EQ(Ctl<CSliderUI>("DPI_slider_1")->GetValue(), c.index);
    EXPECT_EQ(Record(StageIndexAt(1), 2), (Bytes{c.index, 0}));
  }
  // Text that is no number leaves the stage alone.
  ASSERT_TRUE(Fill("DPI_edit_1", ""));
  EXPECT_EQ(Ctl<CEditUI>("DPI_edit_1")->GetText(), "16000");
  // A released slider writes; the edit follows it.
  ASSERT_TRUE(Set("DPI_slider_2", 31));
  Settle();
  EXPECT_EQ(Ctl<CEditUI>("DPI_edit_2")->GetText(), "3200");
  EXPECT_EQ(Record(StageIndexAt(2), 1), Bytes{31});
}

TEST_F(MousePageTest, TheLastEnabledStageCannotBeCleared) {
  Connect();
  for (int n = 5; n >= 1; --n) {
    auto* check = Ctl<COptionUI>("DPI_enable_check_" + QString::number(n));
    if (check->IsSelected()) {
      ASSERT_TRUE(Driver().Set(check, 0)) << n;
    }
  }
  Settle();
  auto* last = Ctl<COptionUI>("DPI_enable_check_0");
  EXPECT_TRUE(last->IsSelected());
  EXPECT_FALSE(last->IsEnabled());
  EXPECT_FALSE(Driver().Set(last, 0));
  EXPECT_FALSE(Ctl<CControlUI>("DPI_layout_3")->IsEnabled());
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Record(14 + 9 * static_cast<std::size_t>(n), 1), Bytes{n == 0 ? uint8_t{1} : uint8_t{0}}) << n;

  ASSERT_TRUE(Set("DPI_enable_check_3", 1));
  Settle();
  EXPECT_TRUE(last->IsEnabled());
  EXPECT_TRUE(Ctl<CControlUI>("DPI_layout_3")->IsEnabled());
  EXPECT_EQ(Record(14 + 9 * 3, 1), Bytes{1});
}

TEST_F(MousePageTest, ActiveStagePollingAndLiftOffReachTheMouse) {
  Connect();
  ASSERT_TRUE(Set("DPI_rank_check_2", 1));
  ASSERT_TRUE(Set("polling_rate_option_1", 1));
  ASSERT_TRUE(Set("Height_rate_option_1", 1));
  Settle();
  EXPECT_EQ(Record(11, 3), (Bytes{1, 2, 1}));
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Ctl<COptionUI>("DPI_rank_check_" + QString::number(n))->IsSelected(), n == 2);
  EXPECT_FALSE(Ctl<COptionUI>("polling_rate_option_0")->IsSelected());
  EXPECT_EQ(Ctl<CSliderUI>("height_click_slider") ? Ctl<CSliderUI>("height_click_slider")->GetValue() : 1, 1);
  EXPECT_NE(ProfileText().find("\"StageActive\" : 1"), std::string::npos);
}

// Values a hand-edited file holds outside their ranges: shown and sent
// clamped; a profile with fewer stages grows when a later stage is set.
TEST_F(MousePageTest, FileValuesOutOfRangeAndAShortStageList) {
  Connect();
  std::ofstream(page->GetProfilePath().toStdString())
      << R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[{"StageActive":1,"StageDPIX":999,"StageDPIY":999}]},)"
         R"("ReportStages":{"StageActive":7},"HeightStages":{"StageActive":3},"SystemStages":{}}]})";
  ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("device_reapply_btn")));
  Settle();
  EXPECT_EQ(Record(11, 3), (Bytes{0, 0, 0}));
  EXPECT_EQ(Record(StageIndexAt(0), 1), Bytes{159});
  EXPECT_TRUE(Ctl<COptionUI>("polling_rate_option_0")->IsSelected());
  EXPECT_TRUE(Ctl<COptionUI>("Height_rate_option_0")->IsSelected());
  EXPECT_EQ(Ctl<CEditUI>("DPI_edit_0")->GetText(), "16000");

  ASSERT_TRUE(Set("DPI_enable_check_5", 1));
  ASSERT_TRUE(Fill("DPI_edit_5", "800"));
  Settle();
  EXPECT_EQ(Record(14 + 9 * 5, 3), (Bytes{1, 0, 7}));
}

TEST_F(MousePageTest, ReapplyDefaultsAndSwitchWriteTheProfile) {
  Connect();
  ASSERT_TRUE(Fill("DPI_edit_0", "1200"));
  Settle();
  // The mouse changed behind our back; re-applying writes the profile again.
  const Bytes polling = Record(11, 1);
  ASSERT_TRUE(mouse->WriteArea(DeviceArea::Settings, 11, Bytes{uint8_t((polling[0] + 1) % 5)}));
  ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("device_reapply_btn")));
  Settle();
  EXPECT_EQ(Record(11, 1), polling);
  EXPECT_TRUE(Ctl<COptionUI>("polling_rate_option_" + QString::number(Record(11, 1)[0]))->IsSelected());
  EXPECT_EQ(Record(StageIndexAt(0), 1), Bytes{11});

  // Factory settings ask first; a "no" keeps everything.
  answer = 0;
  ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("default_btn")));
  ASSERT_EQ(asked, std::vector<CDuiString>{"message_text_22"});
  EXPECT_EQ(Record(StageIndexAt(0), 1), Bytes{11});
  answer = 1;
  ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("default_btn")));
  Settle();
  EXPECT_NE(Record(StageIndexAt(0), 1), Bytes{11});
  EXPECT_EQ(Ctl<CEditUI>("DPI_edit_0")->GetText(), QString::number((Record(StageIndexAt(0), 1)[0] + 1) * 100));

  // A new profile becomes the current one and is written without the screen size.
  auto* profiles = Ctl<CDeviceProfileUI>("DeviceProfileItem");
  ASSERT_NE(profiles, nullptr);
  const std::string before = profiles->GetCurrentProfileId();
  profiles->AddProfile();
  Settle();
  EXPECT_NE(profiles->GetCurrentProfileId(), before);
  EXPECT_NE(page->GetProfilePath().toStdString().find(profiles->GetCurrentProfileId()), std::string::npos);
  EXPECT_EQ(Record(68, 1), Bytes{0});
}

TEST_F(MousePageTest, DoubleClickTimeSurvivesConnectAndReapply) {
  Connect();
  EXPECT_EQ(Ctl<CSliderUI>("double_click_slider")->GetValue(), 7);  // 400 ms
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("device_reapply_btn")));
    Settle();
    ASSERT_TRUE(WaitFor([this, round] { return desktop->Applies() > round; }, 2000));
  }
  EXPECT_TRUE(WaitFor([this] { return desktop->Held().doubleClickMs == 400u; }, 2000));
  ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("cursor_Op_tab")));
  EXPECT_EQ(Ctl<CSliderUI>("double_click_slider")->GetValue(), 7);

  ASSERT_TRUE(Set("double_click_slider", 10));
  EXPECT_TRUE(WaitFor([this] { return desktop->Held().doubleClickMs == 100u; }, 2000));
  ASSERT_TRUE(Set("scrolls_page_check", 1));
  EXPECT_TRUE(WaitFor([this] { return desktop->Held().wheelLines == -1; }, 2000));
  ASSERT_TRUE(Set("scroll_speed_slider", 5));
  EXPECT_TRUE(WaitFor([this] { return desktop->Held().wheelLines == 5; }, 2000));
  EXPECT_FALSE(Ctl<COptionUI>("scrolls_page_check")->IsSelected());
}

// The DPI button of the mouse changes its stage: the mouse says so, and the
// page shows the stage and keeps it in the profile without writing it back.
TEST_F(MousePageTest, AStageChangedOnTheMouseIsShownAndKept) {
  Connect();
  const auto writesBefore = mouse->ReceivedPackets().size();
  ASSERT_TRUE(mouse->WriteArea(DeviceArea::Settings, 12, Bytes{4}));
  ASSERT_TRUE(mouse->SendConsumerUsage(0x0401));
  EXPECT_TRUE(WaitFor([this] { return Ctl<COptionUI>("DPI_rank_check_4")->IsSelected(); }, 3000));
  EXPECT_FALSE(Ctl<COptionUI>("DPI_rank_check_1")->IsSelected());
  EXPECT_NE(ProfileText().find("\"StageActive\" : 4"), std::string::npos);
  for (std::size_t i = writesBefore; i < mouse->ReceivedPackets().size(); ++i)
    EXPECT_NE(mouse->ReceivedPackets()[i].bytes[3], 0x06) << "the record was written back";
}

// A profile that cannot be saved (the save is made on the write worker,
// right after the send): the mouse has the change, the page says the save
// failed (not that the mouse did), and the next change saves the file.
TEST_F(MousePageTest, AProfileThatCannotBeSavedIsToldAndTheMouseKeepsTheChange) {
  Connect();
  const Bytes before = Record(StageIndexAt(0), 1);
  ASSERT_NE(before, Bytes{7});
  const std::size_t messagesBefore = asked.size();
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Rename; });
  ASSERT_TRUE(Fill("DPI_edit_0", "800"));
  Settle();
  SetWriteFaultHookForTesting({});
  EXPECT_EQ(Record(StageIndexAt(0), 1), Bytes{7});  // 800
  EXPECT_EQ(asked.size(), messagesBefore + 1);
  EXPECT_FALSE(Ctl<CLabelUI>("device_write_state")->IsVisible()) << "not a device failure";

  ASSERT_TRUE(Fill("DPI_edit_0", "900"));
  Settle();
  EXPECT_NE(Record(StageIndexAt(0), 1), before);
  EXPECT_EQ(page->LastWriteResult(), 1);
  const Json::Value saved = ReadJsonDocument(page->GetProfilePath().toStdString());
  EXPECT_EQ(saved["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 8);  // 900
}

// A mouse that stops answering holds only the write worker: the window
// goes on, the page says the write failed, and unplugging ends it.
TEST_F(MousePageTest, ASilentMouseNeverHoldsTheWindow) {
  Connect();
  mouse->InjectFault({.kind = FaultKind::NoAnswer, .command = 0x06, .times = 0});  // settings memory writes
  QElapsedTimer clock;
  clock.start();
  for (const char* dpi : {"800", "900", "1000"}) ASSERT_TRUE(Fill("DPI_edit_0", dpi));
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_EQ(Ctl<CEditUI>("DPI_edit_0")->GetText(), "1000");
  EXPECT_TRUE(page->WritePending());
  ASSERT_TRUE(WaitFor([this] { return !page->WritePending(); }, 15000));
  EXPECT_NE(page->LastWriteResult(), 1);
  EXPECT_TRUE(Ctl<CLabelUI>("device_write_state")->IsVisible());

  // Unplugged while a write waits for its answer.
  ASSERT_TRUE(Fill("DPI_edit_0", "1100"));
  ASSERT_TRUE(bus->Unplug(mouse));
  CDeviceOptionUI* entry = window->Selector()->EntryOf(page);
  ASSERT_TRUE(WaitFor([entry] { return !entry->IsVisible(); }, 5000));
  EXPECT_TRUE(WaitFor([this] { return !page->WritePending(); }, 5000));
  EXPECT_NE(ProfileText().find("\"StageDPIX\" : 10"), std::string::npos);  // the profile kept it
}

}  // namespace
}  // namespace zodez
