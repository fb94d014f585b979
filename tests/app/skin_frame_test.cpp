/*
 * Tests the skin picker window. It opens a CSkinFrame over a temporary user folder, clicks its
 * controls through CUiDriver, and checks two things: what reaches SkinChangedObserver receivers
 * and what lands in main.ini. The fixture registers a RecordingReceiver for the whole test and
 * closes the frame afterwards, waiting until no CSkinFrame window is left open. Free tests cover
 * three more things: where Open places the picker under an anchor button at the owner's scale, how
 * a broadcast change is applied to a root control, and how WriteSkinIni refuses values with line
 * breaks.
 */
#include "app/skin_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>
#include <sstream>

#include "app/app_test_support.h"
#include "dui/container.h"
#include "dui/test_window.h"
#include "dui/ui_driver.h"

namespace zodez {
namespace {

// Registers itself with the observer for exactly its own lifetime, so each broadcast made while it
// lives is appended to received in delivery order.
class RecordingReceiver : public ReceiverImpl<SkinChangedParam> {
 public:
  RecordingReceiver() { SkinChangedObserver().AddReceiver(this); }
  ~RecordingReceiver() override { SkinChangedObserver().RemoveReceiver(this); }
  void Receive(const SkinChangedParam& param) override { received.push_back(param); }
  std::vector<SkinChangedParam> received;
};

// Reads in binary mode so the ini text is compared byte for byte, line endings included.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SkinFrameTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory, so a main.ini written by one test is never read by
  // the next.
  void SetUp() override {
    test::UseRealSkin();
    ASSERT_TRUE(dir.isValid());
    frame = new CSkinFrame(nullptr, nullptr, Folder());
    ASSERT_NE(frame->Create(nullptr, "skinframe", 0, 0), nullptr);
    frame->ShowWindow(true, false);
  }
  // Only closes when a picker is still open, because some tests close it themselves; the frame is
  // never deleted here, as it deletes itself.
  void TearDown() override {
    if (test::FindOpenWindow<CSkinFrame>()) {
      frame->Close();
      test::WaitFor([] { return test::FindOpenWindow<CSkinFrame>() == nullptr; });
    }
  }
  std::filesystem::path Folder() const { return std::filesystem::path(dir.path().toStdString()) / "user"; }
  CUiDriver Driver() { return CUiDriver(frame->GetPaintManager()); }

