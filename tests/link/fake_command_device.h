#pragma once
// A scripted device behind a fake node source for channel tests: one node
// with the vendor collection (report 0x04, 64 bytes each way) on a
// SOCK_SEQPACKET socket pair, a device thread that logs every packet it
// receives and answers with what the test's responder returns.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/command_packet.h"
#include "device/hid_node_source.h"

namespace zodez::testing {

using Packet = std::array<uint8_t, CommandPacket::kSize>;

// One input report the device sends; shorter than a packet when `length` says so.
struct Answer {
  Answer(const Packet& packet, size_t bytes = CommandPacket::kSize) : data(packet), length(bytes) {}
  Packet data;
  size_t length;
};

class FakeCommandDevice : public IHidNodeSource {
 public:
  // Answers for one request: none (no answer), one, or several in a row.
  using Responder = std::function<std::vector<Answer>(const Packet& request)>;

  static constexpr const char* kNodeId = "fake/1";
  static std::wstring Path() { return L"fake/1#vid_320f&pid_221f&mi_01"; }

  FakeCommandDevice();
  ~FakeCommandDevice() override;

  // Answers echo the request with status 0; read commands carry the byte
  // (area offset + i) & 0xFF at payload position i.
  static Packet EchoAnswer(const Packet& request);

  void SetResponder(Responder responder);
  std::vector<Packet> Received() const;

  bool ListNodes(std::vector<HidNodeInfo>& nodes) override;
  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override;
  int ChangeEventFd() override { return -1; }
  void AcknowledgeChanges() override {}

 private:
  void Serve();

  int hostFd_ = -1;
  int deviceFd_ = -1;
  int stopFd_ = -1;
  mutable std::mutex lock_;
  Responder responder_;
  std::vector<Packet> received_;
  std::thread thread_;
};

}  // namespace zodez::testing
