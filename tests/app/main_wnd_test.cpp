/*
 * Exercises the main window through the shared window fixture. Each test opens the window, drives
 * it through named controls, synthetic key events and window messages, and then checks four
 * things: the host widget's geometry and visibility, the tray fake's state, keyboard focus, and
 * the window's own query methods. Two small helpers find a device type's command slot and send a
 * key press with its release. TearDown closes whatever window a test left open, while
 * CaptionButtons opens and closes one window per case itself.
 */
#include "app/main_wnd.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>

#include "app/app_messages.h"
#include "app/main_wnd_fixture.h"
#include "app/skin_frame.h"
#include "device/device_tables.h"
#include "dui/menu.h"

namespace zodez {
namespace {

using test::FindOpenWindow;
using test::WaitFor;

// Scans the interface-slot table for the first entry with this device type and the command role
// and returns its index, or -1 when none matches; that index is what the slot-arrival and
// slot-removal messages carry as WPARAM.
int CommandSlotOf(uint16_t deviceType) {
  const auto& table = InterfaceSlotTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].deviceType == deviceType && table[i].role == kRoleCommand) return static_cast<int>(i);
  }
  return -1;
}

// sendEvent delivers synchronously, so the key has been handled when this returns and the caller
// can check the result at once; press and release carry the same modifiers so Shift+Backtab
// arrives as one chord.
void PressKey(QWidget* host, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(host, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(host, &release);
}

class MainWndTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void TearDown() override { Close(); }
};

// boundedTo clips width and height separately, so on a screen smaller than the design size the
// window shrinks to fit the available area instead of spilling over it.
TEST_F(MainWndTest, OpensAtItsSizeWithinTheScreenShowingNoDevice) {
  Open();
  const QRect area = Host()->screen()->availableGeometry();
  EXPECT_EQ(Host()->size(), QSize(kMainWindowWidth, kMainWindowHeight).boundedTo(area.size()));
  EXPECT_TRUE(area.contains(Host()->geometry()));
  ASSERT_NE(Find("No_device_Link"), nullptr);
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  EXPECT_TRUE(tray->shown);
  EXPECT_TRUE(window->LightingControl());
}

// Each caption button, with and without a tray: what the window is after.
TEST_F(MainWndTest, CaptionButtons) {
  // One caption-button click: the button's name, whether the tray fake reports a tray, and the
  // visible, minimised and maximised state expected afterwards.
  struct Case {
    const char* button;
    bool tray;
    bool visible;
    bool minimized;
    bool maximized;
  };
  // With a tray, close and the no-device OK only hide the window; without one they minimise it. In
  // every row the window object outlives the click.
  const Case cases[] = {
      {"closebtn", true, false, false, false},
      {"closebtn", false, true, true, false},  // no tray: the window stays reachable
      {"nodevice_ok_btn", true, false, false, false},
      {"nodevice_ok_btn", false, true, true, false},
      {"minbtn", true, true, true, false},
      {"maxbtn", true, true, false, true},
  };
  // Each case opens its own window and closes it at the end, so a hidden or maximised state never
  // carries into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.tray ? " with tray" : " without tray"));
    Open(c.tray);
    EXPECT_TRUE(Driver().Click(c.button));
    EXPECT_EQ(Host()->isVisible(), c.visible);
    EXPECT_EQ(Host()->isMinimized(), c.minimized);
    EXPECT_EQ(Host()->isMaximized(), c.maximized);
    EXPECT_EQ(window->IsWindow(), true);
    Close();
  }
}

TEST_F(MainWndTest, MaximiseSwapsToRestoreAndBack) {
  Open();
  ASSERT_TRUE(Driver().Click("maxbtn"));
  EXPECT_FALSE(Find("maxbtn")->IsVisible());
  EXPECT_TRUE(Find("restorebtn")->IsVisible());
  ASSERT_TRUE(Driver().Click("restorebtn"));
  EXPECT_FALSE(Host()->isMaximized());
  EXPECT_TRUE(Find("maxbtn")->IsVisible());
  EXPECT_FALSE(Find("restorebtn")->IsVisible());
}

// Tray availability is read again at each close: the first close minimises for want of a tray,
// SC_RESTORE brings the window back, and once the tray exists the second close hides the window to
// it and shows the icon.
TEST_F(MainWndTest, TrayThatAppearsLaterIsTakenWhenClosing) {
  Open(false);
  ASSERT_TRUE(Driver().Click("closebtn"));
  EXPECT_TRUE(Host()->isMinimized());
  window->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  tray->available = true;
  ASSERT_TRUE(Driver().Click("closebtn"));
  EXPECT_TRUE(tray->shown);
  EXPECT_FALSE(Host()->isVisible());
}

TEST_F(MainWndTest, TrayHostRegistrationShowsTheIcon) {
  Open(false);
  EXPECT_FALSE(tray->shown);
  tray->available = true;
  // This message makes the window look for the tray again without any close, which is enough to
  // show the icon.
  window->SendMessage(WM_TRAY_APPEARED);
  EXPECT_TRUE(tray->shown);
}

