// The recoil panel in a host window over a scratch mouse folder: values
// typed reach the bullet they were typed for, exactly as the recoil file
// stores them, and failures keep the user's patterns.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/ui_driver.h"
#include "dui_test_support.h"
#include "panel_host.h"
#include "platform/atomic_file.h"
#include "profile/json_file.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so comparisons see the exact formatting; a missing file gives
// an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShootPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin();
    // Only gun 1 has a factory file; the profile folder starts with no gun files, so a gun file
    // exists only once the panel has stored to it.
    root_ = fs::path(WriteFiles({{"DefaultData/ShootData_1.Shoot", kFactoryGun1}}).toStdString());
    host_ = std::make_unique<PanelHost>();
    ASSERT_NE(host_->Create(nullptr, "host", UI_WNDSTYLE_FRAME, 0), nullptr);
    host_->ShowWindow(true);
    panel_ = host_->Shoot();
    ASSERT_NE(panel_, nullptr);
    panel_->SetOwner(&owner_);
    panel_->SetProfileFolder(root_ / "zodez");
    panel_->SetDefaultFolder(root_ / "DefaultData");
    ASSERT_TRUE(panel_->FindShootControls());
    panel_->SelectGun(0);
    panel_->SelectBullet(0);
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
  }
  void TearDown() override {
    // The hook is cleared here too, so a failing test cannot leave writes failing for the tests
    // after it.
    SetWriteFaultHookForTesting({});
    host_.reset();
    // Pending events run after the window is gone and before its folder is removed.
    QCoreApplication::processEvents();
    fs::remove_all(root_);
  }
  // For example, gun 2 maps to root/zodez/ShootData_2.Shoot.
  fs::path GunFile(int gun) const { return root_ / "zodez" / ("ShootData_" + std::to_string(gun) + ".Shoot"); }
  // Replaces an edit's text as a user does: click, clear, type.
  void TypeInto(const QString& edit, const QString& text) {
    ASSERT_TRUE(ui_->Click(edit));
    // Emptying the edit before typing makes the typed text replace the old value rather than add
    // to it.
    ui_->Find(edit)->SetText("");
    ASSERT_TRUE(ui_->Type(edit, text));
  }
  QString Shown(const char* name) { return ui_->Find(name)->GetText(); }
  Json::Value Events(int gun) { return ReadJsonDocument(GunFile(gun))["Events"]; }

  // Gun 1's factory pattern of four events; the reset test expects a reset to copy this text byte
  // for byte.
  static constexpr const char* kFactoryGun1 =
      R"({"Events":[{"Action":"down","Button":1,"Delay":10,"Type":1},{"Action":"up","Button":1,"Delay":0,"Type":1},)"
      R"({"Action":"down","Button":2,"Delay":5,"Type":4},{"Action":"down","Button":9,"Delay":30,"Type":5}]})";

  fs::path root_;
  FakeOwner owner_;
  std::unique_ptr<PanelHost> host_;
  CShootControlUI* panel_ = nullptr;
  std::unique_ptr<CUiDriver> ui_;
};

