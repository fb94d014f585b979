// The lighting panel on the mouse and pad pages over the emulated mouse and
// pad, driven by control: mode tables, colour edits, what reaches each
// device, the preview's hot-spots, and synchronised lighting from one page
// to the other.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/sync_lighting_runner.h"
#include "device/hid_node_source.h"
#include "device/hid_transport.h"
#include "dui/combo.h"
#include "dui/dialog_builder.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "dui/ui_driver.h"
#include "dui/window.h"
#include "dui_test_support.h"
#include "editors/mouse_writer.h"
#include "emulator/emulated_device.h"
#include "emulator/emulated_devices.h"
#include "pages/device_pages.h"
#include "pages/pad_device.h"
#include "pages/zodez_device.h"
#include "panels/panel_factory.h"
#include "panels/panel_support.h"
#include "platform/app_paths.h"
#include "platform/screen_info.h"
#include "widgets/device_key_button.h"
#include "widgets/register_widgets.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using lighting::LightEntry;

// The mouse page with its editor on a scratch profile, writing the mouse
// directly (what the page's connection sets up).
class TestMousePage : public CHalvorenZodezDevice {
 public:
  using CHalvorenZodezDevice::Editor;
};

constexpr const char* kLayout = R"(<Window size="1500,900">
  <Font id="0" name="Noto Sans" size="13" default="true"/>
  <Font id="2" name="Noto Sans" size="11"/>
  <Font id="7" name="Noto Sans" size="12"/>
  <HorizontalLayout>
    <TestMousePage name="mouse_page" width="740">
      <VerticalLayout>
        <SelectPanel name="mouse_panel" width="200" height="120">
          <DeviceKeyButton name="light_0" float="true" pos="0,0,16,16"/>
          <DeviceKeyButton name="light_1" float="true" pos="20,0,36,16"/>
          <DeviceKeyButton name="light_2" float="true" pos="40,0,56,16"/>
          <DeviceKeyButton name="light_3" float="true" pos="60,0,76,16"/>
          <DeviceKeyButton name="light_4" float="true" pos="80,0,96,16"/>
          <DeviceKeyButton name="light_5" float="true" pos="100,0,116,16"/>
        </SelectPanel>
        <LightSetControlUI/>
      </VerticalLayout>
    </TestMousePage>
    <HalvorenZodezPadDevice name="pad_page">
      <VerticalLayout>
        <SelectPanel name="pad_panel" width="320" height="120">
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
          <DeviceKeyButton name="light_13" float="true" pos="260,0,276,16"/>
          <DeviceKeyButton name="light_14" float="true" pos="280,0,296,16"/>
        </SelectPanel>
        <LightSetControlUI/>
      </VerticalLayout>
    </HalvorenZodezPadDevice>
  </HorizontalLayout>
</Window>)";

// Routes each notification to the page that holds its sender, and the
// sync button to the runner, as the main window does.
class Host : public WindowImplBase {
 public:
  CControlUI* CreateControl(const CDuiString& tag) override {
    if (tag == "TestMousePage") return new TestMousePage;
    if (CControlUI* page = CreatePageControl(tag)) return page;
    return CreatePanelTree(tag, this, &m_pm);
  }
  void Notify(TNotifyUI& msg) override {
    for (CHalvorenUSBDevice* page : pages) {
      if (!msg.pSender || !IsInside(msg.pSender, page)) continue;
      if (msg.sType == "click" && msg.pSender->GetName() == "deng_same_mode") {
        lastStart = runner->Start(page);
      } else {
        page->OnPageNotify(msg);
      }
    }
  }
  std::vector<CHalvorenUSBDevice*> pages;
  std::unique_ptr<SyncLightingRunner> runner;
  SyncLightingRunner::StartResult lastStart;

 protected:
  CDuiString GetSkinFile() override { return kLayout; }
};

std::wstring CommandPath(uint16_t vendor, uint16_t product, uint16_t type) {
  const int row = FindSlot(vendor, product, type, kRoleCommand);
  std::vector<HidInterfaceInfo> interfaces;
  if (row < 0 || !ListHidInterfaces(interfaces)) return {};
  for (const auto& i : interfaces)
    if (i.node.vendorId == vendor && i.node.productId == product && i.collection &&
        i.collection->usagePage == InterfaceSlotTable()[row].usagePage &&
        i.collection->usage == InterfaceSlotTable()[row].usage)
      return i.path;
  return {};
}

