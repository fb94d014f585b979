/*
 * Exercises the HID transport against a FakeHidSource installed through SetHidNodeSource, covering
 * enumeration, opening, reading, writing, presence checks and interrupted reads. Each test starts
 * with two nodes, both 0x320F/0x221F. One is a pointer node without report IDs on interface 0. The
 * other is a four-collection node on interface 1, whose col04 command collection uses report ID
 * 0x04, while ID 0x03 belongs to another collection. Input reports go in through SendReport and
 * written reports come out through ReceiveReport, each one socket message. TearDown uninstalls the
 * source so no test sees another's.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "device/hid_transport.h"
#include "fake_hid_source.h"
#include "sample_descriptors.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kMouseNode = "fake/1";     // interface 1: four collections
constexpr const char* kPointerNode = "fake/0";   // interface 0: the pointer, no report IDs
// col04 is the command collection whose 64-byte reports start with ID 0x04; col03 is where a
// record is moved when it must switch collections.
const std::wstring kCommandPath = L"fake/1#vid_320f&pid_221f&mi_01&col04";
const std::wstring kNotifyPath = L"fake/1#vid_320f&pid_221f&mi_01&col03";
const std::wstring kPointerPath = L"fake/0#vid_320f&pid_221f&mi_00";

// Fills a report of the given length and sets its first byte to 0x04, the command collection's
// report ID.
std::vector<uint8_t> VendorReport(uint8_t fill, size_t length = 64) {
  std::vector<uint8_t> report(length, fill);
  report[0] = 0x04;
  return report;
}

class HidTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<test::FakeHidSource>();
    source->AddNode(test::MakeNode(kPointerNode, 0x320F, 0x221F, 0, test::kMouseDescriptor));
    source->AddNode(test::MakeNode(kMouseNode, 0x320F, 0x221F, 1, test::kFourCollections));
    // This global source is what EnumerateHidInterfaces, OpenHidDevice and HidInterfacePresent
    // consult.
    SetHidNodeSource(source);
  }
  void TearDown() override { SetHidNodeSource(nullptr); }

  std::shared_ptr<test::FakeHidSource> source;
  HidDeviceRecord record;
};

TEST_F(HidTransport, EnumeratesOneInterfacePerTopLevelCollection) {
  ASSERT_TRUE(EnumerateHidInterfaces(record));
  std::vector<std::wstring> paths;
  while (const wchar_t* path = NextHidInterfacePath(record)) paths.emplace_back(path);
  // The fake's map sorts "fake/0" before "fake/1", so the pointer path, which has no col marker,
  // comes first; the four-collection node gives col01 to col04.
  EXPECT_EQ(paths, (std::vector<std::wstring>{kPointerPath, L"fake/1#vid_320f&pid_221f&mi_01&col01",
                                              L"fake/1#vid_320f&pid_221f&mi_01&col02", kNotifyPath,
                                              kCommandPath}));
  EXPECT_EQ(record.pathCount, 5u);
  // Past the last path, and again after FreeHidInterfaceList, the iterator returns nullptr instead
  // of starting over.
  EXPECT_EQ(NextHidInterfacePath(record), nullptr);
  FreeHidInterfaceList(record);
  EXPECT_EQ(NextHidInterfacePath(record), nullptr);
}

TEST_F(HidTransport, OpenFillsCapabilitiesAttributesAndItems) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  EXPECT_GE(record.handle, 0);
  // These are col04's capabilities: a vendor-defined usage page, with 64-byte input and output
  // reports that count the ID byte.
  EXPECT_EQ(record.capabilities.usagePage, 0xFF1C);
  EXPECT_EQ(record.capabilities.usage, 0x92);
  EXPECT_EQ(record.capabilities.inputReportLength, 64);
  EXPECT_EQ(record.capabilities.outputReportLength, 64);
  EXPECT_EQ(record.attributes.vendorId, 0x320F);
  // 0x0102 is the version MakeNode gives every fake node.
  EXPECT_EQ(record.attributes.versionNumber, 0x0102);
  EXPECT_EQ(record.interfaceNumber, 1u);
  EXPECT_EQ(record.collectionNumber, 4u);
  EXPECT_EQ(record.inputReportBuffer.size(), 64u);
  EXPECT_EQ(record.inputData.size(), 1u);  // one value usage spanning the 63 data bytes
  // Closing resets the handle to -1 and frees the items and parsed descriptor, so a closed record
  // keeps nothing from the last open.
  CloseHidDevice(record);
  EXPECT_EQ(record.handle, -1);
  EXPECT_TRUE(record.inputData.empty());
  EXPECT_EQ(record.parsedDescriptor, nullptr);
}

TEST_F(HidTransport, ReadReturnsOnlyTheCollectionsOwnReports) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  // Sent first, this ID 0x03 report would be returned by a read that did not filter by collection.
  source->SendReport(kMouseNode, {0x03, 0x01, 0x04});  // consumer control: another collection's
  source->SendReport(kMouseNode, VendorReport(0xAB));
  std::vector<uint8_t> buffer(64);
  uint32_t got = 0;
  ASSERT_TRUE(ReadHidReport(record, buffer.data(), 64, 1000, &got));
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(buffer, VendorReport(0xAB));
}

struct LengthCase {
  const char* name;
  size_t sent;
  uint32_t asked;
  uint32_t expected;
};

class HidTransportLengths : public HidTransport, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(HidTransportLengths, ShortReportsComeAsTheyAreLongOnesAreCut) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  source->SendReport(kMouseNode, VendorReport(0x5A, GetParam().sent));
  // The 8 guard bytes past the asked length must stay 0xEE, showing that long reports are cut and
  // not written past the buffer.
  std::vector<uint8_t> buffer(GetParam().asked + 8, 0xEE);  // guard bytes after the asked length
  uint32_t got = 0;
  ASSERT_TRUE(ReadHidReport(record, buffer.data(), GetParam().asked, 1000, &got));
  EXPECT_EQ(got, GetParam().expected);
  for (size_t i = GetParam().asked; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
}

// Long sends 200 bytes into a 64-byte request and gets 64. Short gets its 10 bytes unpadded, and
// TinyBuffer gets 3 bytes of a 64-byte report.
INSTANTIATE_TEST_SUITE_P(Cases, HidTransportLengths,
                         ::testing::Values(LengthCase{"Exact", 64, 64, 64}, LengthCase{"Short", 10, 64, 10},
                                           LengthCase{"Long", 200, 64, 64}, LengthCase{"TinyBuffer", 64, 3, 3}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(HidTransport, UnnumberedReportsGainAZeroIdByte) {
  ASSERT_TRUE(OpenHidDevice(record, kPointerPath, true, false, true, false));
  // Pointer reports carry no ID, so the length 7 counts a leading zero byte the transport adds to
  // the 6 data bytes.
  EXPECT_EQ(record.capabilities.inputReportLength, 7);
  source->SendReport(kPointerNode, {0x01, 0x02, 0x00, 0x03, 0x00, 0x00});
  uint32_t got = 0;
  ASSERT_TRUE(ReadHidReport(record, record.inputReportBuffer.data(), 7, 1000, &got));
  EXPECT_EQ(got, 7u);
  // The six bytes sent arrive shifted by one, behind the added 0x00.
  EXPECT_EQ(record.inputReportBuffer, (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x00, 0x03, 0x00, 0x00}));
  ASSERT_TRUE(UnpackHidReport(record.inputData, record.inputReportBuffer.data(), got, HidReportType::Input,
                              *record.parsedDescriptor));
  // UnpackHidReport parses the padded buffer against the parsed descriptor, and the first usage
  // list entry comes out as 1.
  EXPECT_EQ(record.inputData[0].usageList.at(0), 1);
}

TEST_F(HidTransport, ReadTimesOut) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  uint8_t buffer[64];
  // Starting from 99 shows that a timed-out read sets the count back to 0.
  uint32_t got = 99;
  auto start = Clock::now();
  EXPECT_FALSE(ReadHidReport(record, buffer, 64, 30, &got));
  EXPECT_GE(Clock::now() - start, 30ms);
  EXPECT_EQ(got, 0u);
}

TEST_F(HidTransport, ForeignReportsDoNotExtendTheTimeout) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  std::atomic<bool> stop{false};
  // Sends a foreign ID 0x03 report every 2 ms; each one wakes the reader without being returned.
  std::thread chatter([&] {
    while (!stop) {
      source->SendReport(kMouseNode, {0x03, 0x00, 0x00});
      std::this_thread::sleep_for(2ms);
    }
  });
  uint8_t buffer[64];
  auto start = Clock::now();
  EXPECT_FALSE(ReadHidReport(record, buffer, 64, 50, nullptr));
  // The 50 ms limit must hold across all these wakeups; a wait restarted after each foreign report
  // would last as long as the chatter.
  EXPECT_LT(Clock::now() - start, 1s);
  stop = true;
  chatter.join();
}

TEST_F(HidTransport, WritesGoOutWholeAndOnlyWithTheirOwnIds) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  uint32_t written = 0;
  std::vector<uint8_t> report = VendorReport(0x11);
  ASSERT_TRUE(WriteHidReport(record, report.data(), 64, 1000, &written));
  EXPECT_EQ(written, 64u);
  EXPECT_EQ(source->ReceiveReport(kMouseNode), report);

  std::vector<uint8_t> light(17, 0x22);
  light[0] = 0xFF;
  // ID 0xFF is not one of this collection's reports, so WriteHidReport refuses it, while
  // WriteRawHidReport sends the 17 bytes as given.
  EXPECT_FALSE(WriteHidReport(record, light.data(), 17, 1000, &written));
  ASSERT_TRUE(WriteRawHidReport(record, light.data(), 17, 1000, &written));
  EXPECT_EQ(written, 17u);
  EXPECT_EQ(source->ReceiveReport(kMouseNode), light);
}

TEST_F(HidTransport, AccessIsAsRequested) {
  // The second argument asks for read access and the third for write, so a read-only record
  // refuses writes.
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, false, true, false));
  std::vector<uint8_t> report = VendorReport(0x11);
  EXPECT_FALSE(WriteHidReport(record, report.data(), 64, 100, nullptr));
  // Reopening the same record write-only makes a read fail at once with a zero timeout.
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, false, true, true, false));
  uint8_t buffer[64];
  EXPECT_FALSE(ReadHidReport(record, buffer, 64, 0, nullptr));
  // OpenCount counts socket pairs the fake has made and keeps until RemoveNode, so 2 means both
  // opens called OpenNode.
  EXPECT_EQ(source->OpenCount(kMouseNode), 2);  // each open got its own descriptor
}

struct OpenFailure {
  const char* name;
  std::wstring path;
  int openErrno;
  HidOpenError expected;
};

class HidTransportOpenFailures : public HidTransport, public ::testing::WithParamInterface<OpenFailure> {};

// After any failure the record has no handle, no input buffer and no parsed descriptor, and
// lastOpenError gives the reason.
TEST_P(HidTransportOpenFailures, LeaveTheRecordClosedWithAReason) {
  const OpenFailure& c = GetParam();
  // Cases with errno 0 inject no open failure; they fail on the path or on the descriptor instead.
  if (c.openErrno != 0) source->FailOpens(kMouseNode, c.openErrno);
  // Node "fake/bad" gets a descriptor the BadDescriptor case expects the transport to reject.
  source->AddNode(test::MakeNode("fake/bad", 0x320F, 0x221F, 1, {0x05, 0x0C, 0xA1, 0x01}));
  EXPECT_FALSE(OpenHidDevice(record, c.path, true, true, true, false));
  EXPECT_EQ(record.handle, -1);
  EXPECT_EQ(record.lastOpenError, c.expected);
  EXPECT_TRUE(record.inputReportBuffer.empty());
  EXPECT_EQ(record.parsedDescriptor, nullptr);
}

// ENODEV at open counts as NotFound, just like a missing node. col05 lies past the four
// collections, and a multi-collection node needs a col marker. A vid or pid differing from the
// node's also gives NotFound, while the bad-descriptor node fails with BadDescriptor.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidTransportOpenFailures,
    ::testing::Values(
        OpenFailure{"PermissionDenied", kCommandPath, EACCES, HidOpenError::PermissionDenied},
        OpenFailure{"VanishedAtOpen", kCommandPath, ENODEV, HidOpenError::NotFound},
        OpenFailure{"NoSuchNode", L"fake/9#vid_320f&pid_221f&mi_01&col04", 0, HidOpenError::NotFound},
        OpenFailure{"NoSuchCollection", L"fake/1#vid_320f&pid_221f&mi_01&col05", 0, HidOpenError::NotFound},
        OpenFailure{"CollectionMarkerMissing", L"fake/1#vid_320f&pid_221f&mi_01", 0, HidOpenError::NotFound},
        OpenFailure{"NodeNowAnotherDevice", L"fake/1#vid_0c45&pid_6627&mi_01&col04", 0, HidOpenError::NotFound},
        OpenFailure{"BadDescriptor", L"fake/bad#vid_320f&pid_221f&mi_01", 0, HidOpenError::BadDescriptor}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(HidTransport, UnplugEndsAReadWithoutLimitAndPresenceFollows) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  EXPECT_TRUE(HidInterfacePresent(kCommandPath));
  // A timeout of -1 waits without limit, so only the unplug can end this read.
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    return ReadHidReport(record, buffer, 64, -1, nullptr);
  });
  std::this_thread::sleep_for(10ms);
  // RemoveNode closes the device end, and the blocked host end sees the hang-up.
  source->RemoveNode(kMouseNode);
  ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(reader.get());
  EXPECT_FALSE(HidInterfacePresent(kCommandPath));
}

// The presence check follows the device, not just the node number: a node
// reused by another device after an unplug is not the claimed interface.
TEST_F(HidTransport, PresenceFailsWhenTheNodeNowBelongsToAnotherDevice) {
  ASSERT_TRUE(HidInterfacePresent(kCommandPath));
  source->RemoveNode(kMouseNode);
  // Same node id and descriptor but vendor and product 0x0C45/0x6627, so the old path no longer
  // matches and the new one does.
  source->AddNode(test::MakeNode(kMouseNode, 0x0C45, 0x6627, 1, test::kFourCollections));
  EXPECT_FALSE(HidInterfacePresent(kCommandPath));
  EXPECT_TRUE(HidInterfacePresent(L"fake/1#vid_0c45&pid_6627&mi_01&col04"));
  source->RemoveNode(kMouseNode);
  // Matching ids with interface 2 instead of 1 also fails the check.
  source->AddNode(test::MakeNode(kMouseNode, 0x320F, 0x221F, 2, test::kFourCollections));
  EXPECT_FALSE(HidInterfacePresent(kCommandPath));
}

// A read without limit returns promptly, and writes nothing, when another
// thread closes or reopens the record; the reader's buffer is the record's
// own, which the close frees.
enum class Interruption { Close, Reopen, AbortEvent };

class HidTransportAbort : public HidTransport, public ::testing::WithParamInterface<Interruption> {};

TEST_P(HidTransportAbort, BlockedReadReturnsPromptly) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  std::promise<void> started;
  auto reader = std::async(std::launch::async, [&] {
    uint8_t* buffer = record.inputReportBuffer.data();
    started.set_value();
    return ReadHidReport(record, buffer, 64, -1, nullptr);
  });
  started.get_future().wait();
  while (!record.readPending) std::this_thread::yield();
  auto start = Clock::now();
  switch (GetParam()) {
    case Interruption::Close: CloseHidDevice(record); break;
    case Interruption::Reopen: ASSERT_TRUE(OpenHidDevice(record, kNotifyPath, true, true, true, false)); break;
    case Interruption::AbortEvent: {
      uint64_t one = 1;
      // Writing an 8-byte 1 to abortEvent wakes the reader without closing or reopening the
      // record.
      ASSERT_EQ(::write(record.abortEvent, &one, sizeof one), 8);
      break;
    }
  }
  ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(reader.get());
  EXPECT_LT(Clock::now() - start, 500ms);
  // readPending is cleared when the read returns, whichever interruption ended it.
  EXPECT_FALSE(record.readPending);
  if (GetParam() != Interruption::Close) {
    // The record still works: the abort was consumed, a report gets through.
    source->SendReport(kMouseNode, {0x03, 0x01, 0x04});
    source->SendReport(kMouseNode, VendorReport(0x01));
    uint8_t buffer[64];
    uint32_t got = 0;
    EXPECT_TRUE(ReadHidReport(record, buffer, 64, 1000, &got));
    // After Reopen the record reads col03, so the ID 0x03 report is the first one accepted. After
    // the abort event it is still on col04, so it skips that report and returns the 0x04 one.
    EXPECT_EQ(buffer[0], GetParam() == Interruption::Reopen ? 0x03 : 0x04);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HidTransportAbort,
                         ::testing::Values(Interruption::Close, Interruption::Reopen, Interruption::AbortEvent));

TEST_F(HidTransport, ConcurrentReaderAndWriterOnOneRecord) {
  ASSERT_TRUE(OpenHidDevice(record, kCommandPath, true, true, true, false));
  constexpr int kRounds = 200;
  // Echoes each report the host writes back as an input report, and stops if none arrives within 2
  // s.
  std::thread echo([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::vector<uint8_t> got = source->ReceiveReport(kMouseNode, 2000);
      if (got.empty()) return;
      source->SendReport(kMouseNode, got);
    }
  });
  int matched = 0;
  for (int i = 0; i < kRounds; ++i) {
    std::vector<uint8_t> out = VendorReport(static_cast<uint8_t>(i));
    std::vector<uint8_t> in(64);
    // The read runs on another thread while this one writes, both on the same record.
    auto reader = std::async(std::launch::async, [&] { return ReadHidReport(record, in.data(), 64, 2000, nullptr); });
    ASSERT_TRUE(WriteHidReport(record, out.data(), 64, 1000, nullptr));
    ASSERT_TRUE(reader.get());
    // A round counts only when the echo comes back byte for byte; the fill byte i keeps the rounds
    // apart.
    matched += in == out;
  }
  echo.join();
  // Every round must match, so no report was lost or mixed up between the concurrent read and
  // write.
  EXPECT_EQ(matched, kRounds);
}

}  // namespace
}  // namespace zodez
