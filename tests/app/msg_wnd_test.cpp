/*
 * Tests the modal message box opened by ShowMessageBox. Each case registers an action with
 * WhenOpen, which runs once the box shows inside its modal loop. ShowMessageBox returns only after
 * the box closes, and the test then checks its result together with the title, text, buttons or
 * DPI the action recorded. Small helpers build the actions that click a named control or send one
 * key press. The fixture loads the real skin and sets every window's DPI back to 96 after each
 * test, because several cases change it globally.
 */
#include "app/msg_wnd.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include "app/app_test_support.h"
#include "dui/ui_driver.h"

namespace zodez {
namespace {

using Action = std::function<void(CMsgWnd&)>;

// The lambda keeps the pointer, which is fine for the string literals passed here; a failed click
// reports which control was missing.
Action ClickOn(const char* name) {
  return [name](CMsgWnd& box) { EXPECT_TRUE(CUiDriver(box.GetPaintManager()).Click(name)) << name; };
}

// Sends only a key press, with no release; the box must act on the press alone.
Action Press(Qt::Key key) {
  return [key](CMsgWnd& box) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(box.GetHWND(), &press);
  };
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseRealSkin(); }
  void TearDown() override { CPaintManagerUI::SetAllDPI(96); }
};

// OK, Enter and keypad Enter give 1; Cancel, the close button and Escape give 0. A -1 marks a
// click that must not close the box, and that case expects 0 once Escape has closed it.
TEST_F(MessageBoxTest, ResultFollowsHowTheBoxWasClosed) {
  struct Case {
    const char* what;
    Action act;
    int expected;
  };
  const Case cases[] = {
      {"OK button", ClickOn("confirm_btn"), 1},   {"Cancel button", ClickOn("cancel_btn"), 0},
      {"close button", ClickOn("closebtn"), 0},   {"Enter", Press(Qt::Key_Return), 1},
      {"keypad Enter", Press(Qt::Key_Enter), 1},  {"Escape", Press(Qt::Key_Escape), 0},
      {"a click on the text", ClickOn("MessageText"), -1},
  };
  for (const Case& c : cases) {
    bool acted = false;
    // timedOut becomes true when WhenOpen's guard had to close the box itself because the action
    // did not.
    const auto timedOut = test::WhenOpen<CMsgWnd>([&](CMsgWnd& box) {
      acted = true;
      c.act(box);
      // A click that closes nothing leaves the box open; Escape ends it.
      if (c.expected < 0) Press(Qt::Key_Escape)(box);
    });
    const int result = ShowMessageBox(nullptr, "Title", "message_text_4", 96, true, MessageButtons::OkCancel);
    EXPECT_TRUE(acted) << c.what;
    EXPECT_FALSE(*timedOut) << c.what << " did not close the box";
    EXPECT_EQ(result, c.expected < 0 ? 0 : c.expected) << c.what;
    // The box must be destroyed by the time ShowMessageBox returns, not merely hidden.
    EXPECT_EQ(test::FindOpenWindow<CMsgWnd>(), nullptr) << c.what << ": the box outlives its loop";
  }
}

TEST_F(MessageBoxTest, TitleTextAndButtonsComeFromTheArguments) {
  struct Case {
    const char* title;
    const char* text;
    bool textIsKey;
    MessageButtons buttons;
    QString shownTitle;
    QString shownText;
    bool cancelVisible;
  };
  const QString layoutTitle = CResourceManager::GetInstance().GetText("msg_title");
  const QString deleteText = CResourceManager::GetInstance().GetText("message_text_4");
  // If lookup gave back the key unchanged, the translated and untranslated rows would look the
  // same and could not tell the flag apart.
  ASSERT_NE(deleteText, "message_text_4") << "the English file lacks the text";
  // An empty title keeps the layout's own title; the text is translated only when textIsKey is
  // set; Ok alone hides Cancel; and OK is visible in every row.
  const Case cases[] = {
      {"", "message_text_4", true, MessageButtons::OkCancel, layoutTitle, deleteText, true},
      {"Delete", "message_text_4", true, MessageButtons::Ok, "Delete", deleteText, false},
      {"Plain", "message_text_4", false, MessageButtons::Ok, "Plain", "message_text_4", false},
      // A title is shown as given even when it happens to be a language key.
      {"msg_cancel", "message_text_4", true, MessageButtons::Ok, "msg_cancel", deleteText, false},
  };
  for (const Case& c : cases) {
    QString title, text;
    // These start at the opposite of the expected values, so an action that never ran cannot pass.
    bool cancelVisible = true, confirmVisible = false;
    test::WhenOpen<CMsgWnd>([&](CMsgWnd& box) {
      CPaintManagerUI& pm = box.GetPaintManager();
      title = pm.FindControl("MessageTitle")->GetText();
      text = pm.FindControl("MessageText")->GetText();
      cancelVisible = pm.FindControl("cancel_btn")->IsVisible();
      confirmVisible = pm.FindControl("confirm_btn")->IsVisible();
      box.Close(0);
    });
    ShowMessageBox(nullptr, c.title, c.text, 96, c.textIsKey, c.buttons);
    EXPECT_EQ(title, c.shownTitle) << c.title;
    EXPECT_EQ(text, c.shownText) << c.title;
    EXPECT_EQ(cancelVisible, c.cancelVisible) << c.title;
    EXPECT_TRUE(confirmVisible) << c.title;
  }
}

TEST_F(MessageBoxTest, BoxIsDrawnAtTheAskedDpiWhateverTheWindowsHadBefore) {
  struct Case {
    int before;  // DPI every window has when the box is made
    int asked;
  };
  // The cases cover a box asked smaller than the windows before it, larger, and the same.
  for (const Case& c : {Case{144, 96}, Case{96, 144}, Case{120, 120}}) {
    CPaintManagerUI::SetAllDPI(c.before);
    int dpi = 0;
    test::WhenOpen<CMsgWnd>([&](CMsgWnd& box) {
      dpi = box.GetPaintManager().GetDPI();
      box.Close(0);
    });
    ShowMessageBox(nullptr, "", "", c.asked, false, MessageButtons::Ok);
    EXPECT_EQ(dpi, c.asked) << c.before << " then " << c.asked;
    // A paint manager made after the box starts at the DPI the box applied, so that DPI is global
    // and not local to the box.
    CPaintManagerUI later;  // a window made afterwards starts at the applied DPI
    EXPECT_EQ(later.GetDPI(), c.asked) << c.before << " then " << c.asked;
  }
}

TEST_F(MessageBoxTest, UnsupportedDpiIsTracedAndReplacedBy96) {
  struct Case {
    int asked;
    int applied;
    bool traced;
  };
  // 144 and 192 are accepted as asked, while 100 and 0 become 96 and write the error trace.
  for (const Case& c : {Case{144, 144, false}, Case{100, 96, true}, Case{0, 96, true}, Case{192, 192, false}}) {
    test::LogLines log;
    int dpi = 0;
    test::WhenOpen<CMsgWnd>([&](CMsgWnd& box) {
      dpi = box.GetPaintManager().GetDPI();
      box.Close(0);
    });
    ShowMessageBox(nullptr, "", "", c.asked, false, MessageButtons::Ok);
    EXPECT_EQ(dpi, c.applied) << c.asked;
    EXPECT_EQ(log.Contains("MSG_WND DPI SET ERROR"), c.traced) << c.asked;
    // Each case resets the global DPI, because the box leaves its applied value behind.
    CPaintManagerUI::SetAllDPI(96);
  }
}

}  // namespace
}  // namespace zodez
