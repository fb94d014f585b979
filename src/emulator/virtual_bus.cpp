/*
 * Runs emulated devices on a virtual bus. Plugged devices live in one mutex-guarded list. A
 * background thread rebuilds its poll set on each pass from the wake eventfd plus every device
 * connection. It hands each received output report to that device's firmware and delivers the
 * answers at once, or queues delayed ones by due time. The change eventfd is raised on plug and
 * unplug and by the devices themselves, and the host drains it through AcknowledgeChanges.
 */
#include "emulator/virtual_bus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "device/hid_report_descriptor.h"
#include "emulator/device_internal.h"

namespace zodez {

namespace {

using Clock = std::chrono::steady_clock;

// Reports taken from one connection per pass, so one busy host cannot
// starve the others.
constexpr int kReportsPerPass = 64;

// Adds one to the eventfd counter. The fd is non-blocking, so a write that cannot complete is
// dropped rather than waited on.
void Signal(int eventFd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = ::write(eventFd, &one, sizeof one);
}

// A read returns and zeroes the whole counter, so any number of signals is cleared at once. When
// nothing is pending, the non-blocking read simply fails.
void Drain(int eventFd) {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t ignored = ::read(eventFd, &count, sizeof count);
}

// An eventfd shared with the devices, which may outlive the bus.
struct SharedEvent {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  SharedEvent() = default;
  SharedEvent(const SharedEvent&) = delete;
  SharedEvent& operator=(const SharedEvent&) = delete;
  ~SharedEvent() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct EmulatedBus::Impl {
  struct LateAnswer {
    // Weak, so a queued answer never keeps its device alive; an answer whose device has gone is
    // skipped.
    std::weak_ptr<EmulatedDevice> device;
    int interfaceNumber = 0;
    std::vector<uint8_t> report;
  };

  mutable std::mutex mutex;  // devices, nextNode, lateAnswers
  std::vector<std::shared_ptr<EmulatedDevice>> devices;
  uint64_t nextNode = 1;
  std::multimap<Clock::time_point, LateAnswer> lateAnswers;

  // Shared because each plugged device's callback holds this pointer, which keeps the descriptor
  // open for a device that outlives the bus.
  std::shared_ptr<SharedEvent> change = std::make_shared<SharedEvent>();  // plug, unplug, descriptors
  const int changeFd = change->fd;
  SharedEvent wake;  // the bus thread re-reads its connections
  const int wakeFd = wake.fd;
  std::atomic<bool> stop{false};
  std::thread thread;

  // Called with the mutex held. Node numbers only grow, so ids are never reused on this bus: a
  // first device with two interfaces gets virtual/1 and virtual/2, and the next device starts at
  // virtual/3.
  std::vector<std::string> NewNodeIds(size_t count) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < count; ++i) ids.push_back("virtual/" + std::to_string(nextNode++));
    return ids;
  }

  std::shared_ptr<EmulatedDevice> FindByNode(const std::string& nodeId, HidNodeInfo* info) const {
    std::lock_guard<std::mutex> lock(mutex);
    HidNodeInfo scratch;
    for (const auto& device : devices) {
      if (device->internal().Describe(nodeId, info ? *info : scratch)) return device;
    }
    return nullptr;
  }

  bool Remove(const std::shared_ptr<EmulatedDevice>& device) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto found = std::find(devices.begin(), devices.end(), device);
      if (found == devices.end()) return false;
      devices.erase(found);
      // The change is signalled before the connections drop, so whoever sees
      // a read fail for the unplug also finds the change event set.
      Signal(changeFd);
      device->internal().Disconnect();
    }
    Signal(wakeFd);
    return true;
  }

  void Run();
  int PollTimeoutMs() const;
  void ServeConnection(const WatchedConnection& watched, short revents, std::vector<uint8_t>& buffer);
  void Act(const std::shared_ptr<EmulatedDevice>& device, int interfaceNumber, emulated::FirmwareOutcome outcome);
  void DeliverDueAnswers();
};

