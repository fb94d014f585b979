/*
 * Drives Discovery against FakeBus, an in-memory IHidNodeSource installed with SetHidNodeSource,
 * and checks the events a RecordingTarget collects. FakeBus keeps a locked list of nodes whose
 * report descriptors are built from Collection lists, raises an eventfd on each plug or unplug,
 * counts enumerations and opens, and can refuse opens or fail every enumeration.
 * DiscoveryTest::Start installs a bus, copies the slot table, starts Discovery and waits for the
 * first-scan event, so later event indexes start at 1. Tests plug and unplug DeviceShapes and
 * compare arrivals and removals with the slot numbers and path markers they expect.
 */
#include "device/discovery.h"

#include "recording_target.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zodez {
namespace {

using namespace std::chrono_literals;
using testing::Arrived;
using testing::Event;
using testing::Kind;
using testing::kFirstScanDone;
using testing::RecordingTarget;
using testing::Removed;
using Clock = std::chrono::steady_clock;

// ---- report descriptors --------------------------------------------------

struct Collection {
  uint16_t usagePage;
  uint8_t usage;
  uint8_t reportId;  // 0: the collection's reports carry no ID
};

// One application collection per entry, each with an 8-byte input and output report.
std::vector<uint8_t> Descriptor(const std::vector<Collection>& collections) {
  // Each collection's usage page is written low byte first, and the report ID item is added only
  // when reportId is not 0, so the pointer collection on interface 0 carries no ID.
  std::vector<uint8_t> d;
  for (const Collection& c : collections) {
    const std::vector<uint8_t> head = {0x06, uint8_t(c.usagePage & 0xFF), uint8_t(c.usagePage >> 8),
                                       0x09, c.usage, 0xA1, 0x01};
    d.insert(d.end(), head.begin(), head.end());
    if (c.reportId != 0) d.insert(d.end(), {0x85, c.reportId});
    d.insert(d.end(), {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81,
                       0x02, 0x09, 0x01, 0x91, 0x02, 0xC0});
  }
  return d;
}

// Report IDs 1 to 4 equal each collection's position on the mouse's interface 1.
const Collection kKeyboard{0x01, 0x06, 1};
const Collection kSystemControl{0x01, 0x80, 2};
const Collection kConsumer{0x0C, 0x01, 3};
const Collection kVendor{0xFF1C, 0x92, 4};

// A device is the nodes of its USB interfaces.
struct NodeShape {
  int interfaceNumber;
  std::vector<Collection> collections;
};
struct DeviceShape {
  uint16_t vendorId;
  uint16_t productId;
  std::vector<NodeShape> nodes;
};

// Pointer on interface 0; keyboard, system control, consumer control and the
// vendor collection on interface 1, so consumer is "&col03" and vendor "&col04".
DeviceShape Mouse(uint16_t vendor = 0x320F, uint16_t product = 0x221F,
                  Collection vendorCollection = kVendor) {
  return {vendor, product,
          {{0, {{0x01, 0x02, 0}}},
           {1, {kKeyboard, kSystemControl, kConsumer, vendorCollection}}}};
}
// The pad reuses the mouse layout with its own vendor and product ids, so its paths differ only in
// vid and pid; the headset has a single node on interface 3 holding only the consumer collection.
DeviceShape Pad() { return Mouse(0x0C45, 0x6627); }
DeviceShape Headset() { return {0x0D8C, 0x01DA, {{3, {kConsumer}}}}; }

// ---- a small bus with a change event --------------------------------------

class FakeBus : public IHidNodeSource {
 public:
  // Without change events the fd is −1, ChangeEventFd reports that, and Signal and
  // AcknowledgeChanges do nothing, so Discovery can only find changes by rescanning.
  explicit FakeBus(bool changeEvents = true)
      : changeFd_(changeEvents ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1) {}
  ~FakeBus() override {
    if (changeFd_ >= 0) ::close(changeFd_);
  }

