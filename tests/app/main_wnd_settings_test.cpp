// The main window's settings window: opened once from "setbtn" or
// WM_OPEN_SETTINGS, closed with the main window's pop-up, languages passed
// both ways; and the --minimized start.

#include <gtest/gtest.h>

#include "app/app_messages.h"
#include "app/main_wnd_fixture.h"
#include "app/set_wnd.h"
#include "device/device_tables.h"
#include "dui/resource_manager.h"

namespace zodez {
namespace {

using test::WaitFor;

int SettingsWindowsOpen() {
  int count = 0;
  CWindowWnd::ForEachWindow([&count](CWindowWnd* window) { count += dynamic_cast<CSetWnd*>(window) ? 1 : 0; });
  return count;
}

int MouseCommandSlot() {
  const auto& table = InterfaceSlotTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].deviceType == kDeviceMouse && table[i].role == kRoleCommand) return static_cast<int>(i);
  }
  return -1;
}

class MainWndSettingsTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void TearDown() override { Close(); }
};

// Each way of opening, each way the main window closes it: one window at a
// time, gone afterwards, the main window still there.
TEST_F(MainWndSettingsTest, OpensOnceAndClosesWithTheMainWindowsPopup) {
  struct Case {
    const char* name;
    bool byMessage;
    std::function<void(test::MainWindowFixture&)> close;
  };
  const int mouse = MouseCommandSlot();
  ASSERT_GE(mouse, 0);
  const Case cases[] = {
      {"setbtn, closebtn", false, [](test::MainWindowFixture& f) { ASSERT_TRUE(f.Driver().Click("closebtn")); }},
      {"message, device arrives", true,
       [mouse](test::MainWindowFixture& f) { f.window->SendMessage(WM_SLOT_ARRIVED, static_cast<WPARAM>(mouse)); }},
      {"setbtn, device leaves", false,
       [mouse](test::MainWindowFixture& f) { f.window->SendMessage(WM_SLOT_REMOVED, static_cast<WPARAM>(mouse)); }},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int seen = 0;
    bool ownedByMain = false;
    const auto timedOut = test::WhenOpen<CSetWnd>([&](CSetWnd&) {
      seen = SettingsWindowsOpen();
      // A second request while it is open opens nothing more.
      Driver().Click("setbtn");
      window->SendMessage(WM_OPEN_SETTINGS);
      seen += SettingsWindowsOpen() - 1;
      ownedByMain = OpenSettingsWindow() && OpenSettingsWindow()->GetHWND()->parentWidget() == Host();
      c.close(*this);
    });
    if (c.byMessage) {
      window->SendMessage(WM_OPEN_SETTINGS);
    } else {
      ASSERT_TRUE(Driver().Click("setbtn"));
    }
    EXPECT_TRUE(WaitFor([] { return !SettingsWindowOpen(); }));
    EXPECT_FALSE(*timedOut);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(ownedByMain);
    EXPECT_EQ(SettingsWindowsOpen(), 0);
    EXPECT_TRUE(window->IsWindow());
  }
}

// A language picked in the settings window is applied by the main window,
// which then has the settings window rebuild its own texts.
TEST_F(MainWndSettingsTest, LanguagePickedInTheSettingsWindowChangesTheMainWindow) {
  Open();
  const QString english = CResourceManager::GetInstance().GetText("nodevice_title");
  int pickedIndex = -1;
  const auto timedOut = test::WhenOpen<CSetWnd>([&](CSetWnd& settings) {
    CUiDriver ui(settings.GetPaintManager());
    ASSERT_TRUE(ui.Select(settings.GetPaintManager().FindControl("Language_combox_info"), 1));
    pickedIndex = settings.LanguageIndex();
    settings.Close();
  });
  ASSERT_TRUE(Driver().Click("setbtn"));
  ASSERT_TRUE(WaitFor([] { return !SettingsWindowOpen(); }));
  EXPECT_FALSE(*timedOut);
  EXPECT_EQ(pickedIndex, 1);
  EXPECT_NE(CResourceManager::GetInstance().GetText("nodevice_title"), english);
  EXPECT_EQ(CResourceManager::GetInstance().GetText("nodevice_title"), QString::fromUtf8("未连接设备"));
}

// --minimized: hidden in the tray, or minimised without one; initialised
// either way.
TEST_F(MainWndSettingsTest, MinimizedStartHidesInTheTrayOrMinimises) {
  for (const bool trayAvailable : {true, false}) {
    SCOPED_TRACE(trayAvailable ? "tray" : "no tray");
    Open(trayAvailable, false, true);
    EXPECT_TRUE(window->Initialized());
    EXPECT_EQ(window->HiddenToTray(), trayAvailable);
    EXPECT_EQ(Host()->isMinimized(), !trayAvailable);
    Close();
    tray = std::make_shared<test::FakeTrayState>();
  }
}

}  // namespace
}  // namespace zodez
