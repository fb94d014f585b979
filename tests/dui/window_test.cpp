// Real windows (offscreen): input through the host widget, the edit
// overlay, the combo's pop-up, modal loops and closing.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <QAccessible>

#include "dui/combo.h"
#include "dui/container.h"
#include "dui/progress.h"
#include "dui/edit.h"
#include "dui/list.h"
#include "dui/menu.h"
#include "dui/resource_manager.h"
#include "dui/tray_icon.h"
#include "dui/ui_driver.h"
#include "test_window.h"

namespace zodez {
namespace {

using test::TestWindow;

class GalleryWindowTest : public ::testing::Test {
 protected:
  // Every test opens the shipped gallery.xml in a fresh framed window, with the source skin, its
  // index and the English texts loaded.
  void SetUp() override {
    test::App();
    CPaintManagerUI::SetResourcePath(QString(ZODEZ_SOURCE_DIR) + "/skin");
    CResourceManager::GetInstance().LoadResource();
    CResourceManager::GetInstance().SetLanguage("en");
    window = std::make_unique<TestWindow>("gallery.xml");
    ASSERT_NE(window->Create(nullptr, "gallery", UI_WNDSTYLE_FRAME, 0), nullptr);
    window->ShowWindow(true);
  }
  void TearDown() override {
    // The window is destroyed first and queued events are run afterwards, so its teardown finishes
    // before the shared resources are cleared.
    window.reset();
    QCoreApplication::processEvents();
    CResourceManager::GetInstance().Clear();
    CPaintManagerUI::SetResourcePath(QString());
  }
  // Looks names up in this window's own paint manager and returns null when a name is absent.
  CControlUI* Find(const QString& name) { return window->GetPaintManager().FindControl(name); }
  // A real mouse click on the host widget at the control's centre.
  void MouseClick(CControlUI* control) {
    // The control's centre is in window coordinates, so it can be passed straight to the host
    // widget.
    const POINT c = test::Center(control);
    QTest::mouseClick(window->GetHWND(), Qt::LeftButton, {}, QPoint(c.x, c.y));
  }
  std::unique_ptr<TestWindow> window;
};

TEST_F(GalleryWindowTest, OpensWithItsLayoutAndSendsWindowInitOnce) {
  // InitWindow runs once during Create. The 900x640 size comes from the layout, and the window is
  // frameless.
  EXPECT_EQ(window->inits, 1);
  EXPECT_EQ(window->GetHWND()->size(), QSize(900, 640));
  EXPECT_EQ(window->GetHWND()->windowTitle(), "gallery");
  EXPECT_TRUE(window->GetHWND()->windowFlags() & Qt::FramelessWindowHint);
  // Hiding and showing the window again must not send a second windowinit.
  window->ShowWindow(false);
  window->ShowWindow(true);
  EXPECT_EQ(window->log.Count("windowinit"), 1);
}

TEST_F(GalleryWindowTest, MouseClicksOnTheHostReachControls) {
  MouseClick(Find("gallery_button"));
  // The disabled button drops the click, so clicks ends up holding only two names.
  MouseClick(Find("gallery_disabled_button"));
  MouseClick(Find("gallery_option_c"));
  EXPECT_EQ(window->clicks, QStringList({"gallery_button", "gallery_option_c"}));
  EXPECT_TRUE(static_cast<COptionUI*>(Find("gallery_option_c"))->IsSelected());
  // Selecting option c clears option a, which shows the two share a selection group.
  EXPECT_FALSE(static_cast<COptionUI*>(Find("gallery_option_a"))->IsSelected());

  // Choosing the first tab reveals gallery_text, which the driver test below finds hidden at
  // first.
  MouseClick(Find("gallery_tab_1"));
  EXPECT_TRUE(Find("gallery_text")->IsShownInTree());
}

TEST_F(GalleryWindowTest, EditTypesIntoTheOverlayAndCommitsOnFocusLoss) {
  auto* edit = static_cast<CEditUI*>(Find("gallery_number_edit"));
  // Clicking the edit opens a QLineEdit overlay on the host widget, filled with the current value
  // 1600.
  MouseClick(edit);
  QLineEdit* native = edit->GetNativeEdit();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->text(), "1600");
  EXPECT_EQ(native->parentWidget(), window->GetHWND());
  native->selectAll();
  QTest::keyClicks(native, "2x0");
  EXPECT_EQ(edit->GetText(), "20") << "the overlay takes digits only";
  // Return is reported once but does not commit the value; the click elsewhere does, removing the
  // overlay. The typed 20 is then raised to the minimum of 100.
  QTest::keyClick(native, Qt::Key_Return);
  MouseClick(Find("gallery_button"));
  EXPECT_EQ(edit->GetNativeEdit(), nullptr);
  EXPECT_EQ(edit->GetText(), "100") << "below the minimum when committed";
  QStringList seen;
  // Keeps only this edit's notifications, in the order they arrived.
  for (const auto& e : window->log.entries) {
    if (e.sender == "gallery_number_edit") seen.append(e.type);
  }
  // "2", then "20" (the x is refused); one "return" for one Return key.
  EXPECT_EQ(seen, QStringList({"setfocus", "textchanged", "textchanged", "return", "killfocus"}));
}

TEST_F(GalleryWindowTest, ComboOpensAPopupAndReportsTheChosenItem) {
  auto* combo = static_cast<CComboUI*>(Find("gallery_combo"));
  // Opening the combo moves its items into the pop-up's own paint manager.
  MouseClick(combo);
  ASSERT_TRUE(combo->IsDropped());
  CPaintManagerUI* drop = combo->GetDropManager();
  ASSERT_NE(drop, nullptr);
  CControlUI* third = combo->GetItemAt(2);
  EXPECT_EQ(third->GetManager(), drop);
  // Choosing the third item closes the pop-up, selects index 2, sets the text and hands the items
  // back to the window's manager.
  test::Click(third);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->GetText(), "1000 Hz");
  EXPECT_EQ(third->GetManager(), &window->GetPaintManager());
  int selects = 0;
  // Exactly one itemselect may come from the combo, carrying wParam 2 and lParam 1.
  for (const auto& e : window->log.entries) {
    if (e.type == "itemselect" && e.sender == "gallery_combo") {
      ++selects;
      EXPECT_EQ(e.wParam, 2u);
      EXPECT_EQ(e.lParam, 1);
    }
  }
  EXPECT_EQ(selects, 1);
  // The old pop-up must be gone before the combo is opened again.
  QCoreApplication::processEvents();  // the pop-up is deleted later