// Typed values go to gun 2, bullet 0, and are committed when another bullet is selected; x 3, y 5
// and delay 90 appear as Button 3, Button 5 and Delay 90 in the expected events.
TEST_F(ShootPanelTest, BulletTypedOnGunTwoIsStoredExactly) {
  ASSERT_TRUE(ui_->Click("shoot_gun_op_2"));
  EXPECT_EQ(panel_->GetSelectedGun(), 2);
  ASSERT_TRUE(ui_->Click("bullet_x_check"));  // to the left
  EXPECT_EQ(Shown("bullet_x_check"), "Left");
  TypeInto("bullet_x_eidt", "3");
  TypeInto("bullet_y_eidt", "5");  // the vertical direction stays downwards
  TypeInto("bullet_delay_eidt", "90");
  ASSERT_TRUE(ui_->Click("bullet_op_1"));  // the typed delay is committed first
  const Json::Value expected = ParseJsonText(
      R"([{"Action":"down","Button":1,"Delay":10,"Type":1},{"Action":"up","Button":1,"Delay":0,"Type":1},)"
      R"({"Action":"down","Button":3,"Delay":5,"Type":4},{"Action":"up","Button":5,"Delay":90,"Type":5}])");
  Json::Value first(Json::arrayValue);
  // Only the first four events are compared; the rest of the file is not checked here.
  for (Json::ArrayIndex i = 0; i < 4; ++i) first.append(Events(2)[i]);
  EXPECT_EQ(first, expected) << RenderJson(Events(2));
  // Gun 0 was shown at setup, so its file staying absent proves the values went only to gun 2.
  EXPECT_FALSE(fs::exists(GunFile(0))) << "nothing lands on the gun shown before";
  // The index shows one-based numbers: bullet 1 is shown as "2".
  EXPECT_EQ(Shown("bullet_select_index"), "2");
  EXPECT_EQ(Shown("bullet_x_eidt"), "0");

  ASSERT_TRUE(ui_->Click("bullet_op_0"));
  // Returning to bullet 0 reloads it, so the typed values and both directions must have been
  // stored.
  EXPECT_EQ(Shown("bullet_x_eidt"), "3");
  EXPECT_EQ(Shown("bullet_delay_eidt"), "90");
  EXPECT_EQ(Shown("bullet_x_check"), "Left");
  EXPECT_EQ(Shown("bullet_y_check"), "Down");
}

// A value typed on gun 0, bullet 4 is committed there when gun 3 is chosen, not to the newly shown
// gun.
TEST_F(ShootPanelTest, ValueTypedBeforeChangingGunLandsInItsOwnBullet) {
  ASSERT_TRUE(ui_->Click("bullet_op_4"));
  TypeInto("bullet_y_eidt", "7");
  ASSERT_TRUE(ui_->Click("shoot_gun_op_3"));
  EXPECT_EQ(ParseRecoilBullet(ReadJsonDocument(GunFile(0)), 4).y, 7);
  EXPECT_FALSE(fs::exists(GunFile(3)));
  EXPECT_EQ(Shown("bullet_y_eidt"), "0") << "gun 3's bullet 5 shows its own value";

  TypeInto("bullet_y_eidt", "8");
  // The value typed on gun 3 lands in bullet 4, and the newly selected bullet 9 keeps 0.
  panel_->SelectBullet(9);  // the page moves the selection while the edit has the focus
  EXPECT_EQ(ParseRecoilBullet(ReadJsonDocument(GunFile(3)), 4).y, 8);
  EXPECT_EQ(ParseRecoilBullet(ReadJsonDocument(GunFile(3)), 9).y, 0);
}

// Previous at bullet 0 and next at bullet 29 leave the selection unchanged; gun 7 is expected to
// come back as the last gun, 3.
TEST_F(ShootPanelTest, PreviousAndNextStopAtTheEnds) {
  ASSERT_TRUE(ui_->Click("bullet_selected_prev"));
  EXPECT_EQ(panel_->GetSelectedBullet(), 0);
  ASSERT_TRUE(ui_->Click("bullet_op_29"));
  ASSERT_TRUE(ui_->Click("bullet_selected_next"));
  EXPECT_EQ(panel_->GetSelectedBullet(), 29);
  EXPECT_EQ(Shown("bullet_select_index"), "30");
  ASSERT_TRUE(ui_->Click("bullet_selected_prev"));
  EXPECT_EQ(Shown("bullet_select_index"), "29");
  EXPECT_TRUE(dynamic_cast<COptionUI*>(ui_->Find("bullet_op_28"))->IsSelected());
  panel_->SelectGun(7);
  EXPECT_EQ(panel_->GetSelectedGun(), 3);
  EXPECT_TRUE(dynamic_cast<COptionUI*>(ui_->Find("shoot_gun_op_3"))->IsSelected());
}

