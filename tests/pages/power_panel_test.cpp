// The power panel on its real layout: what each status block shows.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dui/dialog_builder.h"
#include "dui/paint_manager.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "dui_test_support.h"
#include "panels/power_panel.h"

namespace zodez {
namespace {

// Lets the dialog builder create the panel's own control classes from the layout XML by passing
// each class name to CreatePanelControl.
class PanelFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const CDuiString& className) override { return CreatePanelControl(className); }
};

class PowerPanelTest : public ::testing::Test {
 protected:
  // The resource path is set before Build so that the builder can find the layout file under the
  // skin folder, and the assert fails the test when that layout does not build into a panel.
  void SetUp() override {
    test::App();
    CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
    panel = Build("XML\\CustomControlXML\\MpDevicePower.xml");
    ASSERT_NE(panel, nullptr);
  }
  // Returns null when the root control built from xml is not a CMpDevicePowerUI, and otherwise
  // owns the built panel.
  std::unique_ptr<CMpDevicePowerUI> Build(const QString& xml) {
    CDialogBuilder builder;
    return std::unique_ptr<CMpDevicePowerUI>(dynamic_cast<CMpDevicePowerUI*>(builder.Create(xml, &factory)));
  }
  // Returns the first control in the panel's tree whose name matches exactly.
  CControlUI* Find(const char* name) const {
    return panel->Walk([name](CControlUI* c) { return c->GetName() == QLatin1String(name); });
  }
  CProgressUI* Progress() const { return dynamic_cast<CProgressUI*>(Find("device_Power_progress")); }

  PanelFactory factory;
  std::unique_ptr<CMpDevicePowerUI> panel;
};

// In every row the bar is 100 minus the level, so 57 gives 43 and 0 gives 100; the two-byte block
// still reads as level 0.
TEST_F(PowerPanelTest, LevelsAndStatesShowTheirTextBarAndPicture) {
  struct Case {
    int deviceType;
    std::vector<uint8_t> block;
    const char* text;
    int bar;
    bool barVisible;
    const char* picture;
    bool wirelessMark;
  };
  // The second byte picks the state and the fourth the wireless mark: {80, 1, 0, 1} hides the bar
  // and shows the wireless charging picture, while {80, 1, 0, 0} keeps the bar and shows the plain
  // charging picture.
  const Case cases[] = {
      {kDeviceMouse, {57, 0, 0, 0}, "57%", 43, true, "file='power/powered.png'", false},
      {kDeviceMouse, {80, 1, 0, 1}, "80%", 20, false, "file='power/wuxian_powering.png'", true},
      {kDeviceMouse, {80, 1, 0, 0}, "80%", 20, true, "file='power/powering.png'", false},
      {kDeviceMouse, {100, 2, 0, 1}, "100%", 0, true, "file='power/power.png'", true},
      {kDeviceMouse, {0, 0}, "0%", 100, true, "file='power/powered.png'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    panel->SetPowerPanelOwner(c.deviceType, kRoleCommand);
    panel->ShowPowerStatus(c.block);
    EXPECT_EQ(Find("device_power_value")->GetText(), c.text);
    EXPECT_EQ(Progress()->GetValue(), c.bar);
    EXPECT_EQ(Progress()->IsVisible(), c.barVisible);
    EXPECT_EQ(Find("device_power_status")->GetBkImage(), c.picture);
    EXPECT_EQ(Find("device_wuxian_logo")->IsVisible(), c.wirelessMark);
  }
}

// State 9 matches no known state, so only the text follows the new level; the hidden bar and the
// picture stay as the previous block left them, which makes the order of these two calls matter.
TEST_F(PowerPanelTest, UnknownStateChangesNeitherBarNorPicture) {
  panel->SetPowerPanelOwner(kDeviceMouse, kRoleCommand);
  panel->ShowPowerStatus(std::vector<uint8_t>{80, 1, 0, 1});
  panel->ShowPowerStatus(std::vector<uint8_t>{30, 9, 0, 0});
  EXPECT_EQ(Find("device_power_value")->GetText(), "30%");
  EXPECT_FALSE(Progress()->IsVisible());
  EXPECT_EQ(Find("device_power_status")->GetBkImage(), "file='power/wuxian_powering.png'");
}

// A mouse pad reads its phone from the sixth byte, where 1 to 3 each name a phone and both 0 and
// 200 fall back to no device; the mark is shown first so the test can tell the pad leaves it
// alone.
TEST_F(PowerPanelTest, MousePadShowsItsPhoneAndLeavesTheWirelessMark) {
  struct Case {
    uint8_t phone;
    const char* key;
  };
  const Case cases[] = {{1, "Phone_type_iphone"}, {2, "Phone_type_samsung"}, {3, "Phone_type_other"},
                        {0, "Phone_type_no_device"}, {200, "Phone_type_no_device"}};
  panel->SetPowerPanelOwner(kDeviceMousePad, kRoleCommand);
  Find("device_wuxian_logo")->SetVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    panel->ShowPowerStatus(std::vector<uint8_t>{50, 0, 0, 0, 0, c.phone});
    CControlUI* phone = Find("device_phone_type");
    EXPECT_EQ(phone->GetToolTip(), CResourceManager::GetInstance().GetText(c.key));
    EXPECT_EQ(phone->GetBkImage(), QString("file='power/%1.png'").arg(c.key));
    EXPECT_TRUE(Find("device_wuxian_logo")->IsVisible());
  }
  // A three-byte block reads the phone byte as 0.
  panel->ShowPowerStatus(std::vector<uint8_t>{50, 0, 0});
  EXPECT_EQ(Find("device_phone_type")->GetBkImage(), "file='power/Phone_type_no_device.png'");
}

// Without a phone control the panel changes nothing, so the value label keeps its "-"; the full
// layout's power row starts hidden and follows each ShowPowerLayout call.
TEST_F(PowerPanelTest, PanelWithoutPhoneControlShowsNothingAndLayoutFollowsPolling) {
  auto bare = Build(R"(<MpDevicePower><HorizontalLayout name="device_power_Layout">
      <Label name="device_power_value" text="-"/><Control name="device_wuxian_logo"/>
      <Progress name="device_Power_progress" value="7"/><Control name="device_power_status"/>
    </HorizontalLayout></MpDevicePower>)");
  ASSERT_NE(bare, nullptr);
  bare->ShowPowerStatus(std::vector<uint8_t>{57, 0, 0, 0});
  const auto* value = bare->Walk([](CControlUI* c) { return c->GetName() == QLatin1String("device_power_value"); });
  EXPECT_EQ(value->GetText(), "-");

  CControlUI* layout = Find("device_power_Layout");
  EXPECT_FALSE(layout->IsVisible());
  panel->ShowPowerLayout(true);
  EXPECT_TRUE(layout->IsVisible());
  panel->ShowPowerLayout(false);
  EXPECT_FALSE(layout->IsVisible());
}

}  // namespace
}  // namespace zodez
