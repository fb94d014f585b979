// The headset page's lighting on the emulated headset, driven by control:
// the hub's mode table, what reaches the light record, the light stream
// (a held static colour costs a few reports), lighting control, the
// per-light list and restored defaults.

#include <gtest/gtest.h>
#include <json/json.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "device/hid_node_source.h"
#include "dui/resource_manager.h"
#include "dui/ui_driver.h"
#include "dui/window.h"
#include "dui_test_support.h"
#include "emulator/device_model.h"
#include "emulator/emulated_devices.h"
#include "pages/device_pages.h"
#include "pages/re6533_device.h"
#include "panels/panel_factory.h"
#include "panels/panel_support.h"
#include "platform/app_paths.h"
#include "protocol/emulated_hub.h"
#include "widgets/register_widgets.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using lighting::HubLightValue;

constexpr const char* kLayout = R"(<Window size="900,700">
  <Font id="0" name="Noto Sans" size="13" default="true"/>
  <Font id="2" name="Noto Sans" size="11"/>
  <Font id="7" name="Noto Sans" size="12"/>
  <HalvorenRE6533Device name="headset_page">
    <VerticalLayout>
      <SelectPanel name="headset_panel" width="300" height="40">
        <DeviceKeyButton name="light_0" float="true" pos="0,0,16,16"/>
        <DeviceKeyButton name="light_1" float="true" pos="20,0,36,16"/>
        <DeviceKeyButton name="light_2" float="true" pos="40,0,56,16"/>
        <DeviceKeyButton name="light_3" float="true" pos="60,0,76,16"/>
        <DeviceKeyButton name="light_4" float="true" pos="80,0,96,16"/>
        <DeviceKeyButton name="light_5" float="true" pos="100,0,116,16"/>
        <DeviceKeyButton name="light_6" float="true" pos="120,0,136,16"/>
        <DeviceKeyButton name="light_7" float="true" pos="140,0,156,16"/>
        <DeviceKeyButton name="light_8" float="true" pos="160,0,176,16"/>
        <DeviceKeyButton name="light_9" float="true" pos="180,0,196,16"/>
        <DeviceKeyButton name="light_10" float="true" pos="200,0,216,16"/>
        <DeviceKeyButton name="light_11" float="true" pos="220,0,236,16"/>
        <DeviceKeyButton name="light_12" float="true" pos="240,0,256,16"/>
      </SelectPanel>
      <LightSetControlUI/>
      <Button name="device_reapply_btn" height="30"/>
    </VerticalLayout>
  </HalvorenRE6533Device>
</Window>)";

class Host : public WindowImplBase {
 public:
  CControlUI* CreateControl(const CDuiString& tag) override {
    if (CControlUI* made = CreatePageControl(tag)) return made;
    return CreatePanelTree(tag, this, &m_pm);
  }
  void Notify(TNotifyUI& msg) override {
    if (page && msg.pSender && IsInside(msg.pSender, page)) page->OnPageNotify(msg);
  }
  CHalvorenRE6533Device* page = nullptr;

 protected:
  CDuiString GetSkinFile() override { return kLayout; }
};

class HeadsetPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    RegisterCustomWidgets();
    RegisterPanels();
    CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
    CResourceManager::GetInstance().LoadResource();
    const fs::path root = dir_.path().toStdString();
    AppPaths::SetCurrent(AppPaths(root / "data", fs::path(ZODEZ_BINARY_DIR) / "bin", root / "config"));
    std::string error;
    bus_ = CreateEmulatedBus("headset", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    device_ = bus_->FindDevice(EmulatedKind::Headset);
    ASSERT_TRUE(device_);

    host_ = std::make_unique<Host>();
    ASSERT_NE(host_->Create(nullptr, "headset", UI_WNDSTYLE_FRAME, 0), nullptr);
    page_ = dynamic_cast<CHalvorenRE6533Device*>(host_->GetPaintManager().FindControl("headset_page"));
    ASSERT_TRUE(page_);
    host_->page = page_;
    DeviceSlot slot;
    slot.deviceType = kDeviceHeadset;
    slot.role = kRoleCommand;
    slot.path = test::CommandPathOf(0x0D8C, 0x01DA, kDeviceHeadset);
    page_->SetLayoutPath("test");
    page_->SetLightCount(13);
    ASSERT_TRUE(page_->OpenCommandChannel(slot));
    page_->InitPage();
    page_->SetPageShown(true);
    page_->OnDeviceConnected();
    host_->ShowWindow(true);
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
    ui_->Find("headset_page");  // lays the window out
  }
  void TearDown() override {
    host_.reset();
    QCoreApplication::processEvents();
    SetHidNodeSource(nullptr);
    AppPaths::ResetCurrent();
  }
  CControlUI* In(const char* name) { return FindInside(page_, name); }
  void PickMode(int mode) { ASSERT_TRUE(ui_->Select(In("light_combo_modeSelect"), mode)); }
  void TypeColour(const char* edit, const char* text) { ASSERT_TRUE(ui_->Fill(In(edit), text)); }
  std::vector<uint8_t> Record() { return device_->ReadArea(DeviceArea::Settings, 0, 21); }
  // The 17-byte light reports the headset received since the last clear.
  std::size_t LightReports() {
    std::size_t n = 0;
    for (const ReceivedReport& r : device_->ReceivedPackets())
      if (r.bytes.size() == lighting::kHubReportSize && r.bytes[0] == lighting::kHubReportId) ++n;
    return n;
  }
  // What light I holds in colour C (target 0x22).
  uint8_t Held(int colour, std::size_t light) {
    const int at = emulated::HubLightMemoryOffset(lighting::hub_report::kTargetA, colour, light);
    return device_->ReadArea(DeviceArea::LightMemory).at(static_cast<std::size_t>(at));
  }
  bool LightsHold(std::size_t light, uint8_t r, uint8_t g, uint8_t b) {
    return test::WaitFor([&] { return Held(0, light) == r && Held(1, light) == g && Held(2, light) == b; }, 2000);
  }

  QTemporaryDir dir_;
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> device_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<CUiDriver> ui_;
  CHalvorenRE6533Device* page_ = nullptr;
};

