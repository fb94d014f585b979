/*
 * Keeps fake HID nodes in a map keyed by node id. Each entry holds the node's info, an errno to
 * fail opens with, and the device ends of the socket pairs OpenNode has made. OpenNode hands the
 * host end of a new SEQPACKET pair to the caller and keeps the other end. SendReport writes
 * reports to the kept ends for the host to read, and ReceiveReport polls them for reports the host
 * wrote. One mutex guards the map, and ReceiveReport holds it only while copying the ends. Entries
 * made by operator[] in FailOpens, SendReport or ReceiveReport have an empty node id, so ListNodes
 * and OpenNode ignore them until AddNode fills them.
 */
#include "fake_hid_source.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zodez::test {

HidNodeInfo MakeNode(const std::string& nodeId, uint16_t vendor, uint16_t product, int interfaceNumber,
                     const std::vector<uint8_t>& descriptor) {
  HidNodeInfo info;
  info.nodeId = nodeId;
  info.vendorId = vendor;
  info.productId = product;
  // Every node reports version 0x0102, which the transport tests read back as the opened device's
  // version number.
  info.versionNumber = 0x0102;
  info.interfaceNumber = interfaceNumber;
  info.reportDescriptor = descriptor;
  return info;
}

// Closes only the kept device ends; each host end belongs to the caller OpenNode returned it to.
FakeHidSource::~FakeHidSource() {
  for (auto& [id, node] : nodes_) {
    for (int fd : node.deviceEnds) ::close(fd);
  }
}

void FakeHidSource::AddNode(const HidNodeInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the info is replaced, so a re-added node keeps its failWith and any ends already open.
  nodes_[info.nodeId].info = info;
}

void FakeHidSource::RemoveNode(const std::string& nodeId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = nodes_.find(nodeId);
  if (found == nodes_.end()) return;
  // Closing the device ends is what makes the open host ends see a hang-up.
  for (int fd : found->second.deviceEnds) ::close(fd);
  nodes_.erase(found);
}

void FakeHidSource::FailOpens(const std::string& nodeId, int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Works before AddNode too, leaving an entry with empty info that stays hidden.
  nodes_[nodeId].failWith = error;
}

void FakeHidSource::SendReport(const std::string& nodeId, const std::vector<uint8_t>& report) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : nodes_[nodeId].deviceEnds) {
    // MSG_NOSIGNAL makes a send to an end whose host side is closed return an error instead of
    // raising SIGPIPE. The result is ignored, and each send is one SEQPACKET message, so one
    // report.
    [[maybe_unused]] ssize_t sent = ::send(fd, report.data(), report.size(), MSG_NOSIGNAL);
  }
}

std::vector<uint8_t> FakeHidSource::ReceiveReport(const std::string& nodeId, int timeoutMs) {
  std::vector<int> ends;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Polling runs on a copy made under the lock, so other threads can send or open during the
    // wait.
    ends = nodes_[nodeId].deviceEnds;
  }
  std::vector<pollfd> fds;
  for (int fd : ends) fds.push_back({fd, POLLIN, 0});
  // With no open ends this returns empty at once; a poll timeout or error also returns empty.
  if (fds.empty() || ::poll(fds.data(), fds.size(), timeoutMs) <= 0) return {};
  for (const pollfd& p : fds) {
    if (p.revents & POLLIN) {
      // The buffer is shrunk to the bytes recv returned; zero or an error gives an empty vector.
      std::vector<uint8_t> report(70000);
      ssize_t got = ::recv(p.fd, report.data(), report.size(), MSG_DONTWAIT);
      report.resize(got > 0 ? static_cast<size_t>(got) : 0);
      return report;
    }
  }
  return {};
}

int FakeHidSource::OpenCount(const std::string& nodeId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = nodes_.find(nodeId);
  return found == nodes_.end() ? 0 : static_cast<int>(found->second.deviceEnds.size());
}

bool FakeHidSource::ListNodes(std::vector<HidNodeInfo>& nodes) {
  std::lock_guard<std::mutex> lock(mutex_);
  nodes.clear();
  for (const auto& [id, node] : nodes_) {
    if (!node.info.nodeId.empty()) nodes.push_back(node.info);
  }
  return true;
}

int FakeHidSource::OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = nodes_.find(nodeId);
  if (found == nodes_.end() || found->second.info.nodeId.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return -1;
  }
  // This check comes before the HidAccess::None case, so presence-only opens fail with the set
  // error too.
  if (found->second.failWith != 0) {
    error = std::error_code(found->second.failWith, std::generic_category());
    return -1;
  }
  // None means presence only: 0 signals success and no socket pair is made.
  if (access == HidAccess::None) return 0;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::error_code(errno, std::generic_category());
    return -1;
  }
  // The device end is kept for SendReport and ReceiveReport; the caller gets the host end.
  found->second.deviceEnds.push_back(ends[1]);
  return ends[0];
}

}  // namespace zodez::test
