// The panels in every language the skin ships: each text fits its control
// and each control lies inside its panel. With ZODEZ_PANEL_PNG set to a
// folder, the host window is also written there as PNG for review.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <memory>

#include "dui/label.h"
#include "dui/list.h"
#include "dui/ui_driver.h"
#include "dui_test_support.h"
#include "panel_host.h"
#include "profile/recoil_file.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;

class PanelLookTest : public ::testing::TestWithParam<const char*> {};

// Builds a profile folder with two profiles and one stored recoil bullet, shows both panels on the
// key tab with the spread button clicked, then checks the layout in the language under test.
TEST_P(PanelLookTest, TextsFitAndControlsStayInTheirPanels) {
  const QString code = GetParam();
  UseSkin(code);
  const fs::path root = WriteFiles({{"placeholder", ""}}).toStdString();
  {
    ProfileList list(root / "zodez", root / "none", 2);
    list.Init();
    list.Add();
    // Non-English runs rename the profile with non-Latin characters, so the fit check also covers
    // those glyphs.
    list.Rename(1, code == "en" ? L"Game" : L"\u6e38\u620f");
  }
  // Gun 0, bullet 0 gets stored values, so the recoil panel starts from a file rather than from
  // empty controls.
  SaveRecoilBullet(root / "zodez", 0, 0, RecoilBullet{true, 3, false, 5, 90});

  FakeOwner owner;
  auto host = std::make_unique<PanelHost>();
  ASSERT_NE(host->Create(nullptr, "host", UI_WNDSTYLE_FRAME, 0), nullptr);
  host->ShowWindow(true);
  CDeviceProfileUI* profile = host->Profile();
  profile->SetOwner(&owner);
  profile->SetDeviceKind(2);
  profile->SetFolders(root / "zodez", root / "none");
  profile->InitProfileList();
  profile->SelectOpTab(OpTab::kKey);
  CShootControlUI* shoot = host->Shoot();
  shoot->SetOwner(&owner);
  shoot->SetProfileFolder(root / "zodez");
  shoot->SetDefaultFolder(root / "none");
  ASSERT_TRUE(shoot->FindShootControls());
  shoot->SelectGun(0);
  shoot->SelectBullet(0);
  CUiDriver ui(host->GetPaintManager());
  ASSERT_TRUE(ui.Click("profile_fun_spread_btn"));
  const QImage image = host->Grab();

  EXPECT_EQ(LookProblems(profile), QStringList()) << code.toStdString();
  EXPECT_EQ(LookProblems(shoot), QStringList()) << code.toStdString();
  // The grabbed image has the window's initial size, so this checks the recoil panel fits the
  // window as laid out.
  EXPECT_TRUE(Inside(shoot->GetPos(), {0, 0, image.width(), image.height()}));
  // Setup must not raise any message through the owner; all messages are joined into the failure
  // text.
  EXPECT_TRUE(owner.messages.isEmpty()) << owner.messages.join("|").toStdString();

  const QString out = qEnvironmentVariable("ZODEZ_PANEL_PNG");
  if (!out.isEmpty()) {
    EXPECT_TRUE(image.save(QDir(out).filePath("panels_" + code + ".png")));
    // The four gun pictures, one above the other.
    const RECT& at = ui.Find("shoot_image_display_switch")->GetPos();
    // One strip per gun, each as tall as the picture control, drawn at gun times its height.
    QImage guns(at.Width(), at.Height() * kRecoilGunCount, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&guns);
    for (int gun = 0; gun < kRecoilGunCount; ++gun) {
      shoot->SelectGun(gun);
      // Each Grab lays out and paints again, so each strip shows the gun just selected.
      painter.drawImage(0, gun * at.Height(), host->Grab().copy(at.left, at.top, at.Width(), at.Height()));
    }
    painter.end();
    EXPECT_TRUE(guns.save(QDir(out).filePath("guns_" + code + ".png")));
  }
  // The window goes first, then the scratch folder its panels were pointed at.
  host.reset();
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelLookTest, ::testing::Values("en", "zh_CN", "zh_TW"));

}  // namespace
}  // namespace zodez::test
