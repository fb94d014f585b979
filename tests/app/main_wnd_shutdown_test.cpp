// The main window with its discovery thread on an emulated bus: devices
// reach the window, and closing never waits for a thread that waits for the
// window.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <thread>

#include "app/main_wnd_fixture.h"
#include "device/hid_node_source.h"
#include "emulator/emulated_devices.h"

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
