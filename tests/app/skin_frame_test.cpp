#include "app/skin_frame.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "app/app_test_support.h"
#include "dui/container.h"
#include "dui/ui_driver.h"

namespace zodez {
namespace {

class RecordingReceiver : public ReceiverImpl<SkinChangedParam> {
 public:
  RecordingReceiver() { SkinChangedObserver().AddReceiver(this); }
  ~RecordingReceiver() override { SkinChangedObserver().RemoveReceiver(this); }
  void Receive(const SkinChangedParam& param) override { received.push_back(param); }
  std::vector<SkinChangedParam> received;
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SkinFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRealSkin();
    ASSERT_TRUE(dir.isValid());
    frame = new CSkinFrame(nullptr, nullptr, Folder());
    ASSERT_NE(frame->Create(nullptr, "skinframe", 0, 0), nullptr);
    frame->ShowWindow(true, false);
  }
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
  RecordingReceiver receiver;
};

TEST_F(SkinFrameTest, PictureButtonBroadcastsItsPictureAndWritesIni) {
  const CControlUI* button = frame->GetPaintManager().FindControl("skin_image_btn");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Driver().Click("skin_image_btn"));
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_FALSE(receiver.received[0].isColor);
  EXPECT_EQ(receiver.received[0].picture, button->GetUserData());
  EXPECT_EQ(ReadFile(Folder() / "main.ini"),
            "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + button->GetUserData().toStdString() + "\n");

  ASSERT_TRUE(Driver().Click("skin_reset"));
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[1].picture, "common/background.png");
  EXPECT_EQ(ReadFile(Folder() / "main.ini"), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
}

TEST_F(SkinFrameTest, ColourPageAndColourButton) {
  auto* tabs = dynamic_cast<CTabLayoutUI*>(frame->GetPaintManager().FindControl("skin_tab"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(Driver().Click("skin_color"));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  const CControlUI* button = frame->GetPaintManager().FindControl("skin_color_btn");
  ASSERT_TRUE(Driver().Click("skin_color_btn"));
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_TRUE(receiver.received[0].isColor);
  EXPECT_EQ(receiver.received[0].color, button->GetBkColor());
  EXPECT_FALSE(std::filesystem::exists(Folder() / "main.ini")) << "colours are not written";
  ASSERT_TRUE(Driver().Click("skin_image"));
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(SkinFrameTest, CustomPictureOnlyWhenTheUserConfirms) {
  struct Case {
    std::optional<QString> chosen;
    std::size_t broadcasts;
  };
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

TEST(SkinBroadcast, ReachesEveryReceiverAndAppliesToTheRoot) {
  test::App();
  RecordingReceiver first;
  {
    RecordingReceiver gone;  // unregisters when it dies
  }
  RecordingReceiver second;
  SkinChangedObserver().Broadcast({true, 0xFF102030, CDuiString()});
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(second.received.size(), 1u);

  CVerticalLayoutUI root;
  root.SetBkImage("images/panel.png");
  ApplySkinChange(root, first.received[0]);
  EXPECT_EQ(root.GetBkColor(), 0xFF102030u);
  EXPECT_TRUE(root.GetBkImage().isEmpty());
  ApplySkinChange(root, {false, 0, "images/tile.png"});
  EXPECT_EQ(root.GetBkColor(), 0u);
  EXPECT_EQ(root.GetBkImage(), "images/tile.png");
}

TEST(SkinIni, LineBreaksAreRefusedAndTheOldFileKept) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  ASSERT_TRUE(WriteSkinIni(folder, true, "a.png"));
  EXPECT_FALSE(WriteSkinIni(folder, true, "b.png\n[OTHER]\nX=1"));
  EXPECT_FALSE(WriteSkinIni(folder, true, "b.png\rX"));
  EXPECT_EQ(ReadFile(folder / "main.ini"), "[SKINIMAGE]\nFLAGS=1\nIMAGE=a.png\n");
}

}  // namespace
}  // namespace zodez
