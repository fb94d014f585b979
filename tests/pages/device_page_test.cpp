// The device page base: the hot-spot scan of its "SelectPanel" and the
// function tabs, on pages built from layout text like the real ones.

#include <gtest/gtest.h>

#include <memory>

#include "dui/container.h"
#include "dui/dialog_builder.h"
#include "dui/label.h"
#include "dui_test_support.h"
#include "pages/device_page.h"
#include "pages/device_pages.h"
#include "widgets/device_key_button.h"
#include "widgets/register_widgets.h"

namespace zodez {
namespace {

// Lets the builder make the page tags in kPageXml, such as HalvorenZodezDevice, through
// CreatePageControl; a tag that function does not make comes back as null.
class PageFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const CDuiString& className) override { return CreatePageControl(className); }
};

// A mouse page with four hot-spots, an odd name and a button outside the panel.
constexpr const char* kPageXml = R"(
<HalvorenZodezDevice>
  <VerticalLayout>
    <SelectPanel name="first_panel">
      <DeviceKeyButton name="key_0"/>
      <DeviceKeyButton name="key_2"/>
      <DeviceKeyButton name="key_12"/>
      <DeviceKeyButton name="key_"/>
      <DeviceKeyButton name="light_1"/>
      <DeviceKeyButton name="logo"/>
    </SelectPanel>
    <SelectPanel name="second_panel">
      <DeviceKeyButton name="key_1"/>
    </SelectPanel>
  </VerticalLayout>
  <TabLayout name="device_function_switch">
    <TabLayout name="device_key_function_switch">
      <Control/><Control/><Control/>
    </TabLayout>
    <Control/><Control/>
  </TabLayout>
  <Option name="macro_Op_tab" group="tabs"/>
  <Option name="system_Op_tab" group="tabs"/>
</HalvorenZodezDevice>)";

// Each test gets a fresh page built from kPageXml. The unique_ptr owns the root, so the whole
// control tree is freed after each test.
class DevicePageTest : public ::testing::Test {
 protected:
  // RegisterCustomWidgets runs before the builder parses, because the layout uses the SelectPanel
  // and DeviceKeyButton tags.
  void SetUp() override {
    test::App();
    RegisterCustomWidgets();
    CDialogBuilder builder;
    // The root tag is a HalvorenZodezDevice. If the builder made anything else, dynamic_cast gives
    // null and the next assertion stops the test.
    page.reset(dynamic_cast<CHalvorenUSBDevice*>(builder.Create(kPageXml, &factory)));
    ASSERT_NE(page, nullptr);
  }
  // Returns the control whose name matches exactly. Tests compare this pointer with what the
  // page's own scan picked, so both must name the same instance.
  CControlUI* Find(const char* name) {
    return page->Walk([name](CControlUI* c) { return c->GetName() == QLatin1String(name); });
  }
  CTabLayoutUI* Tabs(const char* name) { return dynamic_cast<CTabLayoutUI*>(Find(name)); }
  // The path and counts are set before InitPage, which does the hot-spot scan. A second call scans
  // again with the new counts, and the key_12 half of the hot-spot test relies on that.
  void Configure(const char* layoutPath, int keys, int lights) {
    page->SetLayoutPath(layoutPath);
    page->SetKeyCount(keys);
    page->SetLightCount(lights);
    page->InitPage();
  }

  PageFactory factory;
  std::unique_ptr<CHalvorenUSBDevice> page;
};

// All four page tags make a CHalvorenUSBDevice that reports one shared class name. DeviceOption
// keeps its own class. The base class name used as a tag makes nothing.
TEST_F(DevicePageTest, EveryKindKeepsTheBaseClassNameAndOtherTagsMakeNothing) {
  for (const char* tag : {"HalvorenZodezDevice", "HalvorenZodezPadDevice", "HalvorenRE6533Device",
                          "HalvorenKeyboardDevice"}) {
    std::unique_ptr<CControlUI> control(CreatePageControl(tag));
    ASSERT_NE(dynamic_cast<CHalvorenUSBDevice*>(control.get()), nullptr) << tag;
    EXPECT_EQ(control->GetClass(), "HalvorenUSBDevice");
  }
  std::unique_ptr<CControlUI> entry(CreatePageControl("DeviceOption"));
  EXPECT_EQ(entry->GetClass(), "DeviceOption");
  EXPECT_EQ(CreatePageControl("HalvorenUSBDevice"), nullptr);
}

