// The mouse's settings write end to end: record built, sent as begin, two
// chunks and end over the command channel to the emulated mouse on the
// virtual bus, each packet answered. Counters give the packets per write.
// The end-of-transfer command waits 10 ms before it is sent, so wall time,
// not CPU time, is what a user sees.
#include <benchmark/benchmark.h>

#include <string>

#include "device/device_tables.h"
#include "emulator/emulated_devices.h"
#include "protocol/zodez_protocol.h"

namespace {

using namespace zodez;

ZodezSettingsValues TypicalSettings() {
  ZodezSettingsValues v;
  for (uint16_t i = 0; i < kDpiStageCount; ++i)
    v.stages.push_back({1, 0, static_cast<uint16_t>(8 * i + 7), static_cast<uint16_t>(8 * i + 7),
                        0xFF, static_cast<uint8_t>(40 * i), 0});
  v.activeStage = 2;
  v.pollingIndex = 3;
  v.liftOffIndex = 1;
  v.light = LightSettings{2, 4, 2, 0, 0, 0x20, 0x80, 0xFF, {}};
  return v;
}

// The emulated mouse with an open command channel and its configuration read.
struct EmulatedMouse {
  EmulatedMouse() {
    std::string error;
    bus = CreateEmulatedBus("mouse", error);
    if (!bus) return;
    SetHidNodeSource(bus);
    device = bus->FindDevice(EmulatedKind::Mouse);
    ready = device && channel.Open(EmulatedMouseCommandPath(), false) &&
            protocol.ReadZodezConfiguration() == kResultOk;
    if (device) device->ClearReceived();
  }
  ~EmulatedMouse() {
    channel.Close();
    SetHidNodeSource(nullptr);
  }
  std::size_t Packets() const { return device ? device->ReceivedPackets().size() : 0; }

  std::shared_ptr<EmulatedBus> bus;
  std::shared_ptr<EmulatedDevice> device;
  DeviceCommandChannel channel;
  FixedScreenInfo screen{{1920, 1080}};
  ZodezDeviceProtocol protocol{channel, screen};
  bool ready = false;
};

void BM_WriteZodezSettings(benchmark::State& state) {
  EmulatedMouse mouse;
  if (!mouse.ready) {
    state.SkipWithError("emulated mouse not reachable");
    return;
  }
  const ZodezSettingsValues values = TypicalSettings();
  for (auto _ : state) {
    if (mouse.protocol.WriteZodezSettingsWithScreen(values) != kResultOk) {
      state.SkipWithError("settings write failed");
      return;
    }
  }
  state.counters["packets"] = benchmark::Counter(static_cast<double>(mouse.Packets()),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteZodezSettings)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