  // Plugs a device; returns its node ids ("fake/N") in interface order.
  std::vector<std::string> Plug(const DeviceShape& device) {
    // Node ids come from a counter that is never reset, so ids are not reused within one bus and
    // the first Plug of a mouse on a fresh bus yields fake/1 and fake/2.
    std::vector<std::string> ids;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const NodeShape& shape : device.nodes) {
        HidNodeInfo node;
        node.nodeId = "fake/" + std::to_string(nextNode_++);
        node.vendorId = device.vendorId;
        node.productId = device.productId;
        node.interfaceNumber = shape.interfaceNumber;
        node.reportDescriptor = Descriptor(shape.collections);
        ids.push_back(node.nodeId);
        nodes_.push_back(std::move(node));
      }
    }
    // The change event is raised after the lock is released, once the new nodes are visible to
    // ListNodes.
    Signal();
    return ids;
  }

  void Unplug(const std::vector<std::string>& ids) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Ids not on the bus are ignored, and the change event is raised even when nothing was
      // removed.
      std::erase_if(nodes_, [&](const HidNodeInfo& n) {
        return std::find(ids.begin(), ids.end(), n.nodeId) != ids.end();
      });
    }
    Signal();
  }

  // The next `count` opens of the node for I/O are refused for lack of permission.
  void RefuseOpens(const std::string& nodeId, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier count for the node.
    refusals_[nodeId] = count;
  }
  void FailEnumeration() {
    std::lock_guard<std::mutex> lock(mutex_);
    enumerationFails_ = true;
  }
  int Opens(const std::string& nodeId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = opens_.find(nodeId);
    return found == opens_.end() ? 0 : found->second;
  }
  int Enumerations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enumerations_;
  }

  // Every call is counted, failing ones included, and a success replaces the caller's vector with
  // a copy of the current nodes.
  bool ListNodes(std::vector<HidNodeInfo>& nodes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++enumerations_;
    if (enumerationFails_) return false;
    nodes = nodes_;
    return true;
  }

  // An absent node fails with no_such_device whatever the access; HidAccess::None only checks
  // presence and is neither counted nor refused; any other access is counted in opens_ before a
  // pending refusal is spent, so refused attempts show up in Opens too.
  int OpenNode(const std::string& nodeId, HidAccess access, std::error_code& error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool present = std::any_of(nodes_.begin(), nodes_.end(),
                                     [&](const HidNodeInfo& n) { return n.nodeId == nodeId; });
    if (!present) {
      error = std::make_error_code(std::errc::no_such_device);
      return -1;
    }
    if (access == HidAccess::None) return 0;
    ++opens_[nodeId];
    // operator[] inserts a zero entry for a node never refused, which reads as no refusal.
    if (refusals_[nodeId] > 0) {
      --refusals_[nodeId];
      error = std::make_error_code(std::errc::permission_denied);
      return -1;
    }
    // Discovery only probes: any descriptor it can close will do.
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }

  int ChangeEventFd() override { return changeFd_; }
  // A non-semaphore eventfd hands back and clears its whole counter on the first read; the loop
  // ends when the next read on the non-blocking descriptor finds no data.
  void AcknowledgeChanges() override {
    uint64_t count = 0;
    while (changeFd_ >= 0 && ::read(changeFd_, &count, sizeof count) > 0) {
    }
  }

 private:
  void Signal() {
    const uint64_t one = 1;
    if (changeFd_ >= 0) {
      // Each write adds one to the counter, so several changes before an acknowledgement still
      // leave one readable event.
      [[maybe_unused]] const ssize_t n = ::write(changeFd_, &one, sizeof one);
    }
  }

  const int changeFd_;
  mutable std::mutex mutex_;
  std::vector<HidNodeInfo> nodes_;
  int nextNode_ = 1;
  std::map<std::string, int> refusals_;
  std::map<std::string, int> opens_;
  int enumerations_ = 0;
  bool enumerationFails_ = false;
};