  // Opening and dismissing leaves the selection alone.
  MouseClick(combo);
  ASSERT_TRUE(combo->IsDropped());
  // Dismissing the list without choosing leaves index 2 selected.
  combo->CloseDropDown();
  EXPECT_EQ(combo->GetCurSel(), 2);
}

TEST_F(GalleryWindowTest, CloseButtonDestroysTheWindowOnce) {
  MouseClick(Find("closebtn"));
  // The close is posted, so the window still exists right after the click. WaitFor keeps running
  // events until OnFinalMessage has run.
  EXPECT_TRUE(window->IsWindow()) << "closing is posted";
  ASSERT_TRUE(test::WaitFor([&] { return window->finals == 1; }));
  EXPECT_TRUE(window->destroyed);
  EXPECT_FALSE(window->IsWindow());
  // After destruction, posting fails and sending answers 0.
  EXPECT_FALSE(window->PostMessage(WM_USER + 1));
  EXPECT_EQ(window->SendMessage(WM_USER + 1, 5), 0) << "a destroyed window answers nothing";
  // A second Close must not run OnFinalMessage again, so finals stays at 1.
  window->Close();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->finals, 1);
}

TEST_F(GalleryWindowTest, ClosingFromTheDesktopGoesThroughWmClose) {
  // Closing the host widget directly, as the desktop would, must reach the same single final
  // message.
  window->GetHWND()->close();
  ASSERT_TRUE(test::WaitFor([&] { return window->finals == 1; }));
}

