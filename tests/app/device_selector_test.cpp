// Devices reaching the main window through discovery on an emulated bus:
// the selector shows, selects and hides entries, the entries' timers drive
// the pages, and a device that cannot be opened says why.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>

#include "app/device_selector.h"
#include "app/main_wnd_fixture.h"
#include "app/msg_wnd.h"
#include "device/hid_node_source.h"
#include "dui/container.h"
#include "emulator/emulated_device.h"
#include "emulator/emulated_devices.h"
#include "pages/device_option.h"
#include "pages/device_page.h"

namespace zodez {
namespace {

using test::WaitFor;

// Lets the loop run for MS milliseconds.
void Pump(int ms) {
  // The condition never holds, so WaitFor always spends the full MS milliseconds.
  WaitFor([] { return false; }, ms);
}

// The bus, with opens for reading and writing refused while `deny` is set
// (what a missing udev rule looks like).
class GuardedBus : public IHidNodeSource {
 public:
  explicit GuardedBus(std::shared_ptr<EmulatedBus> bus) : m_bus(std::move(bus)) {}
  bool ListNodes(std::vector<HidNodeInfo>& nodes) override { return m_bus->ListNodes(nodes); }
  bool DescribeNode(const std::string& id, HidNodeInfo& info) override { return m_bus->DescribeNode(id, info); }
  int OpenNode(const std::string& id, HidAccess access, std::error_code& error) override {
    // Only read-write opens are refused, so listing, describing and read-only opens still reach
    // the emulated bus; the device is found but cannot be driven.
    if (deny && access == HidAccess::ReadWrite) {
      // The refusal comes back as -1 with a permission error, which the selector is expected to
      // report with its udev advice.
      error = std::make_error_code(std::errc::permission_denied);
      return -1;
    }
    return m_bus->OpenNode(id, access, error);
  }
  int ChangeEventFd() override { return m_bus->ChangeEventFd(); }
  void AcknowledgeChanges() override { m_bus->AcknowledgeChanges(); }
  // Public so each test can switch the refusal on and off between plugs.
  std::atomic<bool> deny{false};

 private:
  std::shared_ptr<EmulatedBus> m_bus;
};

class DeviceSelectorTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void SetUp() override {
    std::string error;
    bus = CreateEmulatedBus("", error);
    ASSERT_NE(bus, nullptr) << error;
    // Each test gets its own emulated bus, wrapped by the guard that the window uses as its node
    // source.
    guarded = std::make_shared<GuardedBus>(bus);
    SetHidNodeSource(guarded);
    Open(true, true);
    // Waits up to ten seconds for the first discovery pass, so each test starts from a known
    // device list.
    ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }, 10000));
    selector = window->Selector();
    ASSERT_NE(selector, nullptr);
  }
  void TearDown() override {
    // The window closes before its node source is dropped.
    Close();
    SetHidNodeSource(nullptr);
  }
  // Page, Entry and Shown look a device type up afresh on each call; Tab assumes the named control
  // is a tab layout.
  CHalvorenUSBDevice* Page(int type) const { return selector->PageOfType(type); }
  CDeviceOptionUI* Entry(int type) const { return selector->EntryOf(Page(type)); }
  bool Shown(int type) const { return Entry(type)->IsVisible(); }
  int Tab(const char* name) const { return dynamic_cast<CTabLayoutUI*>(Find(name))->GetCurSel(); }
  // True only when every page agrees with POSSIBLE; used to check that synchronised lighting
  // follows the connected devices (one mouse: no, mouse and pad: yes).
  bool SyncPossibleEverywhere(bool possible) const {
    for (const CHalvorenUSBDevice* page : selector->Pages()) {
      if (page->SynchronisedLightingPossible() != possible) return false;
    }
    return true;
  }

  std::shared_ptr<EmulatedBus> bus;
  std::shared_ptr<GuardedBus> guarded;
  DeviceSelector* selector = nullptr;
};