// Copies the built-in table so Discovery can claim and free slots in the test's own vector.
std::vector<DeviceSlot> BuiltInSlots() {
  return {InterfaceSlotTable().begin(), InterfaceSlotTable().end()};
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Discovery is destroyed before the source it reads is cleared.
    discovery_.reset();
    SetHidNodeSource(nullptr);
  }

  // Starts discovery on `bus` and waits for its first scan.
  void Start(std::shared_ptr<FakeBus> bus, std::vector<DeviceSlot> slots = BuiltInSlots()) {
    bus_ = std::move(bus);
    SetHidNodeSource(bus_);
    slots_ = std::move(slots);
    // target_ was constructed with a reference to slots_, which is declared before it, so the
    // slots assigned above are the ones both Discovery and the target see.
    discovery_ = std::make_unique<Discovery>(slots_, target_);
    ASSERT_TRUE(discovery_->Start());
    // The bus is empty at this point, so the first event must be the first-scan message; a failing
    // ASSERT here only returns from Start, not from the calling test.
    ASSERT_TRUE(target_.WaitFor(1));
    ASSERT_EQ(target_.Events().front(), kFirstScanDone);
  }

  // The events after the first `skip`, once `count` of them have arrived.
  std::vector<Event> EventsAfter(size_t skip, size_t count) {
    // Waits for skip + count events, then returns every event past skip, so extra events make the
    // comparison fail; if the wait timed out, min keeps skip within the vector.
    EXPECT_TRUE(target_.WaitFor(skip + count)) << "waited for " << count << " events";
    std::vector<Event> all = target_.Events();
    return {all.begin() + std::ptrdiff_t(std::min(skip, all.size())), all.end()};
  }

  std::shared_ptr<FakeBus> bus_;
  std::vector<DeviceSlot> slots_;
  RecordingTarget target_{slots_};
  std::unique_ptr<Discovery> discovery_;
};

TEST_F(DiscoveryTest, EachSupportedDeviceClaimsItsSlotsAndGivesThemBackWhenUnplugged) {
  struct Case {
    const char* name;
    DeviceShape device;
    size_t node;  // index of the node whose interfaces claim slots
    std::vector<std::pair<int, std::string>> claims;
  };
  const Case cases[] = {
      // Command interface first, then notification, whatever the collection order.
      {"Mouse", Mouse(), 1,
       {{2, "vid_320f&pid_221f&mi_01&col04"}, {3, "vid_320f&pid_221f&mi_01&col03"}}},
      {"Pad", Pad(), 1,
       {{4, "vid_0c45&pid_6627&mi_01&col04"}, {5, "vid_0c45&pid_6627&mi_01&col03"}}},
      // A node with one collection: no "&col" in the path, collection 0.
      {"Headset", Headset(), 0, {{6, "vid_0d8c&pid_01da&mi_03"}}},
  };
  Start(std::make_shared<FakeBus>());
  // Event 0 is the first-scan message, so counting starts at 1; each case adds its arrivals and
  // then as many removals.
  size_t seen = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> nodes = bus_->Plug(c.device);
    std::vector<Event> arrivals;
    std::vector<Event> removals;
    for (const auto& [slot, markers] : c.claims) {
      // Each claim names the claiming node and the path markers: lower-case vid and pid, mi_ with
      // the interface number and, when the node has several collections, &col with the
      // collection's position.
      arrivals.push_back(Arrived(slot, nodes[c.node], markers));
      removals.push_back(Removed(slot));
    }
    EXPECT_EQ(EventsAfter(seen, arrivals.size()), arrivals);
    seen += arrivals.size();

    bus_->Unplug(nodes);
    EXPECT_EQ(EventsAfter(seen, removals.size()), removals);
    seen += removals.size();
  }
  // After the last removal nothing more may arrive within 200 ms, and once stopped every slot must
  // be free again.
  EXPECT_FALSE(target_.WaitFor(seen + 1, 200ms)) << "nothing else happens";
  ASSERT_TRUE(discovery_->Stop());
  for (const DeviceSlot& slot : slots_) EXPECT_TRUE(slot.IsFree());
}

