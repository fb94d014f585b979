/*
 * Stands in for a device's command interface: as an IHidNodeSource it lists one node with the
 * vendor collection, and OpenNode hands out duplicates of the host end of a SEQPACKET socket pair.
 * A thread in Serve polls the device end and a stop eventfd, records each request, asks the
 * current responder for answers and writes them back; the default responder echoes through
 * EchoAnswer. The destructor signals the eventfd, joins the thread and closes all three
 * descriptors.
 */
#include "fake_command_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zodez::testing {
namespace {

// Vendor page 0xFF1C, usage 0x92, report 0x04 with 63 data bytes each way.
const std::vector<uint8_t> kVendorCollection = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0,
};

bool IsRead(uint8_t command) {
  switch (static_cast<CommandCode>(command)) {
    case CommandCode::ReadDeviceInfo:
    case CommandCode::ReadMemory:
    case CommandCode::ReadKeyTable:
    case CommandCode::ReadStatusMemory:
    case CommandCode::ReadKeyLedMap:
      return true;
    default:
      return false;
  }
}

}  // namespace

FakeCommandDevice::FakeCommandDevice() {
  int fds[2];
  // SEQPACKET keeps message boundaries, so each read in Serve gets one request and each answer
  // arrives as one packet; only the host end is made non-blocking.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
    hostFd_ = fds[0];
    deviceFd_ = fds[1];
    ::fcntl(hostFd_, F_SETFL, ::fcntl(hostFd_, F_GETFL) | O_NONBLOCK);
  }
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  responder_ = [](const Packet& request) { return std::vector<Answer>{EchoAnswer(request)}; };
  thread_ = std::thread(&FakeCommandDevice::Serve, this);
}

FakeCommandDevice::~FakeCommandDevice() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
  thread_.join();
  ::close(stopFd_);
  ::close(hostFd_);
  ::close(deviceFd_);
}

// Read commands get a payload counting up from the little-endian offset, so offset 0x0123 fills
// bytes 0x23, 0x24, 0x25 and so on, wrapping after 0xFF; other commands come back as the request
// with its status byte set to 0.
Packet FakeCommandDevice::EchoAnswer(const Packet& request) {
  Packet answer = request;
  answer[CommandPacket::kStatusAt] = 0;
  if (IsRead(request[CommandPacket::kCommandAt])) {
    const unsigned offset =
        request[CommandPacket::kOffsetLowAt] | (request[CommandPacket::kOffsetHighAt] << 8);
    for (size_t i = 0; i < CommandPacket::kMaxPayload; ++i) {
      answer[CommandPacket::kPayloadAt + i] = static_cast<uint8_t>((offset + i) & 0xFF);
    }
  }
  return answer;
}

void FakeCommandDevice::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(lock_);
  responder_ = std::move(responder);
}

std::vector<Packet> FakeCommandDevice::Received() const {
  std::lock_guard<std::mutex> lock(lock_);
  return received_;
}

bool FakeCommandDevice::ListNodes(std::vector<HidNodeInfo>& nodes) {
  HidNodeInfo node;
  node.nodeId = kNodeId;
  node.vendorId = 0x320F;
  node.productId = 0x221F;
  node.interfaceNumber = 1;
  node.reportDescriptor = kVendorCollection;
  nodes.push_back(std::move(node));
  return true;
}

int FakeCommandDevice::OpenNode(const std::string& nodeId, HidAccess access,
                                std::error_code& error) {
  if (nodeId != kNodeId) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return -1;
  }
  if (access == HidAccess::None) return 0;
  // Each open returns a new close-on-exec duplicate, so the caller may close it without closing
  // hostFd_.
  const int fd = ::fcntl(hostFd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) error = std::error_code(errno, std::generic_category());
  return fd;
}

void FakeCommandDevice::Serve() {
  for (;;) {
    pollfd fds[2] = {{deviceFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    // The stop event is checked before data, so a pending request is dropped once the destructor
    // signals.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    Packet request{};
    if (::read(deviceFd_, request.data(), request.size()) <= 0) continue;
    Responder responder;
    {
      std::lock_guard<std::mutex> lock(lock_);
      received_.push_back(request);
      // The responder is copied under the lock and called outside it, so SetResponder can run
      // while an answer is being built.
      responder = responder_;
    }
    for (const Answer& answer : responder(request)) {
      [[maybe_unused]] ssize_t n = ::write(deviceFd_, answer.data.data(), answer.length);
    }
  }
}

}  // namespace zodez::testing