// Each case commits by moving from bullet 0 to bullet 3 and back, then checks both the stored
// value and the shown text: 300 gives 255, -4 gives 4, "abc" gives 0.
TEST_F(ShootPanelTest, OutOfRangeAndNonNumericValues) {
  struct Case {
    const char* typed;
    int64_t stored;
  } const cases[] = {{"300", 255}, {"-4", 4}, {"abc", 0}, {"12", 12}};
  for (const Case& c : cases) {
    TypeInto("bullet_x_eidt", c.typed);
    ASSERT_TRUE(ui_->Click("bullet_op_3"));
    ASSERT_TRUE(ui_->Click("bullet_op_0"));
    EXPECT_EQ(ParseRecoilBullet(ReadJsonDocument(GunFile(0)), 0).x, c.stored) << c.typed;
    EXPECT_EQ(Shown("bullet_x_eidt"), QString::number(c.stored)) << c.typed;
  }
}

// Gun 2 has no factory file, so reset reports a failure and leaves the user's file alone; gun 1
// has one, so reset replaces its file with the factory text.
TEST_F(ShootPanelTest, ResetCopiesTheFactoryPatternOrKeepsTheUsers) {
  TypeInto("bullet_x_eidt", "6");
  ASSERT_TRUE(ui_->Click("shoot_gun_op_2"));  // commits 6 to gun 0
  TypeInto("bullet_x_eidt", "4");
  ASSERT_TRUE(ui_->Click("shootdate_reset_btn"));  // gun 2 has no factory file
  const std::string before = ReadBytes(GunFile(2));
  // The typed 4 is already in the file before reset, stored as Button 4.
  EXPECT_NE(before.find("\"Button\" : 4"), std::string::npos) << before;
  EXPECT_EQ(owner_.messages, QStringList({"key:recoil_reset_failed_text"}));
  ASSERT_TRUE(ui_->Click("shootdate_reset_btn"));
  EXPECT_EQ(ReadBytes(GunFile(2)), before) << "the user's file is left as it was";

  owner_.messages.clear();
  ASSERT_TRUE(ui_->Click("shoot_gun_op_1"));
  ASSERT_TRUE(ui_->Click("shootdate_reset_btn"));
  // The file equals the factory text byte for byte, so the factory file is copied, not rewritten.
  EXPECT_EQ(ReadBytes(GunFile(1)), kFactoryGun1);
  EXPECT_EQ(Shown("bullet_x_eidt"), "2");
  EXPECT_EQ(Shown("bullet_y_check"), "Up");
  EXPECT_TRUE(owner_.messages.isEmpty());
}

TEST_F(ShootPanelTest, FailedSaveSaysSoAndShowsWhatIsStored) {
  TypeInto("bullet_delay_eidt", "40");
  ASSERT_TRUE(ui_->Click("bullet_op_1"));
  ASSERT_TRUE(ui_->Click("bullet_op_0"));
  // The hook fails only the Write step; every other step proceeds.
  SetWriteFaultHookForTesting([](WriteStep step) { return step == WriteStep::Write; });
  TypeInto("bullet_delay_eidt", "70");
  ASSERT_TRUE(ui_->Click("bullet_op_1"));
  ASSERT_TRUE(ui_->Click("bullet_op_0"));
  SetWriteFaultHookForTesting({});
  EXPECT_EQ(owner_.messages, QStringList({"key:recoil_save_failed_text"}));
  // After the failed save the edit shows the stored 40, not the typed 70.
  EXPECT_EQ(Shown("bullet_delay_eidt"), "40");
  EXPECT_EQ(ParseRecoilBullet(ReadJsonDocument(GunFile(0)), 0).delay, 40);
}

// Clicking the direction toggle stores it at once, without changing bullet; leaving and returning
// reloads Up from the file.
TEST_F(ShootPanelTest, DirectionIsStoredWhenItChanges) {
  ASSERT_TRUE(ui_->Click("bullet_y_check"));
  EXPECT_EQ(Shown("bullet_y_check"), "Up");
  EXPECT_TRUE(ParseRecoilBullet(ReadJsonDocument(GunFile(0)), 0).up);
  ASSERT_TRUE(ui_->Click("bullet_op_5"));
  ASSERT_TRUE(ui_->Click("bullet_op_0"));
  EXPECT_EQ(Shown("bullet_y_check"), "Up");
}

}  // namespace
}  // namespace zodez::test