DeviceSlot SlotOf(uint16_t vendor, uint16_t product, uint16_t type) {
  DeviceSlot slot;
  slot.deviceType = type;
  slot.role = kRoleCommand;
  slot.path = CommandPath(vendor, product, type);
  return slot;
}

DWORD Tint(uint8_t r, uint8_t g, uint8_t b) { return static_cast<DWORD>(r | b << 8 | g << 16); }

class LightingPagesTest : public ::testing::Test {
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
    bus_ = CreateEmulatedBus("mouse,pad", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    mouseDevice_ = bus_->FindDevice(EmulatedKind::Mouse);
    padDevice_ = bus_->FindDevice(EmulatedKind::Pad);
    ASSERT_TRUE(mouseDevice_ && padDevice_);

    host_ = std::make_unique<Host>();
    ASSERT_NE(host_->Create(nullptr, "lighting", UI_WNDSTYLE_FRAME, 0), nullptr);
    mouse_ = dynamic_cast<TestMousePage*>(host_->GetPaintManager().FindControl("mouse_page"));
    pad_ = dynamic_cast<CHalvorenZodezPadDevice*>(host_->GetPaintManager().FindControl("pad_page"));
    ASSERT_TRUE(mouse_ && pad_);
    host_->pages = {mouse_, pad_};
    host_->runner = std::make_unique<SyncLightingRunner>([this] { return host_->pages; }, host_->GetHWND());

    SetUpPage(*mouse_, SlotOf(0x320F, 0x221F, kDeviceMouse), 6);
    SetUpPage(*pad_, SlotOf(0x0C45, 0x6627, kDeviceMousePad), 15);
    // The mouse's connection: configuration read, profile opened, writer attached.
    protocol_ = std::make_unique<ZodezDeviceProtocol>(mouse_->CommandChannel(), screen_);
    ASSERT_EQ(protocol_->ReadZodezConfiguration(), 1);
    writer_ = std::make_unique<DirectMouseWriter>(*protocol_);
    const fs::path kind = root / "zodez";
    fs::create_directories(kind);
    mouse_->Editor().SetWriter(writer_.get());
    mouse_->Editor().SetScreenSize({1920, 1080});
    ASSERT_TRUE(mouse_->Editor().Open(
        {kind / "profile.Json", fs::path(ZODEZ_SOURCE_DIR) / "data" / "zodez.Json", kind}));
    mouse_->ApplyLightSettings();
    mouse_->RefreshLightPanel();
    pad_->OnDeviceConnected();
    host_->ShowWindow(true);
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
    ui_->Find("mouse_page");  // lays the window out
  }
  void SetUpPage(CHalvorenUSBDevice& page, const DeviceSlot& slot, int lights) {
    page.SetLayoutPath("test");
    page.SetLightCount(lights);
    ASSERT_TRUE(page.OpenCommandChannel(slot));
    page.InitPage();
    page.SetSynchronisedLightingPossible(true);
    page.SetPageShown(true);
  }
  void TearDown() override {
    host_->runner.reset();
    host_.reset();
    QCoreApplication::processEvents();
    SetHidNodeSource(nullptr);
    AppPaths::ResetCurrent();
  }
  CControlUI* In(CHalvorenUSBDevice* page, const char* name) { return FindInside(page, name); }
  void PickMode(CHalvorenUSBDevice* page, int mode) { ASSERT_TRUE(ui_->Select(In(page, "light_combo_modeSelect"), mode)); }
  void TypeColour(CHalvorenUSBDevice* page, const char* edit, const QString& text) {
    ASSERT_TRUE(ui_->Fill(In(page, edit), text));
  }
  // The mouse's lighting as it holds it.
  LightSettings MouseHolds() {
    const std::optional<ZodezRecordRead> read = protocol_->ReadZodezRecord();
    EXPECT_TRUE(read);
    return read ? read->content.light : LightSettings{};
  }
  // What the pad holds once the page's record writes have reported back.
  std::vector<uint8_t> PadRecord(size_t slot) {
    EXPECT_TRUE(test::WaitFor([this] { return !pad_->RecordCallPending(); }, 5000));
    return padDevice_->ReadArea(DeviceArea::Settings, slot * 64, 21);
  }
  CDeviceKeyButtonUI* Light(CHalvorenUSBDevice* page, int i) { return page->GetLightButton(i); }

