// The main window with its discovery thread on an emulated bus: devices
// reach the window, and closing never waits for a thread that waits for the
// window.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <thread>

#include "app/main_wnd_fixture.h"
#include "app/set_wnd.h"
#include "device/hid_node_source.h"
#include "emulator/emulated_devices.h"

// Qt's raster engine hands large fills to its own worker threads and syncs
// with them inside the uninstrumented Qt libraries, which ThreadSanitizer
// cannot see; races reported inside Qt's own libraries are not ours.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Gui.so.6\nrace:libQt6Core.so.6\n";
}

namespace zodez {
namespace {

using test::WaitFor;

class MainWndDevicesTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  void SetUp() override {
    std::string error;
    bus = CreateEmulatedBus("", error);
    ASSERT_NE(bus, nullptr) << error;
    SetHidNodeSource(bus);
  }
  void TearDown() override {
    Close();
    SetHidNodeSource(nullptr);
  }
  std::shared_ptr<EmulatedBus> bus;
};

TEST_F(MainWndDevicesTest, PluggedDeviceHidesTheNoDevicePanelUntilUnplugged) {
  Open(true, true);
  ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }));
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(WaitFor([this] { return window->AnyDevicePresent(); }));
  EXPECT_FALSE(Find("No_device_Link")->IsVisible());
  ASSERT_TRUE(bus->Unplug(mouse));
  ASSERT_TRUE(WaitFor([this] { return !window->AnyDevicePresent(); }));
  EXPECT_TRUE(Find("No_device_Link")->IsVisible());
}

// The settings window checks the plugged devices at their HID version,
// and the program itself last; devices not plugged are left out.
TEST_F(MainWndDevicesTest, SettingsWindowChecksThePluggedDevicesAtTheirVersion) {
  Open(true, true);
  ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }));
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_NE(mouse, nullptr);
  ASSERT_TRUE(WaitFor([this] { return window->AnyDevicePresent(); }));
  std::vector<UpdateTarget> targets;
  const auto timedOut = test::WhenOpen<CSetWnd>([&](CSetWnd& settings) {
    targets = settings.UpdateTargets();
    settings.Close();
  });
  ASSERT_TRUE(Driver().Click("setbtn"));
  ASSERT_TRUE(WaitFor([] { return !SettingsWindowOpen(); }));
  EXPECT_FALSE(*timedOut);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].version, mouse->HidVersion());
  EXPECT_NE(targets[0].kind, 0);
  EXPECT_EQ(targets[1].kind, 0);  // the application
}

// The discovery thread is inside its synchronous send (the UI thread does
// not handle events) when the window is closed: closing answers the send and
// the thread ends well within the time a logout allows.
TEST_F(MainWndDevicesTest, ClosingWhileADeviceArrivesDoesNotDeadlock) {
  Open(true, true);
  ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }));
  ASSERT_NE(bus->Plug(EmulatedKind::Mouse), nullptr);
  // Give discovery time to find the mouse and block in its send.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QElapsedTimer clock;
  clock.start();
  window->SendMessage(WM_CLOSE);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(window->IsWindow());
  EXPECT_EQ(quitCode, 0);
  // The refused arrival, still queued, is not handled after the window went.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->AnyDevicePresent());
}

}  // namespace
}  // namespace zodez
