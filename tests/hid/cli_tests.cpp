// The pieces of zodez-hid: the slot an interface would claim, descriptor
// input (raw and hex text), and the list and describe reports.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "descriptor_input.h"
#include "device/hid_transport.h"
#include "fake_hid_source.h"
#include "hid_commands.h"
#include "sample_descriptors.h"
#include "slot_claim.h"

namespace zodez {
namespace {

// Usage pages that the claim cases and the list output compare against.
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kConsumerPage = 0x0C;

// One slot-claim scenario. The candidate is filled positionally, and slot is the expected table
// index, or -1 when no row matches.
struct ClaimCase {
  const char* name;
  ClaimCandidate candidate;
  ClaimResult result;
  int slot;
};

class SlotClaims : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(SlotClaims, FollowTheDeviceTable) {
  std::vector<bool> claimed;
  // Each case starts from an empty claimed vector, so no earlier claim can block it.
  SlotClaim claim = ClaimSlot(GetParam().candidate, InterfaceSlotTable(), claimed);
  EXPECT_EQ(claim.result, GetParam().result);
  EXPECT_EQ(claim.slot, GetParam().slot);
  // claimed is sized to one flag per table row even when no row matches.
  EXPECT_EQ(claimed.size(), InterfaceSlotTable().size());
}

// UsageDiffers and NodeUnreadable still report the slot of the row the path matched; only
// NoTableRow gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotClaims,
    ::testing::Values(
        ClaimCase{"MouseCommand", {0x320F, 0x221F, 1, 4, true, kVendorPage, 0x92}, ClaimResult::Claimed, 2},
        ClaimCase{"MouseNotification", {0x320F, 0x221F, 1, 3, true, kConsumerPage, 0x01}, ClaimResult::Claimed, 3},
        ClaimCase{"PadCommand", {0x0C45, 0x6627, 1, 4, true, kVendorPage, 0x92}, ClaimResult::Claimed, 4},
        ClaimCase{"HeadsetWithoutCollection", {0x0D8C, 0x01DA, 3, 0, true, kConsumerPage, 0x01},
                  ClaimResult::Claimed, 6},
        ClaimCase{"MouseKeyboardCollection", {0x320F, 0x221F, 1, 1, true, 0x01, 0x06}, ClaimResult::NoTableRow, -1},
        ClaimCase{"MousePointerInterface", {0x320F, 0x221F, 0, 0, true, 0x01, 0x02}, ClaimResult::NoTableRow, -1},
        ClaimCase{"UnknownKeyboard", {0x1234, 0x5678, 1, 4, true, kVendorPage, 0x92}, ClaimResult::NoTableRow, -1},
        ClaimCase{"ForeignUsagePage", {0x320F, 0x221F, 1, 4, true, 0xFF00, 0x92}, ClaimResult::UsageDiffers, 2},
        ClaimCase{"ForeignUsage", {0x0D8C, 0x01DA, 3, 0, true, kConsumerPage, 0x02}, ClaimResult::UsageDiffers, 6},
        ClaimCase{"Unreadable", {0x320F, 0x221F, 1, 3, false, 0, 0}, ClaimResult::NodeUnreadable, 3}),
    [](const auto& tc) { return std::string(tc.param.name); });

// One claimed vector serves both calls. The first call marks slot 2, so the identical second
// candidate gets SlotTaken and is pointed at that same slot.
TEST(SlotClaims, ASecondIdenticalDeviceFindsItsSlotTaken) {
  std::vector<bool> claimed;
  ClaimCandidate mouse{0x320F, 0x221F, 1, 4, true, kVendorPage, 0x92};
  EXPECT_EQ(ClaimSlot(mouse, InterfaceSlotTable(), claimed).result, ClaimResult::Claimed);
  SlotClaim second = ClaimSlot(mouse, InterfaceSlotTable(), claimed);
  EXPECT_EQ(second.result, ClaimResult::SlotTaken);
  EXPECT_EQ(second.slot, 2);
}

// bytes is the expected output after the call, empty on every failing case.
struct HexCase {
  const char* name;
  std::string text;
  bool ok;
  std::vector<uint8_t> bytes;
};

class HexDumps : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexDumps, ParseOrNameTheBadLine) {
  // bytes starts with a stray 0xEE, so the check proves ParseHexDump replaces its output rather
  // than appending to it, and leaves it empty on failure.
  std::vector<uint8_t> bytes{0xEE};
  std::string error;
  EXPECT_EQ(ParseHexDump(GetParam().text, bytes, error), GetParam().ok) << error;
  EXPECT_EQ(bytes, GetParam().bytes);
  if (!GetParam().ok) {
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// The accepted inputs cover spaces, commas, 0x or 0X prefixes, unbroken digit runs, CRLF line
// ends, and # or // comments. A non-hex digit, an odd digit count or a bare prefix fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexDumps,
    ::testing::Values(HexCase{"Spaced", "05 01 09 02\nA1 01\n", true, {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
                      HexCase{"PrefixedWithCommas", "0x05, 0x0C,\n0X09,0x01", true, {0x05, 0x0C, 0x09, 0x01}},
                      HexCase{"Runs", "05010902\r\na101", true, {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
                      HexCase{"Comments", "# mouse\n05 01 // page\n09 02 # usage", true, {0x05, 0x01, 0x09, 0x02}},
                      HexCase{"Empty", "", true, {}},
                      HexCase{"NotHex", "05 01\n09 0g\n", false, {}},
                      HexCase{"OddDigits", "05\n010\n", false, {}},
                      HexCase{"BarePrefix", "05\n0x\n", false, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A scratch folder for descriptor files, removed afterwards.
class ScratchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces XXXXXX in place, so afterwards pattern holds the name of the directory it
    // created.
    char pattern[] = "/tmp/zodez-hid-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Files are unlinked first because rmdir only removes an empty directory. Only paths made
    // through Write are known here.
    for (const std::string& file : files) ::unlink(file.c_str());
    ::rmdir(dir.c_str());
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = dir + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    files.push_back(path);
    return path;
  }
  std::string dir;
  std::vector<std::string> files;
};

// Turns descriptor bytes into file content, since RunDescribe reads its input from a path.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct DescribeCase {
  const char* name;
  std::string content;  // empty: no file at all
  int exitCode;
  std::string expected;  // in standard output on success, in the error text otherwise
};

class Describe : public ScratchFiles, public ::testing::WithParamInterface<DescribeCase> {};

TEST_P(Describe, ReportsCollectionsOrWhyNot) {
  const DescribeCase& c = GetParam();
  // The missing case never writes a file, so RunDescribe is pointed at a path that does not exist.
  std::string path = c.content.empty() ? dir + "/missing" : Write("descriptor", c.content);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunDescribe(path, out, err), c.exitCode);
  // Success text is looked for on out and failure text on err, so each case also fixes which
  // stream carries the report.
  const std::string& text = c.exitCode == kExitOk ? out.str() : err.str();
  EXPECT_NE(text.find(c.expected), std::string::npos) << text;
}

// In HexConsumer, a # comment line is skipped and the report is 3 bytes: the ID byte plus one
// 16-bit field. Truncated fails at offset 6, where 26 announces two data bytes but only FF
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Describe,
    ::testing::Values(
        DescribeCase{"RawFourCollections", Bytes(test::kFourCollections), kExitOk,
                     "collection 4 (&col04)\n"
                     "  usage page 0xff1c usage 0x0092 (vendor defined)\n"
                     "  input:    report 0x04, 64 bytes, 0 button fields, 1 value field\n"
                     "  output:   report 0x04, 64 bytes, 0 button fields, 1 value field\n"
                     "  feature:  none\n"},
        DescribeCase{"RawMouse", Bytes(test::kMouseDescriptor), kExitOk,
                     "1 top-level collection, unnumbered reports\n"},
        DescribeCase{"HexConsumer", "# consumer control\n05 0C 09 01 A1 01 85 03 19 00 2A FF 07 15 00\n"
                                    "26 FF 07 75 10 95 01 81 00 C0\n",
                     kExitOk, "  input:    report 0x03, 3 bytes, 1 button field, 0 value fields\n"},
        DescribeCase{"Truncated", Bytes({0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x26, 0xFF}), kExitNoDevice,
                     "not a usable report descriptor: offset 6: truncated item"},
        DescribeCase{"HexGarbage", "hello world\n", kExitNoDevice, "line 1 is not hex bytes"},
        DescribeCase{"Missing", "", kExitNoDevice, "no such file or HID node"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Installs a fake node source for each test and clears it in TearDown, so the source set here does
// not carry over into later tests.
class ListReport : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<test::FakeHidSource>();
    SetHidNodeSource(source);
  }
  void TearDown() override { SetHidNodeSource(nullptr); }

  // Adds one device as two nodes under prefix: interface 0 with the single-collection mouse
  // descriptor and interface 1 with the four-collection one.
  void AddMouse(const std::string& prefix) {
    source->AddNode(test::MakeNode(prefix + "/0", 0x320F, 0x221F, 0, test::kMouseDescriptor));
    source->AddNode(test::MakeNode(prefix + "/1", 0x320F, 0x221F, 1, test::kFourCollections));
  }
  std::string List(int expectedExit = kExitOk) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunList(out, err), expectedExit) << err.str();
    // Both streams are joined, so a test finds a line whichever stream printed it.
    return out.str() + err.str();
  }

  std::shared_ptr<test::FakeHidSource> source;
};

TEST_F(ListReport, ShowsCollectionsAndClaimedSlots) {
  AddMouse("a");
  std::string text = List();
  // Each collection of interface 1 is listed on its own. The fourth one, on the vendor page, is
  // named with &col04.
  EXPECT_NE(text.find("a/1#vid_320f&pid_221f&mi_01&col04\n"
                      "  device 0x320f:0x221f version 0x0102, USB interface 1, node readable\n"
                      "  collection 4\n"
                      "  usage page 0xff1c usage 0x0092 (vendor defined)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  slot 2 (mouse, command): claimed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  slot 3 (mouse, notification): claimed\n"), std::string::npos) << text;
  // The count is 5: one collection on interface 0 plus four on interface 1. The vendor and
  // consumer collections take slots 2 and 3.
  EXPECT_NE(text.find("5 interfaces; slots claimed: 2 3\n"), std::string::npos) << text;
  // With every node readable, the report must not mention udev.
  EXPECT_EQ(text.find("udev"), std::string::npos) << text;
}

TEST_F(ListReport, ASecondMouseIsIgnored) {
  AddMouse("a");
  AddMouse("b");
  // b's collections match the same rows, but a already holds slot 2, so b's entry names a's node
  // as the holder.
  std::string text = List();
  EXPECT_NE(text.find("no slot: slot 2 (mouse, command) is claimed already by a/1#vid_320f&pid_221f&mi_01&col04"),
            std::string::npos)
      << text;
}

TEST_F(ListReport, MissingPermissionIsSaidPlainlyWithTheRule) {
  AddMouse("a");
  // Opens of a/1 now fail with EACCES, while a/0 still opens.
  source->FailOpens("a/1", EACCES);
  std::string text = List();
  EXPECT_NE(text.find("a/1#vid_320f&pid_221f&mi_01&col04\n"
                      "  device 0x320f:0x221f version 0x0102, USB interface 1, node not readable (permission denied)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("no slot: slot 2 (mouse, command) matches its path, but its node is not readable (permission denied)"),
            std::string::npos)
      << text;
  // The permission hint is expected once some open failed with permission denied.
  EXPECT_NE(text.find(kPermissionHint), std::string::npos) << text;
}

TEST_F(ListReport, UnusableDescriptorAndNoDevices) {
  // With no nodes added, List must exit with kExitNoDevice.
  std::string empty = List(kExitNoDevice);
  EXPECT_NE(empty.find("no HID interfaces found"), std::string::npos) << empty;
  // This descriptor opens one collection (A1 01) and ends at offset 4 without closing it. The node
  // is reported as unusable, but List still exits with kExitOk.
  source->AddNode(test::MakeNode("a/9", 0x320F, 0x221F, 1, {0x05, 0x0C, 0xA1, 0x01}));
  std::string text = List();
  EXPECT_NE(text.find("report descriptor unusable: offset 4: descriptor ends inside 1 open collection(s)"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace zodez