  QTemporaryDir dir_;
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouseDevice_, padDevice_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<CUiDriver> ui_;
  TestMousePage* mouse_ = nullptr;
  CHalvorenZodezPadDevice* pad_ = nullptr;
  FixedScreenInfo screen_;
  std::unique_ptr<ZodezDeviceProtocol> protocol_;
  std::unique_ptr<DirectMouseWriter> writer_;
};

// Each mode shows the groups its kind's table gives it.
TEST_F(LightingPagesTest, ModeTablesShowAndHideTheGroups) {
  struct Case {
    const char* page;
    int mode;
    const char* group;
    bool visible;
    bool enabled;
  };
  const Case cases[] = {
      {"mouse", 7, "deng_light_layout", false, false},  // off: no brightness
      {"mouse", 6, "deng_speed_layout", true, true},    // breathing alone shows its speed
      {"mouse", 0, "deng_speed_layout", false, true},
      {"mouse", 8, "lighteffect_layout", true, false},  // marquee
      {"mouse", 4, "colorpallet_layout", true, true},   // static: the palette ...
      {"mouse", 4, "deng_color_layout", true, false},   // ... but not the multicolour colours
      {"mouse", 4, "deng_fx_layout", false, false},
      {"mouse", 4, "deng_same_mode", true, true},       // the mouse offers it in every mode
      {"pad", 0, "deng_same_mode", false, true},        // wave has no counterpart
      {"pad", 3, "deng_same_mode", true, true},
      {"pad", 3, "deng_speed_layout", true, false},
      {"pad", 1, "deng_fx_layout", true, false},
      {"pad", 0, "deng_fx_layout", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " mode " + std::to_string(c.mode) + " " + c.group);
    CHalvorenUSBDevice* page = std::string(c.page) == "mouse" ? static_cast<CHalvorenUSBDevice*>(mouse_) : pad_;
    PickMode(page, c.mode);
    CControlUI* group = In(page, c.group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->IsVisible(), c.visible);
    EXPECT_EQ(group->IsEnabled(), c.enabled);
  }
  // Without a second device the button goes in every mode.
  mouse_->SetSynchronisedLightingPossible(false);
  EXPECT_FALSE(In(mouse_, "deng_same_mode")->IsVisible());
}

// A typed colour is what the edit shows, the profile keeps and the mouse gets.
TEST_F(LightingPagesTest, ColourEditsClampAndReachTheMouse) {
  PickMode(mouse_, 3);  // blink shows the colour edits
  struct Case {
    const char* edit;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {{"deng_edit_R", "300", "255"}, {"deng_edit_G", "abc", "0"}, {"deng_edit_B", " 17 ", "17"}};
  for (const Case& c : cases) TypeColour(mouse_, c.edit, c.typed);
  for (const Case& c : cases) EXPECT_EQ(In(mouse_, c.edit)->GetText(), QString(c.shown)) << c.edit;
  const LightSettings kept = mouse_->Editor().Light();
  EXPECT_EQ(std::make_tuple(kept.red, kept.green, kept.blue), std::make_tuple(255, 0, 17));
  const LightSettings held = MouseHolds();
  EXPECT_EQ(held.mode, 3);
  EXPECT_EQ(std::make_tuple(held.red, held.green, held.blue), std::make_tuple(255, 0, 17));
}

// Static (mode 4) sends the chosen colour and the preview shows it, not a
// colour of its own; a mode change repaints, a second look repaints nothing.
TEST_F(LightingPagesTest, StaticModeSendsAndPreviewsTheChosenColour) {
  PickMode(mouse_, 4);
  ASSERT_TRUE(ui_->Set(In(mouse_, "deng_light_slider"), 4));
  ASSERT_TRUE(ui_->Click(In(mouse_, "color_option_3")));  // green, 0x00FF00
  const LightSettings held = MouseHolds();
  EXPECT_EQ(held.mode, 4);
  EXPECT_EQ(std::make_tuple(held.red, held.green, held.blue), std::make_tuple(0, 255, 0));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Light(mouse_, i)->GetTintValue(), Tint(0, 255, 0)) << i;
    EXPECT_EQ(Light(mouse_, i)->GetStrength(), 255u) << i;
  }
  // Static has nothing more to show: no step, no repaint.
  const int repaints = mouse_->LightRepaints();
  const int steps = mouse_->PreviewSteps();
  test::WaitFor([] { return false; }, 150);
  EXPECT_EQ(mouse_->LightRepaints(), repaints);
  EXPECT_EQ(mouse_->PreviewSteps(), steps);
}

