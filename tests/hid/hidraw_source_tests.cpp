// The hidraw source without hardware: a fake device tree stands in for udev
// and sysfs, socket pairs stand in for /dev/hidrawN.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "device/hid_transport.h"
#include "device/hidraw_node_source.h"
#include "sample_descriptors.h"

namespace zodez {
namespace {

// One set of device facts and the node info fields they must turn into; interfaceNumber -1 stands
// for no known interface.
struct FactsCase {
  const char* name;
  HidrawDeviceFacts facts;
  uint16_t vendor, product, version;
  int interfaceNumber;
};

class HidrawFacts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(HidrawFacts, BecomeNodeInfo) {
  HidNodeInfo info = HidNodeInfoFromFacts(GetParam().facts);
  EXPECT_EQ(info.vendorId, GetParam().vendor);
  EXPECT_EQ(info.productId, GetParam().product);
  EXPECT_EQ(info.versionNumber, GetParam().version);
  EXPECT_EQ(info.interfaceNumber, GetParam().interfaceNumber);
}

// HidIdAndUsb has the HID id string and the separate vendor and product strings agree, and its
// interface "01\n" still gives 1 despite the newline. UsbAttributesOnly takes the ids from the
// separate strings, and the empty version gives 0. BluetoothNoInterface gets vendor 0x046D and
// product 0xB01A from the id string alone, and -1 for the missing interface. Garbage shows that
// unparsable strings give zeros and -1 instead of a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidrawFacts,
    ::testing::Values(
        FactsCase{"HidIdAndUsb", {"/dev/hidraw1", "0003:0000320F:0000221F", "320f", "221f", "0102", "01\n", {}},
                  0x320F, 0x221F, 0x0102, 1},
        FactsCase{"UsbAttributesOnly", {"/dev/hidraw1", "", "0c45", "6627", "", "03", {}}, 0x0C45, 0x6627, 0, 3},
        FactsCase{"BluetoothNoInterface", {"/dev/hidraw2", "0005:0000046D:0000B01A", "", "", "", "", {}}, 0x046D,
                  0xB01A, 0, -1},
        FactsCase{"Garbage", {"/dev/hidraw2", "nonsense", "zz", "", "xyz", "1ff", {}}, 0, 0, 0, -1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HidrawDevnode, OnlyHidrawNodesAreAccepted) {
  EXPECT_TRUE(IsHidrawDevnode("/dev/hidraw0"));
  EXPECT_TRUE(IsHidrawDevnode("/dev/hidraw12"));
  // Rejected are the bare prefix, a hidraw path with a traversal suffix, an unrelated file, a
  // non-digit suffix, a relative path and an empty string.
  for (const char* bad : {"/dev/hidraw", "/dev/hidraw1/../sda", "/etc/passwd", "/dev/hidrawx", "dev/hidraw1", ""}) {
    EXPECT_FALSE(IsHidrawDevnode(bad)) << bad;
  }
}

// Plays the device tree: ListHidraw returns the facts and listOk the test sets, and an eventfd
// serves as the monitor descriptor.
class FakeTree : public IHidrawDeviceTree {
 public:
  FakeTree() : event_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~FakeTree() override { ::close(event_); }
  bool ListHidraw(std::vector<HidrawDeviceFacts>& devices) override {
    devices = facts;
    return listOk;
  }
  int MonitorFd() override { return event_; }
  // Reading an eventfd returns its counter and resets it to zero, so the nonblocking descriptor is
  // no longer readable afterwards.
  void DrainMonitor() override {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(event_, &count, sizeof count);
  }
  // Adds one to the eventfd counter, making MonitorFd readable as a device change would.
  void Announce() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(event_, &one, sizeof one);
  }
  std::vector<HidrawDeviceFacts> facts;
  bool listOk = true;

 private:
  int event_;
};

// Records what the source asked of open(2) and answers with a socket pair or an errno.
struct FakeOpener {
  // When nonzero, Open fails with this errno, which the source must carry into its error_code.
  int failWith = 0;
  std::vector<std::pair<std::string, int>> calls;
  std::vector<int> deviceEnds;
  ~FakeOpener() {
    for (int fd : deviceEnds) ::close(fd);
  }
  // Keeps the device end so tests can send input reports on it; the host end goes to the source.
  int Open(const std::string& devnode, int flags) {
    calls.emplace_back(devnode, flags);
    if (failWith != 0) {
      errno = failWith;
      return -1;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return -1;
    deviceEnds.push_back(ends[1]);
    return ends[0];
  }
};

class HidrawSource : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fakeTree = std::make_unique<FakeTree>();
    tree = fakeTree.get();
    // Only the first entry has a hidraw devnode; the second must be dropped from the node list
    // even though its facts are complete.
    tree->facts = {
        {"/dev/hidraw4", "0003:0000320F:0000221F", "320f", "221f", "0100", "01", test::kFourCollections},
        {"/dev/not-hidraw", "0003:00000001:00000002", "", "", "", "00", test::kMouseDescriptor},
    };
    // Every open the source makes goes through the fixture's FakeOpener, so tests can inspect the
    // paths and flags passed.
    source = CreateHidrawNodeSource(std::move(fakeTree),
                                    [this](const std::string& devnode, int flags) { return opener.Open(devnode, flags); });
  }
  // Uninstalls any source a test set globally, so it does not outlive the fixture.
  void TearDown() override { SetHidNodeSource(nullptr); }