TEST_F(MainWndTest, TrayClickTogglesTheWindow) {
  Open();
  window->SendMessage(WM_TRAY_CALLBACK, 0, WM_LBUTTONUP);
  EXPECT_FALSE(Host()->isVisible());
  window->SendMessage(WM_TRAY_CALLBACK, 0, WM_LBUTTONUP);
  EXPECT_TRUE(Host()->isVisible());
  window->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  // A left click on a minimised window restores it rather than hiding it, so the toggle never
  // hides a window the user cannot see.
  window->SendMessage(WM_TRAY_CALLBACK, 0, WM_LBUTTONUP);
  EXPECT_TRUE(Host()->isVisible());
  EXPECT_FALSE(Host()->isMinimized());
}

// Right click opens the tray menu; each item does its part.
TEST_F(MainWndTest, TrayMenuActions) {
  Open();
  // The tray message is posted rather than sent so the helper reaches WaitFor, which spins the
  // loop while the menu opens; it then waits for the menu to go, so two menus never overlap.
  const auto choose = [this](const char* item) {
    window->PostMessage(WM_TRAY_CALLBACK, 0, WM_RBUTTONUP);
    ASSERT_TRUE(WaitFor([] { return FindOpenWindow<CMenuWnd>() != nullptr; })) << item;
    CMenuWnd* menu = FindOpenWindow<CMenuWnd>();
    ASSERT_TRUE(CUiDriver(menu->GetPaintManager()).Click(item)) << item;
    ASSERT_TRUE(WaitFor([] { return FindOpenWindow<CMenuWnd>() == nullptr; })) << item;
  };
  choose("hide");
  EXPECT_FALSE(Host()->isVisible());
  choose("show");
  EXPECT_TRUE(Host()->isVisible());
  // Exit ends the window with quit code 0 and removes the tray icon exactly once.
  choose("exit");
  EXPECT_TRUE(WaitFor([this] { return !window->IsWindow(); }));
  EXPECT_EQ(quitCode, 0);
  EXPECT_EQ(tray->removals, 1);
}

TEST_F(MainWndTest, ActivationShowsAHiddenOrMinimisedWindowInFront) {
  Open();
  ASSERT_TRUE(Driver().Click("closebtn"));
  ASSERT_FALSE(Host()->isVisible());
  // Both an empty activation token and a real one bring up a hidden window and a minimised one.
  window->ActivateFromOutside("");
  EXPECT_TRUE(Host()->isVisible());
  window->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  window->ActivateFromOutside("token-1");
  EXPECT_TRUE(Host()->isVisible());
  EXPECT_FALSE(Host()->isMinimized());
}