// The wave runs on the page's timer only while the window is shown and the
// page selected.
TEST_F(LightingPagesTest, PreviewRunsOnlyWhileSeen) {
  PickMode(mouse_, 0);
  EXPECT_TRUE(mouse_->PreviewRunning());
  int steps = mouse_->PreviewSteps();
  ASSERT_TRUE(test::WaitFor([&] { return mouse_->PreviewSteps() > steps + 3; }, 2000));
  mouse_->SetPageShown(false);
  EXPECT_FALSE(mouse_->PreviewRunning());
  mouse_->SetPageShown(true);
  host_->ShowWindow(false);
  EXPECT_FALSE(mouse_->PreviewRunning());
  steps = mouse_->PreviewSteps();
  test::WaitFor([] { return false; }, 200);
  EXPECT_EQ(mouse_->PreviewSteps(), steps);
  host_->ShowWindow(true);
  EXPECT_TRUE(mouse_->PreviewRunning());
}

// The pad page writes its record at slot x 64 and the pad keeps exactly it.
TEST_F(LightingPagesTest, PadRecordOnTheWireAndInThePad) {
  PickMode(pad_, 4);  // blink uses every group
  ASSERT_TRUE(ui_->Set(In(pad_, "deng_light_slider"), 2));
  ASSERT_TRUE(ui_->Set(In(pad_, "deng_speed_slider"), 1));
  TypeColour(pad_, "deng_edit_R", "18");
  TypeColour(pad_, "deng_edit_G", "52");
  TypeColour(pad_, "deng_edit_B", "86");
  const std::vector<uint8_t> record = PadRecord(0);
  ASSERT_EQ(record.size(), 21u);
  EXPECT_EQ(record[1], 4);      // mode
  EXPECT_EQ(record[2], 2);      // brightness
  EXPECT_EQ(record[3], 4 - 1);  // speed stored as 4 - speed
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 6, record.begin() + 9), (std::vector<uint8_t>{18, 52, 86}));
  EXPECT_EQ(pad_->WriteSettings(1, 0, 1, 0, 0), 1);
  const std::vector<uint8_t> second = PadRecord(1);
  ASSERT_EQ(second.size(), 21u);
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 1, second.begin() + 9),
            std::vector<uint8_t>(record.begin() + 1, record.begin() + 9));
  EXPECT_EQ(pad_->Profile().CurrentLightSettings().red, 18);
}

// A palette drag is shown live but written at its start, at most every
// 100 ms while it goes on, and once more with its final colour.
TEST_F(LightingPagesTest, PaletteDragWritesAtItsStartAndEnd) {
  PickMode(mouse_, 4);
  mouseDevice_->ClearReceived();
  ASSERT_TRUE(ui_->Click(In(mouse_, "color_option_5")));
  const size_t perWrite = mouseDevice_->ReceivedPackets().size();
  ASSERT_GT(perWrite, 0u);
  mouseDevice_->ClearReceived();
  // The mouse's palette comes first in the window; the drag is well within 100 ms.
  ASSERT_EQ(ui_->Find("deng_Color_Pallet"), In(mouse_, "deng_Color_Pallet"));
  ASSERT_TRUE(ui_->Drag("deng_Color_Pallet", 0.1, 0.6, 30));
  EXPECT_EQ(mouseDevice_->ReceivedPackets().size(), 2 * perWrite);
  const LightSettings shown = mouse_->GetLightSettings();
  const LightSettings held = MouseHolds();
  EXPECT_EQ(std::make_tuple(held.red, held.green, held.blue), std::make_tuple(shown.red, shown.green, shown.blue));
  EXPECT_EQ(Light(mouse_, 0)->GetTintValue(), Tint(shown.red, shown.green, shown.blue));
}