TEST(ModalWindow, ShowModalReturnsTheCloseValue) {
  test::App();
  // Each close value, including a plain 7, must come back unchanged from ShowModal.
  for (UINT result : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), 7u}) {
    TestWindow dialog("<Window size='200,100'><VerticalLayout><Button name='ok'/></VerticalLayout></Window>");
    ASSERT_NE(dialog.Create(nullptr, "dialog", UI_WNDSTYLE_DIALOG, 0), nullptr);
    dialog.CenterWindow();
    // ShowModal blocks in its own loop, so the close is queued with a zero-delay timer that fires
    // once that loop runs.
    QTimer::singleShot(0, [&dialog, result] { dialog.Close(result); });
    EXPECT_EQ(dialog.ShowModal(), result);
    EXPECT_EQ(dialog.finals, 1);
  }
}

TEST(ModalWindow, AMissingLayoutStillGivesAWindow) {
  test::App();
  test::LogLines log;
  TestWindow window("no_such_layout.xml");
  // The window is created at an explicit position and a 300x200 size, since there is no layout to
  // give one.
  ASSERT_NE(window.Create(nullptr, "empty", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200), nullptr);
  // Even without the layout there is a root control, and the failure is logged.
  EXPECT_NE(window.GetPaintManager().GetRoot(), nullptr);
  EXPECT_TRUE(log.Contains("could not be built"));
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

// Records what menus report.
class MenuOwner : public test::TestWindow {
 public:
  using TestWindow::TestWindow;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // WM_MENUCLICK carries a MenuCmd pointer in wParam. The item's name is recorded and the
    // message is marked handled; every other message goes on to TestWindow.
    if (uMsg == WM_MENUCLICK) {
      chosen.append(reinterpret_cast<MenuCmd*>(wParam)->szName);
      handled = true;
      return 0;
    }
    return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, handled);
  }
  QStringList chosen;
};

// Three items, the last one disabled.
const char* kMenu = "<Menu width='150'><MenuElement name='exit' text='Exit'/><MenuElement name='left_click' text='Left'/>"
                    "<MenuElement name='off' text='Off' enabled='false'/></Menu>";

TEST(Menu, ReportsTheChosenItemToItsOwnerAndCloses) {
  test::App();
  MenuOwner owner("<Window size='200,100'><VerticalLayout/></Window>");
  ASSERT_NE(owner.Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0), nullptr);
  CMenuWnd* menu = CMenuWnd::CreateMenu(&owner, kMenu, {40, 40});
  ASSERT_NE(menu, nullptr);
  // The expected height for three items is 2 + 3 * 26 + 2 = 82.
  EXPECT_EQ(menu->GetHWND()->size(), QSize(150, 2 + 3 * 26 + 2));
  CPaintManagerUI& pm = menu->GetPaintManager();
  // Clicking the disabled item reports nothing to the owner; the enabled one reports its name.
  test::Click(pm.FindControl("off"));
  EXPECT_TRUE(owner.chosen.isEmpty()) << "a disabled item chooses nothing";
  test::Click(pm.FindControl("left_click"));
  EXPECT_EQ(owner.chosen, QStringList({"left_click"}));
  // The QPointer turns null once the menu's host widget is deleted, which is how the self-deletion
  // is observed.
  QPointer<QWidget> host = menu->GetHWND();
  ASSERT_TRUE(test::WaitFor([&] { return host.isNull(); })) << "the menu deletes itself";
}