// A timeout of -1 makes poll wait without limit when nothing is queued. Otherwise the wait lasts
// until the earliest answer is due, rounded up so poll does not wake early (2.3 ms left gives 3),
// and is clamped between 0 and a minute.
int EmulatedBus::Impl::PollTimeoutMs() const {
  std::lock_guard<std::mutex> lock(mutex);
  if (lateAnswers.empty()) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(lateAnswers.begin()->first - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

void EmulatedBus::Impl::Run() {
  std::vector<uint8_t> buffer(kHidMaxReportBytes + 1);
  while (!stop.load()) {
    std::vector<WatchedConnection> watched;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The connection list is rebuilt under the lock on each pass, and poll then runs without the
      // lock, so plugs and opens can proceed while the thread waits.
      for (const auto& device : devices) device->internal().AppendConnections(device, watched);
    }
    std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
    for (const WatchedConnection& w : watched) fds.push_back({w.connection->fd, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), PollTimeoutMs());
    if (ready < 0 && errno != EINTR) {
      // Out of resources for the moment: keep serving rather than go deaf.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (fds[0].revents & POLLIN) Drain(wakeFd);
    // fds[i + 1] matches watched[i]. After an EINTR, ready is negative and no connection is
    // served, but due answers are still delivered below.
    for (size_t i = 0; ready > 0 && i < watched.size(); ++i) {
      if (fds[i + 1].revents != 0) ServeConnection(watched[i], fds[i + 1].revents, buffer);
    }
    DeliverDueAnswers();
  }
}

void EmulatedBus::Impl::ServeConnection(const WatchedConnection& watched, short revents,
                                        std::vector<uint8_t>& buffer) {
  // Reads at most kReportsPerPass datagrams per call. A hang-up or error still enters the loop, so
  // the failing recv can drop the connection.
  for (int n = 0; n < kReportsPerPass && (revents & (POLLIN | POLLHUP | POLLERR)); ++n) {
    ssize_t got = ::recv(watched.connection->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    // EAGAIN means the socket is empty for now. EINTR likewise leaves the rest for the next pass.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {  // the host closed its end, or the device was unplugged
      watched.device->internal().DropConnection(watched.connection);
      return;
    }
    std::span<const uint8_t> report(buffer.data(), static_cast<size_t>(got));
    Act(watched.device, watched.interfaceNumber,
        watched.device->internal().firmware.Receive(watched.interfaceNumber, report));
  }
}

void EmulatedBus::Impl::Act(const std::shared_ptr<EmulatedDevice>& device, int interfaceNumber,
                            emulated::FirmwareOutcome outcome) {
  // An unplug outcome removes the device and discards any answers that came with it.
  if (outcome.unplug) {
    Remove(device);
    return;
  }
  for (emulated::FirmwareAnswer& answer : outcome.answers) {
    if (answer.delayMs == 0) {
      device->internal().Deliver(interfaceNumber, answer.report);
      continue;
    }
    // Delayed answers are queued by due time. Only the bus thread runs this, so the next
    // PollTimeoutMs sees them without a wake. Answers with equal due times keep their queueing
    // order.
    std::lock_guard<std::mutex> lock(mutex);
    lateAnswers.emplace(Clock::now() + std::chrono::milliseconds(answer.delayMs),
                        LateAnswer{device, interfaceNumber, std::move(answer.report)});
  }
}

void EmulatedBus::Impl::DeliverDueAnswers() {
  std::vector<LateAnswer> due;
  {
    std::lock_guard<std::mutex> lock(mutex);
    const auto now = Clock::now();
    // Due answers are moved out under the lock and delivered after it is released.
    while (!lateAnswers.empty() && lateAnswers.begin()->first <= now) {
      due.push_back(std::move(lateAnswers.begin()->second));
      lateAnswers.erase(lateAnswers.begin());
    }
  }
  for (const LateAnswer& answer : due) {
    if (auto device = answer.device.lock()) device->internal().Deliver(answer.interfaceNumber, answer.report);
  }
}

// ---- the bus -----------------------------------------------------------------

EmulatedBus::EmulatedBus() : impl_(std::make_unique<Impl>()) {
  // The raw Impl pointer stays valid because the destructor joins the thread before impl_ is
  // destroyed.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

EmulatedBus::~EmulatedBus() {
  // Stop, wake and join come before the disconnects, so the thread no longer touches any
  // connection when the remaining devices drop theirs.
  impl_->stop.store(true);
  Signal(impl_->wakeFd);
  if (impl_->thread.joinable()) impl_->thread.join();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (const auto& device : impl_->devices) device->internal().Disconnect();
}

std::shared_ptr<EmulatedDevice> EmulatedBus::Plug(EmulatedKind kind) {
  auto device = std::make_shared<EmulatedDevice>(std::make_unique<EmulatedDevice::Internal>(ModelOf(kind)));
  return Replug(device) ? device : nullptr;
}

bool EmulatedBus::Replug(const std::shared_ptr<EmulatedDevice>& device) {
  if (!device) return false;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (device->Plugged() || std::find(impl_->devices.begin(), impl_->devices.end(), device) != impl_->devices.end()) {
      return false;
    }
    // Gives one new node id per interface of the device's model, plus a callback the device uses
    // to raise the change event.
    device->internal().PlugIn(impl_->NewNodeIds(device->internal().model.interfaces.size()),
                              [change = impl_->change] { Signal(change->fd); });
    impl_->devices.push_back(device);
  }
  // The change event tells hosts to rescan; the wake makes the thread poll the new device's
  // connections.
  Signal(impl_->changeFd);
  Signal(impl_->wakeFd);
  return true;
}

bool EmulatedBus::Unplug(const std::shared_ptr<EmulatedDevice>& device) { return impl_->Remove(device); }

std::vector<std::shared_ptr<EmulatedDevice>> EmulatedBus::Devices() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->devices;
}

std::shared_ptr<EmulatedDevice> EmulatedBus::FindDevice(EmulatedKind kind) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (const auto& device : impl_->devices) {
    if (device->Kind() == kind) return device;
  }
  return nullptr;
}

bool EmulatedBus::ListNodes(std::vector<HidNodeInfo>& nodes) {
  nodes.clear();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (const auto& device : impl_->devices) device->internal().AppendNodes(nodes);
  return true;
}

bool EmulatedBus::DescribeNode(const std::string& nodeId, HidNodeInfo& info) {
  return impl_->FindByNode(nodeId, &info) != nullptr;
}

int EmulatedBus::OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) {
  error.clear();
  std::shared_ptr<EmulatedDevice> device = impl_->FindByNode(nodeId, nullptr);
  if (!device) {
    error = std::error_code(ENOENT, std::generic_category());
    return -1;
  }
  // With no access requested, the call only confirms that the node exists and returns 0 without
  // opening anything.
  if (access == HidAccess::None) return 0;
  int fd = device->internal().Open(nodeId, access);
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category());
    return -1;
  }
  // Woken so the bus thread adds the newly opened socket end to its poll set.
  Signal(impl_->wakeFd);
  return fd;
}

int EmulatedBus::ChangeEventFd() { return impl_->changeFd; }

// Zeroes the counter, so polls on the change fd stop reporting ready until the next signal.
void EmulatedBus::AcknowledgeChanges() { Drain(impl_->changeFd); }

}  // namespace zodez