// The hub's modes show the groups of the pad and headset table.
TEST_F(HeadsetPageTest, ModeTableShowsTheHubsGroups) {
  page_->SetSynchronisedLightingPossible(true);
  struct Case {
    int mode;
    const char* group;
    bool visible;
    bool enabled;
  };
  const Case cases[] = {
      {0, "deng_same_mode", false, true},  // wave has no counterpart
      {0, "deng_fx_layout", true, true},
      {1, "deng_color_layout", true, false},
      {1, "deng_same_mode", true, true},
      {3, "deng_speed_layout", true, false},  // static: no speed
      {3, "colorpallet_layout", true, true},
      {8, "deng_light_layout", true, false},  // off
      {6, "deng_same_mode", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.group);
    PickMode(c.mode);
    CControlUI* group = In(c.group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->IsVisible(), c.visible);
    EXPECT_EQ(group->IsEnabled(), c.enabled);
  }
}

// A static colour: the record and the profile keep it, the lights show it,
// and holding it 2 s costs a frame's keep-alives, not a stream.
TEST_F(HeadsetPageTest, AStaticColourHeldTwoSecondsSendsAFewReports) {
  PickMode(3);
  ASSERT_TRUE(ui_->Set(In("deng_light_slider"), 4));
  TypeColour("deng_edit_R", "200");
  TypeColour("deng_edit_G", "20");
  TypeColour("deng_edit_B", "90");
  // The record goes through the page's write worker.
  ASSERT_TRUE(test::WaitFor([this] { return Record()[8] == 90; }));
  const std::vector<uint8_t> record = Record();
  EXPECT_EQ(record[1], 3);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 6, record.begin() + 9), (std::vector<uint8_t>{200, 20, 90}));
  EXPECT_EQ(page_->Profile().CurrentLightSettings().red, 200);
  const uint8_t level = lighting::BrightnessOf(4);
  ASSERT_TRUE(LightsHold(12, HubLightValue(200, level), HubLightValue(20, level), HubLightValue(90, level)));

  device_->ClearReceived();
  test::WaitFor([] { return false; }, 2000);
  const std::size_t reports = LightReports();
  EXPECT_LE(reports, 3 * lighting::kHubReportCount);  // two keep-alives, perhaps a third
  EXPECT_GE(reports, lighting::kHubReportCount);
  EXPECT_TRUE(page_->LightStream().Running());
}

// While the program does not drive the lighting nothing is streamed.
TEST_F(HeadsetPageTest, LightingControlOffStopsTheStream) {
  PickMode(3);
  ASSERT_TRUE(test::WaitFor([this] { return page_->LightStream().FramesSent() > 0; }, 2000));
  page_->SetLightingControl(false);
  EXPECT_FALSE(page_->LightStream().Running());
  device_->ClearReceived();
  test::WaitFor([] { return false; }, 1300);
  EXPECT_EQ(LightReports(), 0u);
  page_->SetLightingControl(true);
  EXPECT_TRUE(page_->LightStream().Running());
  EXPECT_TRUE(test::WaitFor([this] { return LightReports() > 0; }, 2000));
}

// The profile's per-light list reaches the hub over the effect, and
// restored defaults bring back the default document's lighting.
TEST_F(HeadsetPageTest, PerLightListAndRestoredDefaultsReachTheHub) {
  PickMode(3);
  TypeColour("deng_edit_R", "0");
  TypeColour("deng_edit_G", "0");
  TypeColour("deng_edit_B", "255");
  // Light 4 static green, from the profile file.
  const fs::path file = page_->Profile().GetProfilePath();
  Json::Value document;
  {
    std::ifstream in(file);
    ASSERT_TRUE(in >> document);
  }
  Json::Value element;
  element["LEDREGMode"] = 1;
  element["LEDBrightness"] = 4;
  element["LEDSpeed"] = 0;
  element["LEDDirection"] = false;
  element["LEDMultiColor"] = false;
  element["red"] = 0;
  element["green"] = 255;
  element["blue"] = 0;
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < 4; ++i) list.append(Json::Value());
  list.append(element);
  document["Device"][0]["LightList"] = list;
  std::ofstream(file) << document;
  ASSERT_TRUE(ui_->Click(In("device_reapply_btn")));
  const uint8_t level = lighting::BrightnessOf(4);
  EXPECT_TRUE(LightsHold(4, 0, HubLightValue(255, level), 0));
  const uint8_t effect = lighting::BrightnessOf(page_->Profile().CurrentLightSettings().brightness);
  EXPECT_TRUE(LightsHold(5, 0, 0, HubLightValue(255, effect)));  // the effect's own

  page_->RestoreDefaults();
  const LightSettings defaults = page_->Profile().CurrentLightSettings();
  // The re-apply's own record write may still be on its way: wait for the
  // record to hold the defaults, not for any write.
  EXPECT_TRUE(test::WaitFor([&] { return Record()[1] == defaults.mode && Record()[3] == 4 - defaults.speed; }))
      << "record mode " << int(Record()[1]) << ", speed byte " << int(Record()[3]);
  EXPECT_TRUE(page_->Profile().ReadLightList().empty());
  EXPECT_EQ(page_->GetLightSettings(), defaults);
}

}  // namespace
}  // namespace zodez