  FakeTree* tree = nullptr;
  FakeOpener opener;
  std::shared_ptr<IHidNodeSource> source;
};

TEST_F(HidrawSource, ListsOnlyHidrawNodes) {
  std::vector<HidNodeInfo> nodes;
  ASSERT_TRUE(source->ListNodes(nodes));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].nodeId, "/dev/hidraw4");
  EXPECT_EQ(nodes[0].reportDescriptor, test::kFourCollections);
  // A failing tree listing must make ListNodes return false.
  tree->listOk = false;
  EXPECT_FALSE(source->ListNodes(nodes));
}

struct AccessCase {
  HidAccess access;
  int accessMode;  // O_ACCMODE bits, or O_PATH for the presence check
};

TEST_F(HidrawSource, OpensWithTheAccessAskedNonBlocking) {
  for (AccessCase c : {AccessCase{HidAccess::Read, O_RDONLY}, AccessCase{HidAccess::Write, O_WRONLY},
                       AccessCase{HidAccess::ReadWrite, O_RDWR}}) {
    std::error_code error;
    int fd = source->OpenNode("/dev/hidraw4", c.access, error);
    ASSERT_GE(fd, 0) << error.message();
    ::close(fd);
    // Flags of the open just made, as the source passed them to open(2).
    int flags = opener.calls.back().second;
    EXPECT_EQ(flags & O_ACCMODE, c.accessMode);
    EXPECT_TRUE(flags & O_NONBLOCK);
    EXPECT_TRUE(flags & O_CLOEXEC);
  }
  std::error_code error;
  EXPECT_EQ(source->OpenNode("/dev/hidraw4", HidAccess::None, error), 0);  // nothing kept open
  EXPECT_TRUE(opener.calls.back().second & O_PATH);
}

TEST_F(HidrawSource, OpenErrorsCarryErrnoAndForeignPathsAreRefused) {
  std::error_code error;
  opener.failWith = EACCES;
  EXPECT_EQ(source->OpenNode("/dev/hidraw4", HidAccess::ReadWrite, error), -1);
  EXPECT_EQ(error.value(), EACCES);
  size_t callsBefore = opener.calls.size();
  // A path that is not a hidraw devnode is refused before open(2) is tried.
  EXPECT_EQ(source->OpenNode("/etc/passwd", HidAccess::Read, error), -1);
  EXPECT_EQ(opener.calls.size(), callsBefore);  // never reached open(2)
}

TEST_F(HidrawSource, ChangeEventsComeFromTheMonitor) {
  int fd = source->ChangeEventFd();
  ASSERT_GE(fd, 0);
  tree->Announce();
  source->AcknowledgeChanges();
  uint64_t count = 0;
  // Reading an eventfd with a zero counter fails with EAGAIN, so a negative result shows
  // AcknowledgeChanges drained the monitor.
  EXPECT_LT(::read(fd, &count, sizeof count), 0);  // drained
}

TEST_F(HidrawSource, TransportRunsOverIt) {
  SetHidNodeSource(source);
  HidDeviceRecord record;
  ASSERT_TRUE(EnumerateHidInterfaces(record));
  // kFourCollections on hidraw4 gives one path per collection, and the non-hidraw device adds
  // none.
  ASSERT_EQ(record.pathCount, 4u);
  // The vid and pid appear in lower-case hex, the interface comes from "01", and the path names
  // the fourth collection.
  EXPECT_EQ(record.pathList[3], L"/dev/hidraw4#vid_320f&pid_221f&mi_01&col04");

  ASSERT_TRUE(OpenHidDevice(record, record.pathList[3], true, true, true, false));
  // The version comes from the facts string "0100".
  EXPECT_EQ(record.attributes.versionNumber, 0x0100);
  std::vector<uint8_t> report(64, 0x42);
  report[0] = 0x04;
  // The newest device end belongs to the open just made, so this report reaches that record.
  ASSERT_EQ(::send(opener.deviceEnds.back(), report.data(), report.size(), 0), 64);
  std::vector<uint8_t> in(64);
  uint32_t got = 0;
  ASSERT_TRUE(ReadHidReport(record, in.data(), 64, 1000, &got));
  EXPECT_EQ(in, report);

  // When open(2) fails with EACCES, the open error is classified as PermissionDenied.
  opener.failWith = EACCES;
  HidDeviceRecord denied;
  EXPECT_FALSE(OpenHidDevice(denied, record.pathList[2], true, false, true, false));
  EXPECT_EQ(denied.lastOpenError, HidOpenError::PermissionDenied);
}

}  // namespace
}  // namespace zodez