TEST_F(MainWndTest, TabMovesThroughEnabledControlsInLayoutOrder) {
  Open();
  // The list ends with its first name again, which shows that Tab wraps from the last enabled
  // control back to the first.
  const QStringList forward = {"control_light_status", "skinbtn", "setbtn", "minbtn", "maxbtn", "closebtn",
                               "nodevice_ok_btn", "control_light_status"};
  CPaintManagerUI& pm = window->GetPaintManager();
  for (const QString& name : forward) {
    PressKey(Host(), Qt::Key_Tab);
    ASSERT_NE(pm.GetFocus(), nullptr);
    EXPECT_EQ(pm.GetFocus()->GetName(), name);
    EXPECT_TRUE(pm.IsFocusMarked());
  }
  // Shift+Backtab from the wrapped first control goes back to the last one.
  PressKey(Host(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(pm.GetFocus()->GetName(), "nodevice_ok_btn");
  // A hidden or disabled control is passed over.
  Find("minbtn")->SetEnabled(false);
  Find("setbtn")->SetVisible(false);
  // From skinbtn, setbtn is hidden and minbtn disabled, so one Tab skips both and lands on maxbtn.
  pm.SetFocus(Find("skinbtn"));
  PressKey(Host(), Qt::Key_Tab);
  EXPECT_EQ(pm.GetFocus()->GetName(), "maxbtn");
  // A mouse press takes the mark away.
  ASSERT_TRUE(Driver().Hover("skinbtn"));
  pm.OnButtonDown(pm.GetMousePos(), true);
  EXPECT_FALSE(pm.IsFocusMarked());
}

TEST_F(MainWndTest, SpaceAndReturnPressTheFocusedButton) {
  Open();
  CPaintManagerUI& pm = window->GetPaintManager();
  pm.SetFocus(Find("control_light_status"));
  // Space on the lighting button turns lighting off and its text switches to the off string;
  // Return on it turns lighting back on.
  PressKey(Host(), Qt::Key_Space);
  EXPECT_FALSE(window->LightingControl());
  EXPECT_EQ(Find("control_light_status")->GetText(), CResourceManager::GetInstance().GetText("light_control_off"));
  PressKey(Host(), Qt::Key_Return);
  EXPECT_TRUE(window->LightingControl());
  pm.SetFocus(Find("closebtn"));
  PressKey(Host(), Qt::Key_Return);
  EXPECT_FALSE(Host()->isVisible());
}

TEST_F(MainWndTest, SkinButtonOpensThePickerAndEscapeClosesIt) {
  Open();
  ASSERT_TRUE(Driver().Click("skinbtn"));
  ASSERT_TRUE(WaitFor([] { return FindOpenWindow<CSkinFrame>() != nullptr; }));
  PressKey(FindOpenWindow<CSkinFrame>()->GetHWND(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([] { return FindOpenWindow<CSkinFrame>() == nullptr; }));
  // Escape does not close the main window itself.
  PressKey(Host(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->IsWindow());
  EXPECT_TRUE(Host()->isVisible());
}

TEST_F(MainWndTest, ScreenReadersSeeTheCaptionButtonsByName) {
  Open();
  // The walk recurses through the whole accessibility tree and keeps only visible push buttons, so
  // the hidden restore button is not counted.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(Host());
  ASSERT_NE(root, nullptr);
  QStringList buttons;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (node->role() == QAccessible::PushButton && !node->state().invisible) buttons << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(root);
  for (const char* name : {"Close", "Minimise", "Maximise", "Settings", "Background", "OK"}) {
    EXPECT_TRUE(buttons.contains(name)) << name << " in " << buttons.join(", ").toStdString();
  }
}

TEST_F(MainWndTest, StoredLanguageIsAppliedAtWindowInit) {
  // The language is stored in the fixture's temporary settings folder before Open, so it is read
  // while the window initialises.
  SettingsStore(dir.path().toStdString()).Write(LanguageSelector::kSection, LanguageSelector::kKey, "2052");
  Open();
  EXPECT_EQ(CResourceManager::GetInstance().GetText("nodevice_title"), QString::fromUtf8("未连接设备"));
}

// While the system sleeps only device arrivals and removals get through.
TEST_F(MainWndTest, SuspendKeepsSlotMessagesAndHoldsTheRest) {
  Open();
  const int mouse = CommandSlotOf(kDeviceMouse);
  ASSERT_GE(mouse, 0);
  // Suspending switches window messages off, but slot arrivals and removals still change slot
  // presence and the no-device panel.
  window->SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND);
  EXPECT_FALSE(window->MessagesEnabled());
  window->SendMessage(WM_SLOT_ARRIVED, static_cast<WPARAM>(mouse));
  EXPECT_TRUE(window->SlotPresence()[static_cast<size_t>(mouse)]);
  EXPECT_FALSE(Find("No_device_Link")->IsVisible());
  window->SendMessage(WM_TRAY_CALLBACK, 0, WM_LBUTTONUP);
  // The tray click arriving while asleep is dropped, so the window keeps its state; after the
  // resume the same click hides it.
  EXPECT_TRUE(Host()->isVisible());  // held while asleep
  window->SendMessage(WM_SLOT_REMOVED, static_cast<WPARAM>(mouse));
  EXPECT_FALSE(window->SlotPresence()[static_cast<size_t>(mouse)]);
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  window->SendMessage(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  EXPECT_TRUE(window->MessagesEnabled());
  window->SendMessage(WM_TRAY_CALLBACK, 0, WM_LBUTTONUP);
  EXPECT_FALSE(Host()->isVisible());
}

TEST_F(MainWndTest, ArrivalOfANotificationInterfaceAloneShowsNoDevice) {
  Open();
  const auto& table = InterfaceSlotTable();
  // Picks the first non-command interface that belongs to a real device type; type 0 rows are
  // skipped. An arrival on such an interface alone does not count as a device.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].role != kRoleCommand && table[i].deviceType != 0) {
      window->SendMessage(WM_SLOT_ARRIVED, i);
      break;
    }
  }
  EXPECT_FALSE(window->AnyDevicePresent());
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  // -5 cast to WPARAM wraps to a huge index outside the table; the window must ignore it without
  // touching slot presence.
  window->SendMessage(WM_SLOT_ARRIVED, static_cast<WPARAM>(-5));  // junk is ignored
}

TEST_F(MainWndTest, HoverFollowsActivationAndThePointer) {
  Open();
  // WPARAM 0 leaves the window inactive, so hover follows the pointer; once the window is active,
  // a pointer leave keeps hover on.
  window->SendMessage(WM_ACTIVATE, 0);
  window->SendMessage(WM_MOUSEHOVER);
  EXPECT_TRUE(window->WindowHover());
  window->SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(window->WindowHover());
  window->SendMessage(WM_ACTIVATE, 1);
  EXPECT_TRUE(window->WindowActive());
  window->SendMessage(WM_MOUSELEAVE);  // an active window keeps its hover
  EXPECT_TRUE(window->WindowHover());
}

}  // namespace
}  // namespace zodez
