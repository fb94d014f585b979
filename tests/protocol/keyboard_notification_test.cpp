// The keyboard page's sync on the emulated keyboard: the keyboard changes its
// record and reports it on its notification interface; the listener hears
// it and the state read that follows finds the new record. A key report
// names the position of its slot.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "device/hid_transport.h"
#include "device/notification_listener.h"
#include "emulator/emulated_devices.h"
#include "protocol/keyboard_protocol.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;

std::wstring PathOf(uint16_t usagePage) {
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return {};
  for (const auto& i : interfaces)
    if (i.collection && i.node.vendorId == 0x320F &&
        (usagePage == 0x0C ? i.collection->usagePage == 0x0C && i.collection->usage == 0x01
                           : i.collection->usagePage >= 0xFF00))
      return i.path;
  return {};
}

TEST(KeyboardNotifications, StateReadAfterTheKeyboardsReportAndKeyReports) {
  std::string error;
  auto bus = CreateEmulatedBus("keyboard", error);
  ASSERT_TRUE(bus) << error;
  SetHidNodeSource(bus);
  auto device = bus->FindDevice(EmulatedKind::Keyboard);
  DeviceCommandChannel command, notification;
  ASSERT_TRUE(command.Open(PathOf(0xFF00), false));
  ASSERT_TRUE(notification.Open(PathOf(0x0C), false));
  KeyboardDeviceProtocol protocol(command);
  ASSERT_EQ(protocol.ReadKeyboardConfiguration(), 1);

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<DeviceNotification> inbox;
  NotificationListener listener(notification, true, [&](const DeviceNotification& n) {
    std::lock_guard lock(mutex);
    inbox.push_back(n);
    arrived.notify_all();
  });
  ASSERT_TRUE(listener.Start());
  const auto next = [&](std::size_t count) {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(arrived.wait_for(lock, 2s, [&] { return inbox.size() >= count; }));
    return count <= inbox.size() ? inbox[count - 1] : DeviceNotification{};
  };

  // The keyboard's own keys switched it to mode 7, Windows-key lock on.
  const std::vector<uint8_t> record = {0, 7, 3, 1, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0};
  ASSERT_TRUE(device->WriteArea(DeviceArea::Settings, 0, record));
  ASSERT_TRUE(device->SendConsumerUsage(kDeviceChangedUsage));
  EXPECT_EQ(next(1).kind, DeviceNotification::Kind::DeviceChanged);
  const auto state = protocol.ReadKeyboardState({});
  ASSERT_TRUE(state);
  EXPECT_EQ(state->light.mode, 7);
  EXPECT_EQ(state->light.speed, 3);
  EXPECT_TRUE(state->options.winLock);

  // Esc (slot 0x29 - 0x04 on this keyboard) pressed.
  ASSERT_TRUE(device->SendConsumerUsage(0x0500 + 0x25));
  const DeviceNotification key = next(2);
  ASSERT_EQ(key.kind, DeviceNotification::Kind::KeyEvent);
  const auto press = protocol.KeyPressOf(static_cast<uint16_t>(0x0500 + key.key));
  ASSERT_TRUE(press);
  EXPECT_EQ(press->position, 0u);

  listener.Stop();
  notification.Close();
  command.Close();
  SetHidNodeSource(nullptr);
}

}  // namespace
}  // namespace zodez