  QTemporaryDir dir;
  CSkinFrame* frame = nullptr;  // deletes itself
  // Constructed with the fixture, before SetUp creates the frame, so it sees every broadcast the
  // frame makes.
  RecordingReceiver receiver;
};

TEST_F(SkinFrameTest, PictureButtonBroadcastsItsPictureAndWritesIni) {
  const CControlUI* button = frame->GetPaintManager().FindControl("skin_image_btn");
  ASSERT_NE(button, nullptr);
  // A picture button broadcasts its user data as the picture (isColor false) and persists it with
  // FLAGS=1.
  ASSERT_TRUE(Driver().Click("skin_image_btn"));
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_FALSE(receiver.received[0].isColor);
  EXPECT_EQ(receiver.received[0].picture, button->GetUserData());
  EXPECT_EQ(ReadFile(Folder() / "main.ini"),
            "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + button->GetUserData().toStdString() + "\n");

  // Reset broadcasts the default background and writes it with FLAGS=0.
  ASSERT_TRUE(Driver().Click("skin_reset"));
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[1].picture, "common/background.png");
  EXPECT_EQ(ReadFile(Folder() / "main.ini"), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
}

TEST_F(SkinFrameTest, ColourPageAndColourButton) {
  auto* tabs = dynamic_cast<CTabLayoutUI*>(frame->GetPaintManager().FindControl("skin_tab"));
  ASSERT_NE(tabs, nullptr);
  // The colour button switches the tab layout to page 1, and the image button switches it back to
  // page 0.
  ASSERT_TRUE(Driver().Click("skin_color"));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  const CControlUI* button = frame->GetPaintManager().FindControl("skin_color_btn");
  ASSERT_TRUE(Driver().Click("skin_color_btn"));
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_TRUE(receiver.received[0].isColor);
  EXPECT_EQ(receiver.received[0].color, button->GetBkColor());
  // A colour choice is broadcast only; no ini file is created for it.
  EXPECT_FALSE(std::filesystem::exists(Folder() / "main.ini")) << "colours are not written";
  ASSERT_TRUE(Driver().Click("skin_image"));
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(SkinFrameTest, CustomPictureOnlyWhenTheUserConfirms) {
  struct Case {
    std::optional<QString> chosen;
    std::size_t broadcasts;
  };
  // The first case stands for a cancelled chooser (nullopt), which must broadcast nothing; the
  // second stands for a chosen path, which must broadcast once, carrying that path.
  for (const Case& c : {Case{std::nullopt, 0}, Case{QString("/home/u/Pictures/sky.png"), 1}}) {
    receiver.received.clear();
    frame->SetPictureChooser([&c](QWidget*) { return c.chosen; });
    ASSERT_TRUE(Driver().Click("skin_Custom"));
    ASSERT_EQ(receiver.received.size(), c.broadcasts);
    if (c.chosen) {
      EXPECT_EQ(receiver.received[0].picture, *c.chosen);
    }
  }
}

TEST_F(SkinFrameTest, FocusLossClosesThePickerExceptWhileTheFileDialogIsOpen) {
  QWidget* host = frame->GetHWND();
  ASSERT_NE(host, nullptr);
  bool keptWhileChoosing = false;
  // The chooser stands in for the file dialog. The deactivation is sent from inside it, and the
  // events are processed there, so a close scheduled on focus loss would already have run by the
  // time the check is made.
  frame->SetPictureChooser([&](QWidget*) {
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(host, &deactivate);
    QCoreApplication::processEvents();  // a close would be delivered here
    keptWhileChoosing = test::FindOpenWindow<CSkinFrame>() == frame && frame->IsWindow();
    return std::nullopt;
  });
  ASSERT_TRUE(Driver().Click("skin_Custom"));
  EXPECT_TRUE(keptWhileChoosing);
  ASSERT_TRUE(frame->IsWindow());

  // Once the chooser has returned, the same deactivation must close the picker.
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(host, &deactivate);
  EXPECT_TRUE(test::WaitFor([] { return test::FindOpenWindow<CSkinFrame>() == nullptr; }));
}

// Every picture the picker can broadcast, the reset picture included, must load from the real
// skin.
TEST_F(SkinFrameTest, EveryPictureOfferedExistsInTheSkin) {
  CPaintManagerUI& pm = frame->GetPaintManager();
  EXPECT_FALSE(pm.GetImage(kDefaultBackground).isNull()) << "the reset picture";
  int buttons = 0;
  pm.GetRoot()->Walk([&](CControlUI* control) {
    if (control->GetName() != "skin_image_btn") return false;
    ++buttons;
    EXPECT_FALSE(control->GetUserData().isEmpty()) << "picture button " << buttons << " names no picture";
    EXPECT_FALSE(pm.GetImage(control->GetUserData()).isNull()) << control->GetUserData().toStdString();
    return false;
  });
  // Guards against the walk matching no buttons at all, which would make the checks above pass
  // vacuously.
  EXPECT_GT(buttons, 0);
}

// The picker drops down from a button of an owner window: its top-right
// corner sits under the button's bottom-right one, at the owner's scale.
TEST(SkinFramePlacement, TopRightCornerUnderTheAnchorAtTheOwnersScale) {
  test::UseRealSkin();
  struct Case {
    double scale;
    RECT anchor;  // layout units of the owner
  };
  const Case cases[] = {
      {1.0, {500, 10, 540, 40}},
      {1.5, {500, 10, 540, 40}},
      {1.25, {403, 7, 437, 33}},  // corners that do not scale to whole pixels
      {2.0, {100, 50, 130, 80}},  // picker wider than the gap to the owner's left edge
  };
  const QPoint ownerAt(200, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " anchor " << c.anchor);
    const QString layout = QString(R"(<Window size="600,400"><VerticalLayout>)"
                                   R"(<Button name="skinbtn" float="true" pos="%1,%2,%3,%4"/>)"
                                   R"(</VerticalLayout></Window>)")
                               .arg(c.anchor.left)
                               .arg(c.anchor.top)
                               .arg(c.anchor.right)
                               .arg(c.anchor.bottom);
    test::TestWindow owner(layout);
    owner.GetPaintManager().SetScale(c.scale);
    ASSERT_NE(owner.Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0), nullptr);
    owner.GetHWND()->move(ownerAt);
    owner.ShowWindow(true, false);
    CControlUI* anchor = owner.GetPaintManager().FindControl("skinbtn");
    ASSERT_NE(anchor, nullptr);
    ASSERT_EQ(anchor->GetPos(), c.anchor);

    CSkinFrame* picker = CSkinFrame::Open(owner.GetHWND(), anchor);
    ASSERT_NE(picker, nullptr);
    // The width is 300 layout units rounded half up: 375 at scale 1.25, 450 at 1.5 and 600 at 2.0.
    const int width = static_cast<int>(300 * c.scale + 0.5);  // skin.xml's width
    EXPECT_EQ(picker->GetPaintManager().GetScale(), c.scale);
    EXPECT_EQ(picker->GetHWND()->width(), width);
    // Take the 1.25 case: the anchor's right edge is 437*1.25=546.25, which rounds to 546, and its
    // bottom is 33*1.25=41.25, which rounds to 41. So the picker sits at (200+546-375, 150+41) =
    // (371, 191). At scale 2.0, x = 200+260-600 = -140: the picker is not pushed back inside the
    // owner.
    const QPoint expected = ownerAt + QPoint(static_cast<int>(c.anchor.right * c.scale + 0.5) - width,
                                             static_cast<int>(c.anchor.bottom * c.scale + 0.5));
    EXPECT_EQ(picker->GetHWND()->pos(), expected);

    picker->Close();
    EXPECT_TRUE(test::WaitFor([] { return test::FindOpenWindow<CSkinFrame>() == nullptr; }));
  }
}

TEST(SkinBroadcast, ReachesEveryReceiverAndAppliesToTheRoot) {
  test::App();
  RecordingReceiver first;
  {
    RecordingReceiver gone;  // unregisters when it dies
  }
  RecordingReceiver second;
  // A colour change with an empty picture.
  SkinChangedObserver().Broadcast({true, 0xFF102030, CDuiString()});
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(second.received.size(), 1u);

  CVerticalLayoutUI root;
  root.SetBkImage("images/panel.png");
  // A colour change sets the background colour and clears the background image.
  ApplySkinChange(root, first.received[0]);
  EXPECT_EQ(root.GetBkColor(), 0xFF102030u);
  EXPECT_TRUE(root.GetBkImage().isEmpty());
  // A picture change resets the colour to 0 and sets the image.
  ApplySkinChange(root, {false, 0, "images/tile.png"});
  EXPECT_EQ(root.GetBkColor(), 0u);
  EXPECT_EQ(root.GetBkImage(), "images/tile.png");
}

TEST(SkinIni, LineBreaksAreRefusedAndTheOldFileKept) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  ASSERT_TRUE(WriteSkinIni(folder, true, "a.png"));
  // Both line break characters, \n and \r, are refused, and WriteSkinIni returns false for each.
  EXPECT_FALSE(WriteSkinIni(folder, true, "b.png\n[OTHER]\nX=1"));
  EXPECT_FALSE(WriteSkinIni(folder, true, "b.png\rX"));
  // The refused writes leave the file exactly as the last accepted write left it.
  EXPECT_EQ(ReadFile(folder / "main.ini"), "[SKINIMAGE]\nFLAGS=1\nIMAGE=a.png\n");
}

}  // namespace
}  // namespace zodez