TEST(Menu, DismissingChoosesNothing) {
  test::App();
  MenuOwner owner("<Window size='200,100'><VerticalLayout/></Window>");
  ASSERT_NE(owner.Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0), nullptr);
  CMenuWnd* menu = CMenuWnd::CreateMenu(&owner, kMenu, {40, 40});
  ASSERT_NE(menu, nullptr);
  QPointer<QWidget> host = menu->GetHWND();
  // Hiding the host dismisses the menu, which deletes itself without reporting a choice.
  host->hide();  // what Qt does on a click outside the pop-up
  ASSERT_TRUE(test::WaitFor([&] { return host.isNull(); }));
  EXPECT_TRUE(owner.chosen.isEmpty());
}

TEST(TrayIcon, IsHarmlessWithoutANotificationArea) {
  test::App();
  MenuOwner owner("<Window size='200,100'><VerticalLayout/></Window>");
  ASSERT_NE(owner.Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0), nullptr);
  CTrayIcon tray;
  tray.CreateTrayIcon(&owner, "images/logo.svg", "TZ610 Dozuzu Zodez");
  // The tray is visible exactly when a notification area exists, and changing the tooltip or
  // deleting the icon must not fail either way.
  EXPECT_EQ(tray.IsVisible(), CTrayIcon::IsAvailable());
  tray.SetTooltipText("other");
  tray.DeleteTrayIcon();
  EXPECT_FALSE(tray.IsVisible());
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

// Finds, depth first, the accessible child whose name is NAME.
QAccessibleInterface* FindAccessible(QAccessibleInterface* iface, const QString& name) {
  // A null interface ends that branch. The node itself is checked before its children, and the
  // first match in child order wins.
  if (!iface) return nullptr;
  if (iface->text(QAccessible::Name) == name) return iface;
  for (int i = 0; i < iface->childCount(); ++i) {
    if (QAccessibleInterface* found = FindAccessible(iface->child(i), name)) return found;
  }
  return nullptr;
}

TEST_F(GalleryWindowTest, ControlsAreSeenByAccessibilityTools) {
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window->GetHWND());
  ASSERT_NE(top, nullptr);
  // The host exposes a single root group whose parent link leads back to the host.
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_EQ(top->child(0)->parent(), top);

  QAccessibleInterface* button = FindAccessible(top, "Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::PushButton);
  EXPECT_EQ(button->text(QAccessible::Description), "Sends a click") << "the tool tip";
  // The button is the second child of its group, its rectangle matches the control's size, and
  // pressing it goes through OnClick.
  EXPECT_EQ(button->parent()->indexOfChild(button), 1);
  const RECT& pos = Find("gallery_button")->GetPos();
  EXPECT_EQ(button->rect().size(), QSize(pos.Width(), pos.Height()));
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window->clicks, QStringList({"gallery_button"}));

  QAccessibleInterface* disabled = FindAccessible(top, "Disabled");
  ASSERT_NE(disabled, nullptr);
  EXPECT_TRUE(disabled->state().disabled);
  // A disabled control offers no actions at all.
  EXPECT_TRUE(disabled->actionInterface()->actionNames().isEmpty());

  QAccessibleInterface* low = FindAccessible(top, "Low");
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->role(), QAccessible::RadioButton);
  // The first radio option in the gallery starts out checked.
  EXPECT_TRUE(low->state().checked);
  EXPECT_EQ(FindAccessible(top, "Check box")->role(), QAccessible::CheckBox);

  // The slider has no text: found by its control, it reports its value.
  QAccessibleInterface* slider = nullptr;
  // The loop makes a single pass: it checks the button's own group and then stops by clearing
  // group.
  for (QAccessibleInterface* group = button->parent(); group && !slider;) {
    for (int i = 0; i < group->childCount(); ++i) {
      if (group->child(i)->role() == QAccessible::Slider) slider = group->child(i);
    }
    group = nullptr;
  }
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(slider->valueInterface(), nullptr);
  EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 40);
  EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 100);
  // Setting the value through accessibility moves the control to 70 and sends one valuechanged.
  slider->valueInterface()->setCurrentValue(70);
  EXPECT_EQ(static_cast<CSliderUI*>(Find("gallery_slider"))->GetValue(), 70);
  EXPECT_EQ(window->log.Count("valuechanged"), 1);

  // The list's header row comes first among its children; its columns can be pressed.
  QAccessibleInterface* column = FindAccessible(top, "Action");
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(column->parent()->role(), QAccessible::Row);
  EXPECT_EQ(column->parent()->parent()->role(), QAccessible::List);
  // The header row is child 0 of the list, and pressing a column reports a click named after that
  // column.
  EXPECT_EQ(column->parent()->parent()->indexOfChild(column->parent()), 0);
  column->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window->clicks, QStringList({"gallery_button", "gallery_list_col_action"}));

  QAccessibleInterface* item = FindAccessible(top, "Middle button");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->role(), QAccessible::ListItem);
  // Pressing a list item selects it; "Middle button" is index 2.
  item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(item->state().selected);
  EXPECT_EQ(static_cast<CListUI*>(Find("gallery_list"))->GetCurSel(), 2);
}