TEST_F(DiscoveryTest, SecondIdenticalMouseIsIgnoredUntilTheFirstIsGone) {
  Start(std::make_shared<FakeBus>());
  const std::vector<std::string> first = bus_->Plug(Mouse());
  // Three events: the first-scan message and the first mouse's two arrivals.
  ASSERT_TRUE(target_.WaitFor(3));
  const std::vector<std::string> second = bus_->Plug(Mouse());
  EXPECT_FALSE(target_.WaitFor(4, 300ms));
  // No slot was free for it, so it was not even opened.
  EXPECT_EQ(bus_->Opens(second[1]), 0);

  bus_->Unplug(first);
  const std::vector<Event> expected = {
      Removed(2), Removed(3),
      Arrived(2, second[1], "vid_320f&pid_221f&mi_01&col04"),
      Arrived(3, second[1], "vid_320f&pid_221f&mi_01&col03"),
  };
  // The first mouse's removals come before the second mouse takes the same slots 2 and 3, in that
  // order.
  EXPECT_EQ(EventsAfter(3, 4), expected);
}

TEST_F(DiscoveryTest, CollectionWithAnotherUsagePageIsProbedAndIgnored) {
  Start(std::make_shared<FakeBus>());
  // Path markers of the mouse's command interface, but a different page.
  const std::vector<std::string> nodes = bus_->Plug(Mouse(0x320F, 0x221F, {0xFF00, 0x92, 4}));
  EXPECT_EQ(EventsAfter(1, 1),
            (std::vector<Event>{Arrived(3, nodes[1], "vid_320f&pid_221f&mi_01&col03")}));
  EXPECT_FALSE(target_.WaitFor(3, 300ms));
  EXPECT_EQ(bus_->Opens(nodes[1]), 2) << "both candidate collections are probed";
  EXPECT_EQ(bus_->Opens(nodes[0]), 0) << "interface 0 matches no row";
}

TEST_F(DiscoveryTest, FirstScanDoneIsSentOnceEvenWhenNothingIsFound) {
  Start(std::make_shared<FakeBus>());
  // The plug and unplug rounds may reach Discovery as one change or several; either way the
  // first-scan message must appear exactly once, and the wait for 100 events is expected to time
  // out and only lets everything settle.
  for (int round = 0; round < 3; ++round) {
    const std::vector<std::string> nodes = bus_->Plug(Mouse());
    bus_->Unplug(nodes);
  }
  bus_->Plug(Headset());
  ASSERT_TRUE(target_.WaitFor(2));
  EXPECT_FALSE(target_.WaitFor(100, 300ms));
  const std::vector<Event> events = target_.Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), kFirstScanDone), 1);
}

TEST_F(DiscoveryTest, IdleDiscoveryDoesNotEnumerate) {
  Start(std::make_shared<FakeBus>());
  const int afterFirstScan = bus_->Enumerations();
  // With no change event for 400 ms Discovery must not enumerate at all; the headset plug must
  // then cause at least one enumeration.
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(bus_->Enumerations(), afterFirstScan) << "woke without a change";
  bus_->Plug(Headset());
  ASSERT_TRUE(target_.WaitFor(2));
  EXPECT_GT(bus_->Enumerations(), afterFirstScan);
}

TEST_F(DiscoveryTest, ProbeRefusedRightAfterThePlugIsRetried) {
  Start(std::make_shared<FakeBus>());
  // A node that udev announced before its permissions were set.
  const std::vector<std::string> nodes = {"fake/1", "fake/2"};
  bus_->RefuseOpens(nodes[1], 3);
  ASSERT_EQ(bus_->Plug(Mouse()), nodes);
  EXPECT_EQ(EventsAfter(1, 2),
            (std::vector<Event>{Arrived(2, nodes[1], "vid_320f&pid_221f&mi_01&col04"),
                                Arrived(3, nodes[1], "vid_320f&pid_221f&mi_01&col03")}));
}

