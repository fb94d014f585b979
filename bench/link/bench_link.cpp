// Device link costs: command packets and key table writes through the real
// transport, discovery's CPU use while nothing changes, and the time from a
// plug to the slot-arrived message.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "device/command_channel.h"
#include "device/discovery.h"
#include "emulator/emulated_devices.h"
#include "fake_command_device.h"

namespace zodez {
namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

std::shared_ptr<EmulatedBus> MakeBus(const std::string& kinds) {
  std::string error;
  auto bus = CreateEmulatedBus(kinds, error);
  if (!bus) {
    std::fprintf(stderr, "emulated bus: %s\n", error.c_str());
    std::abort();
  }
  return bus;
}

// The vendor collection of a device of the current source.
std::wstring CommandInterfacePath(uint16_t vendorId, uint16_t productId) {
  std::vector<HidInterfaceInfo> interfaces;
  ListHidInterfaces(interfaces);
  for (const HidInterfaceInfo& info : interfaces) {
    if (info.node.vendorId == vendorId && info.node.productId == productId && info.collection &&
        info.collection->usagePage == 0xFF1C) {
      return info.path;
    }
  }
  return L"";
}

void OpenOrDie(DeviceCommandChannel& channel, const std::wstring& path) {
  if (path.empty() || !channel.Open(path, false)) {
    std::fprintf(stderr, "cannot open the command interface\n");
    std::abort();
  }
}

// Host thread CPU per iteration is Google Benchmark's CPU column; the device
// side (the bus or device thread) is the rest of the process's CPU.
void ReportDeviceSideCpu(benchmark::State& state, double processBefore, double threadBefore) {
  const double device = (CpuSeconds(RUSAGE_SELF) - processBefore) - (CpuSeconds(RUSAGE_THREAD) - threadBefore);
  state.counters["device_side_us"] =
      benchmark::Counter(device * 1e6 / double(state.iterations()));
}

// One command packet (BeginTransfer: write, answer, echo match) to the
// emulated mouse.
void BM_CommandPacket_EmulatedMouse(benchmark::State& state) {
  auto bus = MakeBus("mouse");
  SetHidNodeSource(bus);
  DeviceCommandChannel channel;
  OpenOrDie(channel, CommandInterfacePath(0x320F, 0x221F));
  const double process = CpuSeconds(RUSAGE_SELF);
  const double thread = CpuSeconds(RUSAGE_THREAD);
  for (auto _ : state) {
    if (channel.BeginTransfer() != kResultOk) state.SkipWithError("no answer");
  }
  ReportDeviceSideCpu(state, process, thread);
  channel.Close();
  SetHidNodeSource(nullptr);
}
BENCHMARK(BM_CommandPacket_EmulatedMouse)->Unit(benchmark::kMicrosecond);

// A 512-byte key table (ten packets) to a scripted device that echoes every
// packet from its own thread, through the same transport and socket pair
// the bus uses. No emulated device has a key table that long.
void BM_KeyTableWrite512_ScriptedDevice(benchmark::State& state) {
  auto device = std::make_shared<testing::FakeCommandDevice>();
  SetHidNodeSource(device);
  DeviceCommandChannel channel;
  OpenOrDie(channel, testing::FakeCommandDevice::Path());
  std::vector<uint8_t> table(512);
  std::iota(table.begin(), table.end(), 0);
  channel.SetBlockLength(512);
  const double process = CpuSeconds(RUSAGE_SELF);
  const double thread = CpuSeconds(RUSAGE_THREAD);
  for (auto _ : state) {
    if (channel.WriteKeyTable(table, 0) != kResultOk) state.SkipWithError("write failed");
  }
  ReportDeviceSideCpu(state, process, thread);
  channel.Close();
  SetHidNodeSource(nullptr);
}
BENCHMARK(BM_KeyTableWrite512_ScriptedDevice)->Unit(benchmark::kMicrosecond);

// The emulated keyboard's whole key table (132 keys, 396 bytes, 8 packets),
// stored by its firmware.
void BM_KeyTableWriteFull_EmulatedKeyboard(benchmark::State& state) {
  auto bus = MakeBus("keyboard");
  SetHidNodeSource(bus);
  auto keyboard = bus->FindDevice(EmulatedKind::Keyboard);
  DeviceCommandChannel channel;
  OpenOrDie(channel, CommandInterfacePath(keyboard->VendorId(), keyboard->ProductId()));
  DeviceInfoRecord info;
  if (channel.ReadDeviceInfo(info) != kResultOk || channel.SetBlockLength(uint32_t(info.keyTableLength())) != 1) {
    state.SkipWithError("no device information");
    return;
  }
  std::vector<uint8_t> table(info.keyTableLength());
  std::iota(table.begin(), table.end(), 0);
  const double process = CpuSeconds(RUSAGE_SELF);
  const double thread = CpuSeconds(RUSAGE_THREAD);
  for (auto _ : state) {
    if (channel.WriteKeyTable(table, 0) != kResultOk) state.SkipWithError("write failed");
    keyboard->ClearReceived();
  }
  state.counters["bytes"] = double(table.size());
  ReportDeviceSideCpu(state, process, thread);
  channel.Close();
  SetHidNodeSource(nullptr);
}
BENCHMARK(BM_KeyTableWriteFull_EmulatedKeyboard)->Unit(benchmark::kMicrosecond);

// Counts what discovery asks of the bus; can hide the bus's change event to
// show the cost of the 100 ms polling fallback.
class CountingSource : public IHidNodeSource {
 public:
  CountingSource(std::shared_ptr<IHidNodeSource> inner, bool changeEvents)
      : inner_(std::move(inner)), changeEvents_(changeEvents) {}
  bool ListNodes(std::vector<HidNodeInfo>& nodes) override {
    ++enumerations;
    return inner_->ListNodes(nodes);
  }
  bool DescribeNode(const std::string& nodeId, HidNodeInfo& info) override {
    return inner_->DescribeNode(nodeId, info);
  }
  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override {
    ++opens;
    return inner_->OpenNode(nodeId, access, error);
  }
  int ChangeEventFd() override { return changeEvents_ ? inner_->ChangeEventFd() : -1; }
  void AcknowledgeChanges() override { inner_->AcknowledgeChanges(); }

