#pragma once
// A node source for tests: nodes are plain data, an open node is one end of a
// SOCK_SEQPACKET socket pair (one message = one report), the test holds the
// device end.

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_node_source.h"

namespace zodez::test {

class FakeHidSource : public IHidNodeSource {
 public:
  ~FakeHidSource() override;

  void AddNode(const HidNodeInfo& info);
  void RemoveNode(const std::string& nodeId);  // unplug: open ends see a hang-up
  void FailOpens(const std::string& nodeId, int error);  // 0 to stop failing

  // Sends one input report from the device to every open host end.
  void SendReport(const std::string& nodeId, const std::vector<uint8_t>& report);
  // The next report a host wrote to the node; empty when none arrives in time.
  std::vector<uint8_t> ReceiveReport(const std::string& nodeId, int timeoutMs = 1000);
  int OpenCount(const std::string& nodeId);

  bool ListNodes(std::vector<HidNodeInfo>& nodes) override;
  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override;
  int ChangeEventFd() override { return -1; }
  void AcknowledgeChanges() override {}

 private:
  struct Node {
    HidNodeInfo info;
    int failWith = 0;
    std::vector<int> deviceEnds;
  };
  std::mutex mutex_;
  std::map<std::string, Node> nodes_;
};

HidNodeInfo MakeNode(const std::string& nodeId, uint16_t vendor, uint16_t product, int interfaceNumber,
                     const std::vector<uint8_t>& descriptor);

}  // namespace zodez::test
