// The keyboard's per-key light stream on the shared stream worker and the
// emulated keyboard: a frame lands in the keyboard's stream buffer with each
// key's brightness at its LED; a frame that did not change is not sent again
// before the keep-alive; a frame of the wrong size ends the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "device/hid_transport.h"
#include "emulator/emulated_devices.h"
#include "lighting/keyboard_light_sink.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using namespace keyboard_layout;
using Clock = std::chrono::steady_clock;

class KeyboardLightStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("keyboard", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    device_ = bus_->FindDevice(EmulatedKind::Keyboard);
    std::vector<HidInterfaceInfo> interfaces;
    ASSERT_TRUE(ListHidInterfaces(interfaces));
    std::wstring path;
    for (const auto& i : interfaces)
      if (i.collection && i.node.vendorId == 0x320F && i.collection->usagePage >= 0xFF00) path = i.path;
    ASSERT_TRUE(channel_.Open(path, false));
    ASSERT_EQ(protocol_.ReadKeyboardConfiguration(), 1);
  }
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }
  static bool WaitFor(const std::function<bool()>& done) {
    const auto until = Clock::now() + 3s;
    while (Clock::now() < until && !done()) std::this_thread::sleep_for(5ms);
    return done();
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> device_;
  DeviceCommandChannel channel_;
  KeyboardDeviceProtocol protocol_{channel_};
};

TEST_F(KeyboardLightStreamTest, ChangedFramesReachTheKeyboardsLeds) {
  lighting::KeyboardLightSink sink(protocol_);
  lighting::LightStreamWorker worker(sink, lighting::LightStreamPace{16667us, 5s, 100ms});
  ASSERT_TRUE(worker.Start());
  std::vector<KeyLight> keys(kKeyPositions);
  keys[0] = {0, 0xFF, 0, 0xC3};  // Esc
  worker.Submit(lighting::KeyboardLightFrame(keys, protocol_.Leds()));
  ASSERT_TRUE(WaitFor([&] { return worker.FramesSent() == 1; }));
  const auto streamed = device_->ReadArea(DeviceArea::LightStream, 0, kKeyPositions);
  EXPECT_EQ(streamed[protocol_.Leds()[0]], 0xC3);
  EXPECT_EQ(std::count(streamed.begin(), streamed.end(), 0), static_cast<long>(kKeyPositions) - 1);

  // The same frame again: nothing is sent before the keep-alive.
  worker.Submit(lighting::KeyboardLightFrame(keys, protocol_.Leds()));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(worker.FramesSent(), 1u);
  worker.Stop();
  EXPECT_EQ(worker.End(), lighting::StreamEnd::Stopped);
}

TEST_F(KeyboardLightStreamTest, AFrameOfAnotherSizeEndsTheStream) {
  lighting::KeyboardLightSink sink(protocol_);
  lighting::LightStreamWorker worker(sink);
  ASSERT_TRUE(worker.Start());
  worker.Submit(lighting::LightFrame{{std::vector<uint8_t>(12, 1)}});
  EXPECT_TRUE(WaitFor([&] { return worker.End() == lighting::StreamEnd::DeviceGone; }));
  worker.Stop();
}

}  // namespace
}  // namespace zodez