// Sync from the mouse: every device takes the effect in its own modes, a
// page that changes its own lighting leaves, the other stays.
TEST_F(LightingPagesTest, SyncStartTranslatesPerKindAndPagesLeaveOnTheirOwnChange) {
  PickMode(mouse_, 3);  // the colour edits are blink's
  TypeColour(mouse_, "deng_edit_R", "200");
  TypeColour(mouse_, "deng_edit_G", "10");
  TypeColour(mouse_, "deng_edit_B", "90");
  PickMode(mouse_, 4);
  ASSERT_TRUE(ui_->Set(In(mouse_, "deng_light_slider"), 4));
  ASSERT_TRUE(ui_->Click(In(mouse_, "deng_same_mode")));
  EXPECT_TRUE(host_->lastStart.started);
  EXPECT_EQ(host_->lastStart.written, 2);
  EXPECT_TRUE(mouse_->LightingSynchronised());
  EXPECT_TRUE(pad_->LightingSynchronised());
  const std::vector<uint8_t> record = PadRecord(0);
  EXPECT_EQ(record[1], 3);  // the pad's static
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 6, record.begin() + 9), (std::vector<uint8_t>{200, 10, 90}));
  EXPECT_EQ(pad_->Profile().CurrentLightSettings().mode, 3);
  EXPECT_EQ(dynamic_cast<CComboUI*>(In(pad_, "light_combo_modeSelect"))->GetCurSel(), 3);
  EXPECT_EQ(Light(pad_, 14)->GetTintValue(), Tint(200, 10, 90));
  EXPECT_FALSE(host_->runner->Running());  // static: nothing to step
  // A ready-made colour keeps the page in step.
  ASSERT_TRUE(ui_->Click(In(mouse_, "color_option_0")));
  EXPECT_TRUE(mouse_->LightingSynchronised());

  // Breathing keeps the runner stepping; the pad's own change takes only the pad out.
  PickMode(mouse_, 6);
  EXPECT_FALSE(mouse_->LightingSynchronised());
  ASSERT_TRUE(ui_->Click(In(mouse_, "deng_same_mode")));
  EXPECT_EQ(pad_->Profile().CurrentLightSettings().mode, 2);
  EXPECT_TRUE(host_->runner->Running());
  ASSERT_TRUE(ui_->Set(In(pad_, "deng_light_slider"), 1));
  EXPECT_FALSE(pad_->LightingSynchronised());
  EXPECT_TRUE(mouse_->LightingSynchronised());
  // Nobody sees the lights while the window is hidden: no timer until it shows.
  host_->ShowWindow(false);
  ASSERT_TRUE(test::WaitFor([this] { return !host_->runner->Running(); }, 1000));
  host_->ShowWindow(true);
  EXPECT_TRUE(host_->runner->Running());
  mouse_->SetSynchronisedLightingPossible(false);
  ASSERT_TRUE(test::WaitFor([this] { return !host_->runner->Running(); }, 1000));
}

// A device that does not take its settings does not keep the others from theirs.
TEST_F(LightingPagesTest, OneDeviceFailingDoesNotStopTheOthers) {
  PickMode(pad_, 3);
  TypeColour(pad_, "deng_edit_B", "200");
  EmulatedFault refuse;
  refuse.kind = FaultKind::StatusFailed;
  refuse.times = 0;  // every packet until cleared
  mouseDevice_->InjectFault(refuse);
  ASSERT_TRUE(ui_->Click(In(pad_, "deng_same_mode")));
  mouseDevice_->ClearFaults();
  EXPECT_EQ(host_->lastStart.failed, 1);
  EXPECT_EQ(host_->lastStart.written, 1);
  EXPECT_EQ(mouse_->Editor().Light().mode, 4);  // the profile has it all the same
  EXPECT_EQ(mouse_->Editor().Light().blue, 200);
  EXPECT_EQ(PadRecord(0)[8], 200);
}

// Colour cycling cannot be shown by every kind: nothing changes.
TEST_F(LightingPagesTest, ColourCycleSynchronisesNothing) {
  PickMode(pad_, 1);
  const LightSettings mouseBefore = mouse_->Editor().Light();
  ASSERT_TRUE(ui_->Click(In(pad_, "deng_same_mode")));
  EXPECT_TRUE(host_->lastStart.started);
  EXPECT_EQ(host_->lastStart.written, 0);
  EXPECT_FALSE(mouse_->LightingSynchronised());
  EXPECT_EQ(mouse_->Editor().Light(), mouseBefore);
}

}  // namespace
}  // namespace zodez