// A fresh window with no devices has pages for mouse, pad and headset, but no entry shows, the
// no-device panel is up and both tab layouts sit on page 0.
TEST_F(DeviceSelectorTest, StartsWithEveryEntryHiddenAndTheNoDevicePanel) {
  ASSERT_NE(Page(kDeviceMouse), nullptr);
  ASSERT_NE(Page(kDeviceMousePad), nullptr);
  ASSERT_NE(Page(kDeviceHeadset), nullptr);
  EXPECT_EQ(selector->VisibleEntries(), 0);
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  EXPECT_FALSE(Find("device_switch")->IsVisible());
  EXPECT_EQ(Tab("device_switch"), 0);
  EXPECT_EQ(Tab("device_power_switch"), 0);
  EXPECT_EQ(window->CurrentPage(), nullptr);
}

// The walk of the common case: mouse, then pad, unplug the selected mouse,
// unplug the last device.
TEST_F(DeviceSelectorTest, PlugAndUnplugSelectAsTheUserExpects) {
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Shown(kDeviceMouse); }));
  QElapsedTimer sinceShown;
  sinceShown.start();
  // The first device shown is selected at once, before its page is connected.
  EXPECT_EQ(window->CurrentPage(), Page(kDeviceMouse));
  EXPECT_FALSE(Find("No_device_Link")->IsVisible());
  EXPECT_EQ(Tab("device_switch"), Entry(kDeviceMouse)->BoundTabIndex());
  // ConnectCalls is still 0 when the entry shows and reaches 1 no sooner than 350 ms later, so
  // connecting waits for the entry's timer.
  EXPECT_EQ(Entry(kDeviceMouse)->ConnectCalls(), 0);
  ASSERT_TRUE(WaitFor([this] { return Entry(kDeviceMouse)->ConnectCalls() == 1; }));
  EXPECT_GE(sinceShown.elapsed(), 350);
  EXPECT_TRUE(Page(kDeviceMouse)->DeviceInfoRead());
  EXPECT_TRUE(Page(kDeviceMouse)->Listening());
  EXPECT_TRUE(SyncPossibleEverywhere(false));

  auto pad = bus->Plug(EmulatedKind::Pad);
  ASSERT_TRUE(WaitFor([this] { return Shown(kDeviceMousePad); }));
  // A second device does not take the selection away from the first.
  EXPECT_EQ(window->CurrentPage(), Page(kDeviceMouse));
  EXPECT_TRUE(SyncPossibleEverywhere(true));
  EXPECT_TRUE(Page(kDeviceMouse)->PageShown());
  EXPECT_FALSE(Page(kDeviceMousePad)->PageShown());

  ASSERT_TRUE(bus->Unplug(mouse));
  ASSERT_TRUE(WaitFor([this] { return !Shown(kDeviceMouse); }));
  // Unplugging the selected device moves the selection, and the switch tab, to the remaining pad.
  EXPECT_EQ(window->CurrentPage(), Page(kDeviceMousePad));
  EXPECT_EQ(Tab("device_switch"), Entry(kDeviceMousePad)->BoundTabIndex());
  // The command channel is expected closed at once, while listening may stop later, hence the wait
  // on the next line.
  EXPECT_FALSE(Page(kDeviceMouse)->CommandChannelOpen());
  EXPECT_TRUE(WaitFor([this] { return !Page(kDeviceMouse)->Listening(); }));
  EXPECT_TRUE(SyncPossibleEverywhere(false));

  ASSERT_TRUE(bus->Unplug(pad));
  ASSERT_TRUE(WaitFor([this] { return !Shown(kDeviceMousePad); }));
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  // With no device left, both tab layouts return to page 0.
  EXPECT_EQ(Tab("device_switch"), 0);
  EXPECT_EQ(Tab("device_power_switch"), 0);
  EXPECT_EQ(window->CurrentPage(), nullptr);
}

TEST_F(DeviceSelectorTest, UnplugWithinHalfASecondNeverCallsThePage) {
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Shown(kDeviceMouse); }));
  ASSERT_TRUE(bus->Unplug(mouse));
  ASSERT_TRUE(WaitFor([this] { return !Shown(kDeviceMouse); }));
  // 700 ms covers the connect delay, so a connect still pending for the removed entry would have
  // happened by now.
  Pump(700);
  EXPECT_EQ(Entry(kDeviceMouse)->ConnectCalls(), 0);
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
}