TEST_F(DiscoveryTest, SourceWithoutChangeEventsIsPolled) {
  // FakeBus(false) gives no change fd, so the arrival and removal within the default 2 s wait can
  // only come from rescanning.
  Start(std::make_shared<FakeBus>(false));
  const std::vector<std::string> nodes = bus_->Plug(Headset());
  EXPECT_EQ(EventsAfter(1, 1), (std::vector<Event>{Arrived(6, nodes[0], "vid_0d8c&pid_01da&mi_03")}));
  bus_->Unplug(nodes);
  EXPECT_EQ(EventsAfter(2, 1), (std::vector<Event>{Removed(6)}));
}

TEST_F(DiscoveryTest, OneInterfaceNeverHoldsTwoIdenticalSlots) {
  // Two identical rows, as for two devices of one model.
  const DeviceSlot command = InterfaceSlotTable()[2];
  Start(std::make_shared<FakeBus>(), {command, command});
  const std::vector<std::string> first = bus_->Plug(Mouse());
  // The first mouse takes row 0 only; its interface must not fill row 1 as well.
  EXPECT_EQ(EventsAfter(1, 1),
            (std::vector<Event>{Arrived(0, first[1], "vid_320f&pid_221f&mi_01&col04")}));
  bus_->Plug(Headset());  // a change that concerns neither row
  // The headset plug makes Discovery look again, and row 1 must still stay free for a second
  // mouse.
  EXPECT_FALSE(target_.WaitFor(3, 300ms));
  const std::vector<std::string> second = bus_->Plug(Mouse());
  EXPECT_EQ(EventsAfter(2, 1),
            (std::vector<Event>{Arrived(1, second[1], "vid_320f&pid_221f&mi_01&col04")}));
}

TEST_F(DiscoveryTest, EnumerationFailureEndsTheThreadWithoutAFirstScan) {
  // Start is not used because it expects a first-scan message; this source fails every enumeration
  // from the outset.
  auto bus = std::make_shared<FakeBus>();
  bus->FailEnumeration();
  SetHidNodeSource(bus);
  slots_ = BuiltInSlots();
  Discovery discovery(slots_, target_);
  ASSERT_TRUE(discovery.Start());
  // Polls for up to 2 s for the thread to end on its own; no event, not even first-scan, may be
  // sent, and Stop still succeeds afterwards.
  const auto deadline = Clock::now() + 2s;
  while (discovery.Running() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(discovery.Running());
  EXPECT_TRUE(target_.Events().empty());
  EXPECT_TRUE(discovery.Stop());
}

TEST_F(DiscoveryTest, StopEndsAnIdleThreadPromptlyAndItCanStartAgain) {
  Start(std::make_shared<FakeBus>());
  for (int round = 0; round < 2; ++round) {
    const auto started = Clock::now();
    EXPECT_TRUE(discovery_->Stop());
    // Stop on an idle thread must return within 500 ms, and a Start after it must report running
    // at once.
    EXPECT_LT(Clock::now() - started, 500ms);
    EXPECT_FALSE(discovery_->Running());
    ASSERT_TRUE(discovery_->Start());
    EXPECT_TRUE(discovery_->Running());
  }
  // A restarted thread scans again and finds what was plugged meanwhile.
  ASSERT_TRUE(discovery_->Stop());
  // The headset is plugged while stopped; the restarted scan must report it as the second event
  // overall, with no further first-scan message.
  const std::vector<std::string> nodes = bus_->Plug(Headset());
  ASSERT_TRUE(discovery_->Start());
  ASSERT_TRUE(target_.WaitFor(2));
  EXPECT_FALSE(target_.WaitFor(3, 200ms)) << "no second first-scan message";
  EXPECT_EQ(target_.Events().back(), Arrived(6, nodes[0], "vid_0d8c&pid_01da&mi_03"));
}

}  // namespace
}  // namespace zodez
