// HID transport costs: parsing the report descriptors the supported devices
// present, and one 64-byte report written and its echo read back through
// WriteHidReport/ReadHidReport on a socket pair standing in for the node.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "device/hid_transport.h"
#include "emulator/report_descriptors.h"

namespace zodez {
namespace {

// Each iteration parses the whole descriptor. A failed parse marks the row skipped with the
// parser's own error text. Bytes processed is iterations times descriptor length, so the row
// reports parse throughput.
void ParseDescriptor(benchmark::State& state, const std::vector<uint8_t>& descriptor) {
  for (auto _ : state) {
    HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
    if (!parse.ok()) state.SkipWithError(parse.error.c_str());
    benchmark::DoNotOptimize(parse);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * descriptor.size()));
}
// One row per descriptor; the second argument names the row, and the descriptor is built once when
// the benchmark is registered.
BENCHMARK_CAPTURE(ParseDescriptor, pointer, emulated::PointerDescriptor());
BENCHMARK_CAPTURE(ParseDescriptor, control_interface_4_collections,
                  emulated::ControlInterfaceDescriptor(emulated::kVendorUsagePage));
BENCHMARK_CAPTURE(ParseDescriptor, headset, emulated::HeadsetDescriptor(emulated::kConsumerUsagePage));

// One node whose open gives the host end of a SOCK_SEQPACKET pair; a thread
// on the device end sends every report straight back.
class EchoNodeSource : public IHidNodeSource {
 public:
  EchoNodeSource() {
    int ends[2];
    // SOCK_SEQPACKET keeps message boundaries, so one read returns exactly one report. If the pair
    // cannot be made, both ends stay -1, no echo thread starts and OpenNode fails with
    // no_such_device.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0) {
      host_ = ends[0];
      device_ = ends[1];
      echo_ = std::thread([this] { Echo(); });
    }
  }
  // Setting stop_ before join works because Echo rechecks it after each poll of at most 50 ms. The
  // ends are closed only after the join, so the thread never polls a closed descriptor.
  ~EchoNodeSource() override {
    stop_ = true;
    if (echo_.joinable()) echo_.join();
    if (host_ >= 0) ::close(host_);
    if (device_ >= 0) ::close(device_);
  }
  EchoNodeSource(const EchoNodeSource&) = delete;
  EchoNodeSource& operator=(const EchoNodeSource&) = delete;

  // A single node whose vendor, product and interface number match the path ReportRoundTrip opens.
  bool ListNodes(std::vector<HidNodeInfo>& nodes) override {
    HidNodeInfo node;
    node.nodeId = "echo/1";
    node.vendorId = 0x320F;
    node.productId = 0x221F;
    node.interfaceNumber = 1;
    node.reportDescriptor = emulated::ControlInterfaceDescriptor(emulated::kVendorUsagePage);
    nodes = {node};
    return true;
  }
  // Opening with no access returns 0 and no descriptor. Otherwise the caller gets a dup, so
  // closing it leaves host_ open for later opens and for the destructor.
  int OpenNode(const std::string&, HidAccess access, std::error_code& error) override {
    if (access == HidAccess::None) return 0;
    int fd = host_ >= 0 ? ::dup(host_) : -1;
    if (fd < 0) error = std::make_error_code(std::errc::no_such_device);
    return fd;
  }
  int ChangeEventFd() override { return -1; }
  void AcknowledgeChanges() override {}

 private:
  void Echo() {
    uint8_t report[128];
    while (!stop_) {
      pollfd fd{device_, POLLIN, 0};
      // A timeout or a poll error just loops back to recheck stop_.
      if (::poll(&fd, 1, 50) <= 0) continue;
      ssize_t got = ::read(device_, report, sizeof report);
      // A short write ends the thread, and later reads then time out.
      if (got > 0 && ::write(device_, report, static_cast<size_t>(got)) != got) return;
    }
  }

  int host_ = -1;
  int device_ = -1;
  std::atomic<bool> stop_{false};
  std::thread echo_;
};

void ReportRoundTrip(benchmark::State& state) {
  auto source = std::make_shared<EchoNodeSource>();
  SetHidNodeSource(source);
  {
    HidDeviceRecord record;
    if (!OpenHidDevice(record, L"echo/1#vid_320f&pid_221f&mi_01&col04", true, true, true, false)) {
      state.SkipWithError("open failed");
    }
    uint8_t out[64] = {emulated::kCommandReportId, 0x01};
    uint8_t in[64] = {};
    for (auto _ : state) {
      uint32_t written = 0;
      uint32_t got = 0;
      if (!WriteHidReport(record, out, sizeof out, 1000, &written) ||
          !ReadHidReport(record, in, sizeof in, 1000, &got) || got != sizeof in) {
        state.SkipWithError("round trip failed");
        break;
      }
      benchmark::DoNotOptimize(in);
    }
  }
  SetHidNodeSource(nullptr);
}
// Real time is used because most of a round trip is spent waiting on the echo thread, not using
// the benchmark thread's CPU.
BENCHMARK(ReportRoundTrip)->UseRealTime();

}  // namespace
}  // namespace zodez