TEST_F(DeviceSelectorTest, SecondIdenticalMouseTakesTheFreedSlots) {
  auto first = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Entry(kDeviceMouse)->ConnectCalls() == 1; }));
  auto second = bus->Plug(EmulatedKind::Mouse);
  ASSERT_NE(second, nullptr);
  // A short pause before the first mouse is removed.
  Pump(200);
  ASSERT_TRUE(bus->Unplug(first));
  // The same mouse entry connects a second time and reopens its channel and listener, so the
  // second identical mouse takes over the page.
  ASSERT_TRUE(WaitFor([this] { return Entry(kDeviceMouse)->ConnectCalls() == 2; }));
  EXPECT_TRUE(Shown(kDeviceMouse));
  EXPECT_TRUE(Page(kDeviceMouse)->CommandChannelOpen());
  EXPECT_TRUE(WaitFor([this] { return Page(kDeviceMouse)->Listening(); }));
  EXPECT_EQ(window->CurrentPage(), Page(kDeviceMouse));
}

// The device's "changed" report travels listener -> window -> entry timer.
TEST_F(DeviceSelectorTest, DeviceChangeReportMakesThePageReadAgain) {
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Entry(kDeviceMouse)->ConnectCalls() == 1; }));
  ASSERT_TRUE(WaitFor([this] { return Page(kDeviceMouse)->Listening(); }));
  // The test expects this usage to trigger exactly one sync call; the usage on the later line is
  // expected to trigger none.
  ASSERT_TRUE(mouse->SendConsumerUsage(0x0401));
  EXPECT_TRUE(WaitFor([this] { return Entry(kDeviceMouse)->SyncCalls() == 1; }));
  ASSERT_TRUE(mouse->SendConsumerUsage(0x0123));  // not ours: ignored
  // Waits longer than the first sync took, so a stray second sync would be counted.
  Pump(700);
  EXPECT_EQ(Entry(kDeviceMouse)->SyncCalls(), 1);
}

TEST_F(DeviceSelectorTest, RemovalClosesTheOpenMessageBoxOfTheSelectedDevice) {
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Shown(kDeviceMouse); }));
  // The unplug runs inside the message box's modal loop, once the box is open.
  const auto timedOut = test::WhenOpen<CMsgWnd>([this, mouse](CMsgWnd&) { bus->Unplug(mouse); });
  // Blocks until the box closes; removing the selected device is expected to close it with 0, and
  // timedOut stays false only if that happened before the two-second guard.
  const int answer = ShowMessageBox(window->GetHWND(), "", "message_text_4", 96, true, MessageButtons::OkCancel);
  EXPECT_FALSE(*timedOut);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(WaitFor([this] { return !Shown(kDeviceMouse); }));
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
}

// A device whose node cannot be opened is shown as not connected, with the
// udev advice, and is opened once anything changes after the rule is there.
TEST_F(DeviceSelectorTest, UnopenableDeviceSaysWhyAndIsRetriedOnTheNextChange) {
  // Read-write opens are refused before the mouse appears.
  guarded->deny = true;
  bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return Shown(kDeviceMouse); }));
  CDeviceOptionUI* entry = Entry(kDeviceMouse);
  EXPECT_FALSE(Page(kDeviceMouse)->CommandChannelOpen());
  EXPECT_TRUE(entry->HasConnectionProblem());
  EXPECT_NE(entry->ConnectionProblem().indexOf("udev"), -1);
  EXPECT_NE(Find("main_status")->GetText().indexOf("udev"), -1);
  // Past the connect delay there is still no connect call, so an entry with a connection problem
  // is never connected.
  Pump(700);
  EXPECT_EQ(entry->ConnectCalls(), 0);

  // Lifting the refusal alone changes nothing; the pad plug is the bus change that makes the
  // selector try the mouse again.
  guarded->deny = false;
  bus->Plug(EmulatedKind::Pad);
  ASSERT_TRUE(WaitFor([this] { return Page(kDeviceMouse)->CommandChannelOpen(); }));
  EXPECT_FALSE(entry->HasConnectionProblem());
  EXPECT_TRUE(WaitFor([entry] { return entry->ConnectCalls() == 1; }));
  EXPECT_EQ(Find("main_status")->GetText().indexOf("udev"), -1);
}

}  // namespace
}  // namespace zodez