TEST(Accessibility, RemovedControlsLeaveNoInterfaceBehind) {
  test::App();
  test::TestWindow window("<Window size='200,100'><VerticalLayout name='v'><Button name='b' text='Gone'/></VerticalLayout></Window>");
  ASSERT_NE(window.Create(nullptr, "w", UI_WNDSTYLE_FRAME, 0), nullptr);
  window.ShowWindow(true);
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.GetHWND());
  QAccessibleInterface* group = top->child(0);
  ASSERT_EQ(group->childCount(), 1);
  // The id is taken before removal so the test can check it no longer resolves afterwards.
  const QAccessible::Id id = QAccessible::uniqueId(group->child(0));
  static_cast<CContainerUI*>(window.GetPaintManager().FindControl("v"))->RemoveAt(0);
  // Removing the control drops its accessible child at once and invalidates its id.
  EXPECT_EQ(group->childCount(), 0);
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

}  // namespace
}  // namespace zodez

namespace zodez {
namespace {

TEST_F(GalleryWindowTest, DriverWorksControlsByName) {
  CUiDriver ui(window->GetPaintManager());
  // The driver refuses unknown names, disabled controls and controls on a hidden tab page.
  EXPECT_FALSE(ui.Click("no_such_control"));
  EXPECT_FALSE(ui.Click("gallery_disabled_button"));
  EXPECT_FALSE(ui.Click("gallery_text")) << "on a hidden tab page";

  // Dragging from 0.0 to 1.0 of the track moves the slider to its maximum of 100. Any number of
  // movevaluechanged may come during the drag, but only one valuechanged.
  EXPECT_TRUE(ui.Drag("gallery_slider", 0.0, 1.0));
  EXPECT_EQ(static_cast<CSliderUI*>(Find("gallery_slider"))->GetValue(), 100);
  EXPECT_GE(window->log.Count("movevaluechanged"), 1);
  EXPECT_EQ(window->log.Count("valuechanged"), 1);

  // Type appends to the current text. In a single-line edit "\n" sends return, while in the rich
  // edit it becomes a new line.
  EXPECT_TRUE(ui.Type("gallery_edit", "!\n"));
  EXPECT_EQ(Find("gallery_edit")->GetText(), "Profile 1!");
  EXPECT_EQ(window->log.Count("return"), 1);
  EXPECT_TRUE(ui.Type("gallery_rich_edit", "\nx"));
  EXPECT_EQ(Find("gallery_rich_edit")->GetText(), "Several lines\nof notes\nx");

  // Two wheel steps scroll the list away from its top.
  EXPECT_TRUE(ui.Wheel("gallery_list", true, 2));
  EXPECT_GT(static_cast<CListUI*>(Find("gallery_list"))->GetScrollPos(), 0);
  // Choosing the first tab shows gallery_text, so the click that failed above now succeeds.
  EXPECT_TRUE(ui.Click("gallery_tab_1"));
  EXPECT_TRUE(ui.Click("gallery_text"));
}

}  // namespace
}  // namespace zodez