// Only the first panel's buttons count, each by the number after its last
// "_" and only inside its list.
TEST_F(DevicePageTest, HotSpotScanTakesTheFirstPanelsButtonsInsideTheLists) {
  // 8 keys and 2 lights give key indices 0..7. key_0 and key_2 sit at their numbers, key_1 is
  // skipped because it is outside first_panel, and light_1 is light index 1. The indices -1 and 8
  // lie outside the list.
  Configure("XML\\DeviceXml\\mousedevice1.xml", 8, 2);
  ASSERT_NE(page->GetKeyPanel(), nullptr);
  EXPECT_EQ(page->GetKeyPanel()->GetName(), "first_panel");
  EXPECT_EQ(page->GetHotSpotButton(0), Find("key_0"));
  EXPECT_EQ(page->GetHotSpotButton(1), nullptr);  // in the second panel
  EXPECT_EQ(page->GetHotSpotButton(2), Find("key_2"));
  EXPECT_EQ(page->GetLightButton(1), Find("light_1"));
  EXPECT_EQ(page->GetLightButton(0), nullptr);
  EXPECT_EQ(page->GetHotSpotButton(-1), nullptr);
  EXPECT_EQ(page->GetHotSpotButton(8), nullptr);

  // key_12 with 11 keys is ignored, with 13 it is taken.
  Configure("x.xml", 11, 0);
  // With 11 keys the valid indices are 0..10, so key_12 must not fill any of them.
  for (int i = 0; i < 11; ++i) EXPECT_NE(page->GetHotSpotButton(i), Find("key_12"));
  Configure("x.xml", 13, 0);
  EXPECT_EQ(page->GetHotSpotButton(12), Find("key_12"));
}

// An empty layout path finds no panel. Both counts read back as 0 even though Configure set 8 and
// 6, so no light entries are listed.
TEST_F(DevicePageTest, PageWithoutLayoutPathHasNoHotSpots) {
  Configure("", 8, 6);
  EXPECT_EQ(page->GetKeyPanel(), nullptr);
  EXPECT_EQ(page->GetKeyCount(), 0);
  EXPECT_EQ(page->GetLightCount(), 0);
  EXPECT_TRUE(page->LightEntries().empty());
}

TEST_F(DevicePageTest, FunctionStatesSwitchBothTabLayouts) {
  struct Case {
    int state;
    int functionTab;
    int keyTab;  // what the key tabs show afterwards
  };
  // Each case starts from the key tabs on tab 2.
  const Case cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {4, 0, 2}, {5, 2, 2}, {6, 0, 1}, {7, 1, 2}, {8, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The key tabs are put back on tab 2 before each case. A state that leaves them alone
    // therefore reads 2, and one that moves them reads its own tab.
    Tabs("device_key_function_switch")->SelectItem(2);
    page->SetFunctionState(c.state);
    EXPECT_EQ(page->GetFunctionState(), c.state);
    EXPECT_EQ(Tabs("device_function_switch")->GetCurSel(), c.functionTab);
    EXPECT_EQ(Tabs("device_key_function_switch")->GetCurSel(), c.keyTab);
  }
}

// The selectchanged message is built by hand and passed straight to OnPageNotify, so only the
// page's handling is tested, not the click path.
TEST_F(DevicePageTest, PickingAFunctionOptionSetsItsState) {
  auto* macros = dynamic_cast<COptionUI*>(Find("macro_Op_tab"));
  auto* system = dynamic_cast<COptionUI*>(Find("system_Op_tab"));
  TNotifyUI msg;
  msg.sType = "selectchanged";
  msg.pSender = macros;
  macros->Selected(true, false);
  page->OnPageNotify(msg);
  EXPECT_EQ(page->GetFunctionState(), 3);
  // The option that was just cleared reports too, and changes nothing.
  system->Selected(true, false);
  // msg still names macros as its sender, but macros is now cleared. Its report must not change
  // the state, even though system is the option now selected.
  macros->Selected(false, false);
  page->OnPageNotify(msg);
  EXPECT_EQ(page->GetFunctionState(), 3);
}

// No device answers this path, so the command channel stays closed and OnDeviceConnected reads no
// device info. AttachSlot then maps the wireless mouse slot to the mouse kind. Marking
// synchronised lighting impossible clears a flag that was set, while marking it possible keeps the
// flag.
TEST_F(DevicePageTest, ClosedChannelsReadNothingAndSyncedLightingEndsWhenImpossible) {
  DeviceSlot slot;
  slot.deviceType = kDeviceWirelessMouse;
  slot.role = kRoleCommand;
  slot.path = L"virtual/none#vid_320f&pid_221f&mi_01&col04";
  EXPECT_FALSE(page->OpenCommandChannel(slot));
  EXPECT_FALSE(page->CommandChannelOpen());
  page->OnDeviceConnected();
  EXPECT_FALSE(page->DeviceInfoRead());

  page->AttachSlot(slot);
  EXPECT_EQ(page->GetDeviceKind(), kDeviceMouse);  // a receiver mouse is a mouse page
  page->CommandChannel().SetLightingSynchronised(true);
  page->SetSynchronisedLightingPossible(true);
  EXPECT_TRUE(page->CommandChannel().IsLightingSynchronised());
  page->SetSynchronisedLightingPossible(false);
  EXPECT_FALSE(page->CommandChannel().IsLightingSynchronised());
}

}  // namespace
}  // namespace zodez