  std::atomic<long> enumerations{0};
  std::atomic<long> opens{0};

 private:
  std::shared_ptr<IHidNodeSource> inner_;
  bool changeEvents_;
};

// Notes when each slot arrived or was removed.
class SlotClock : public IDiscoveryTarget {
 public:
  void SlotArrived(int slot) override { Note(slot, true); }
  void SlotRemoved(int slot) override { Note(slot, false); }
  void FirstScanDone() override {}

  // Waits until `slot` is in state `present`; the time it got there.
  Clock::time_point WaitFor(int slot, bool present) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return present_[size_t(slot)] == present; });
    return when_[size_t(slot)];
  }

 private:
  void Note(int slot, bool present) {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    present_[size_t(slot)] = present;
    when_[size_t(slot)] = now;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool present_[kInterfaceSlotCount] = {};
  Clock::time_point when_[kInterfaceSlotCount];
};

// Ten seconds of an idle machine with mouse, pad and headset present
// (slots 2-6 claimed; the keyboard rows carry vendor 0 and never are).
// Arg 1: woken by the bus's change event; arg 0: the polling fallback.
void BM_DiscoveryIdle10s(benchmark::State& state) {
  const bool changeEvents = state.range(0) == 1;
  auto source = std::make_shared<CountingSource>(MakeBus("mouse,pad,headset"), changeEvents);
  SetHidNodeSource(source);
  std::vector<DeviceSlot> slots(InterfaceSlotTable().begin(), InterfaceSlotTable().end());
  SlotClock clock;
  {
    Discovery discovery(slots, clock);
    discovery.Start();
    clock.WaitFor(6, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the arrival pass has ended
    for (auto _ : state) {
      source->enumerations = 0;
      source->opens = 0;
      const long switches = ContextSwitches();
      const double cpu = CpuSeconds(RUSAGE_SELF);
      std::this_thread::sleep_for(std::chrono::seconds(10));
      state.counters["process_cpu_ms"] = (CpuSeconds(RUSAGE_SELF) - cpu) * 1e3;
      state.counters["context_switches"] = double(ContextSwitches() - switches);
      state.counters["enumerations"] = double(source->enumerations.load());
      state.counters["node_opens"] = double(source->opens.load());
    }
    discovery.Stop();
  }
  SetHidNodeSource(nullptr);
}
BENCHMARK(BM_DiscoveryIdle10s)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From plugging the mouse to its command slot's arrival message (and, as a
// counter, to the notification slot's).
void BM_PlugToSlotArrived(benchmark::State& state) {
  auto bus = MakeBus("");
  SetHidNodeSource(bus);
  std::vector<DeviceSlot> slots(InterfaceSlotTable().begin(), InterfaceSlotTable().end());
  SlotClock clock;
  double worstMs = 0;
  double bothMs = 0;
  {
    Discovery discovery(slots, clock);
    discovery.Start();
    std::shared_ptr<EmulatedDevice> mouse;
    for (auto _ : state) {
      const auto plugged = Clock::now();
      if (mouse) {
        bus->Replug(mouse);
      } else {
        mouse = bus->Plug(EmulatedKind::Mouse);
      }
      const auto command = clock.WaitFor(2, true);
      const auto notification = clock.WaitFor(3, true);
      const double seconds = std::chrono::duration<double>(command - plugged).count();
      state.SetIterationTime(seconds);
      worstMs = std::max(worstMs, seconds * 1e3);
      bothMs += std::chrono::duration<double>(notification - plugged).count() * 1e3;
      bus->Unplug(mouse);
      clock.WaitFor(2, false);
      clock.WaitFor(3, false);
    }
    discovery.Stop();
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["both_slots_mean_ms"] = bothMs / double(state.iterations());
  SetHidNodeSource(nullptr);
}
BENCHMARK(BM_PlugToSlotArrived)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zodez
