// The virtual bus seen through the real HID transport: descriptor shapes and
// device-table matches, plug and unplug events, hang-up, input reports,
// faults on the wire and the state file.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>

#include "device/device_tables.h"
#include "device/hid_transport.h"
#include "emulator/device_model.h"
#include "emulator/emulated_devices.h"
#include "emulator/state_file.h"
#include "packet_builder.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_packets::Bytes;
using testing_packets::Request;

// Each test builds its bus with Use, which also installs it as the HID node source. The real
// transport calls (ListHidInterfaces, OpenHidDevice, ReadHidReport and the rest) then see only the
// emulated devices. TearDown removes the source so no later test enumerates a bus left over from
// this one.
class EmulatedBusTest : public ::testing::Test {
 protected:
  // Takes a comma-separated kind list such as "mouse,pad". Calling it again replaces both the
  // fixture's bus and the installed source, which the descriptor test does once per kind.
  void Use(const std::string& kinds) {
    std::string error;
    bus = CreateEmulatedBus(kinds, error);
    ASSERT_TRUE(bus) << error;
    SetHidNodeSource(bus);
  }
  void TearDown() override { SetHidNodeSource(nullptr); }

  // Lists afresh on every call, so the result follows plugs, unplugs and descriptor faults made
  // since the last call. A failed listing is only an EXPECT, so the caller still gets whatever was
  // gathered and its own size checks report the mismatch.
  std::vector<HidInterfaceInfo> Interfaces() {
    std::vector<HidInterfaceInfo> interfaces;
    EXPECT_TRUE(ListHidInterfaces(interfaces));
    return interfaces;
  }

  // The interface path of a device's collection ("" when absent).
  std::wstring PathOf(const std::shared_ptr<EmulatedDevice>& device, int interfaceNumber, int collection) {
    // The device's vendor and product ids pick its interfaces, then the interface and collection
    // numbers pick one, and the first match is returned. The command collection is looked up as
    // interface 1, collection 4. The headset's single-collection interface is looked up as
    // interface 3, collection 0, matching the path shapes checked in the descriptor test.
    for (const HidInterfaceInfo& info : Interfaces()) {
      if (info.node.vendorId == device->VendorId() && info.node.productId == device->ProductId() &&
          info.node.interfaceNumber == interfaceNumber && static_cast<int>(info.collectionNumber) == collection) {
        return info.path;
      }
    }
    return L"";
  }

  // Shared with the transport through SetHidNodeSource, so the bus stays alive while either side
  // holds it.
  std::shared_ptr<EmulatedBus> bus;
};

// A zero timeout makes the poll a non-blocking check of whether the change event is signalled
// right now; it never waits for a signal still to come.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Each wide character is cut to one byte, which keeps the ASCII paths built here intact for string
// comparison.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// pathEnd is what the path carries after the vendor and product ids, such as "&mi_01&col04"; the
// two lengths are the report lengths the parsed collection must declare.
struct ExpectedInterface {
  std::string pathEnd;
  uint16_t usagePage;
  uint16_t usage;
  uint16_t inputLength;
  uint16_t outputLength;
};

TEST_F(EmulatedBusTest, DescriptorsGiveTheExpectedCollections) {
  // The four collections on interface 1 that every kind but the headset carries after its own
  // interface. The comparison below is by position, so this order has to match the order
  // ListHidInterfaces returns. Collection 4, with 64-byte reports both ways, is the one the other
  // tests open for command packets.
  const std::vector<ExpectedInterface> control = {
      {"&mi_01&col01", 0x01, 0x06, 9, 2},
      {"&mi_01&col02", 0x01, 0x80, 2, 0},
      {"&mi_01&col03", 0x0C, 0x01, 3, 0},
      {"&mi_01&col04", 0xFF1C, 0x92, 64, 64},
  };
  struct Case {
    const char* kind;
    std::string ids;
    std::vector<ExpectedInterface> interfaces;
  } cases[] = {
      {"mouse", "#vid_320f&pid_221f", {{"&mi_00", 0x01, 0x02, 7, 0}}},
      {"pad", "#vid_0c45&pid_6627", {{"&mi_00", 0x01, 0x02, 7, 0}}},
      {"headset", "#vid_0d8c&pid_01da", {{"&mi_03", 0x0C, 0x01, 64, 64}}},
      {"keyboard", "#vid_320f&pid_5088", {{"&mi_00", 0x01, 0x06, 9, 2}}},
  };
  // Taken by non-const reference because the control collections are appended to each case in
  // place.
  for (Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Use(c.kind);
    // The headset has no interface 1, so its case keeps only its own interface.
    if (std::string(c.kind) != "headset") c.interfaces.insert(c.interfaces.end(), control.begin(), control.end());
    std::vector<HidInterfaceInfo> interfaces = Interfaces();
    // Stopping on a count mismatch keeps the index loop below within both vectors.
    ASSERT_EQ(interfaces.size(), c.interfaces.size());
    for (size_t i = 0; i < interfaces.size(); ++i) {
      const HidInterfaceInfo& info = interfaces[i];
      const ExpectedInterface& want = c.interfaces[i];
      SCOPED_TRACE(Narrow(info.path));
      // A null collection means the descriptor did not parse; descriptorError carries the reason.
      ASSERT_TRUE(info.collection) << info.descriptorError;
      // Everything from the first '#' on must match, for example "#vid_320f&pid_221f" plus
      // "&mi_01&col04" for the mouse's command collection.
      EXPECT_EQ(Narrow(info.path).substr(Narrow(info.path).find('#')), c.ids + want.pathEnd);
      // rfind with position 0 can only match at the start, so this is a starts-with check on the
      // "virtual/" prefix.
      EXPECT_EQ(Narrow(info.path).rfind("virtual/", 0), 0u);
      EXPECT_EQ(info.collection->usagePage, want.usagePage);
      EXPECT_EQ(info.collection->usage, want.usage);
      EXPECT_EQ(info.collection->inputReportLength, want.inputLength);
      EXPECT_EQ(info.collection->outputReportLength, want.outputLength);
    }
  }
}

// Every table row that names a real device finds exactly one interface on a
// bus with all four kinds; the keyboard matches no row.
TEST_F(EmulatedBusTest, DeviceTableRowsFindTheirInterfaces) {
  Use("mouse,pad,headset,keyboard");
  std::vector<HidInterfaceInfo> interfaces = Interfaces();
  // Rows with vendor id 0 are skipped. Every other row must be met by exactly one interface: zero
  // means the row finds no device, two would make it ambiguous. Ids come from parsing the path as
  // the host does, and the usage page and usage from the parsed collection.
  for (const DeviceSlot& row : InterfaceSlotTable()) {
    if (row.vendorId == 0) continue;
    int matches = 0;
    for (const HidInterfaceInfo& info : interfaces) {
      if (ParseVendorId(info.path) == row.vendorId && ParseProductId(info.path) == row.productId &&
          ParseInterfaceNumber(info.path) == row.interfaceNumber &&
          ParseCollectionNumber(info.path) == row.collectionNumber && info.collection &&
          info.collection->usagePage == row.usagePage && info.collection->usage == row.usage) {
        ++matches;
      }
    }
    EXPECT_EQ(matches, 1) << std::hex << row.vendorId << ":" << row.productId << " col " << row.collectionNumber;
  }
  // The keyboard is checked by its vendor and product pair alone, so no row of any interface or
  // collection may name it.
  auto keyboard = bus->FindDevice(EmulatedKind::Keyboard);
  for (const DeviceSlot& row : InterfaceSlotTable()) {
    EXPECT_FALSE(row.vendorId == keyboard->VendorId() && row.productId == keyboard->ProductId());
  }
}

TEST_F(EmulatedBusTest, CreateTakesAKindList) {
  // message is a piece of the expected error text, such as the quoted bad name. The cases show
  // four rules: repeats are kept in order, an empty list gives a bus with no devices, names are
  // case-sensitive, and an empty name is reported as "" between commas but as an empty name after
  // a trailing comma.
  struct Case {
    std::string list;
    std::vector<EmulatedKind> kinds;
    std::string message;  // empty when the list is good
  } cases[] = {
      {"mouse,pad,headset,keyboard",
       {EmulatedKind::Mouse, EmulatedKind::Pad, EmulatedKind::Headset, EmulatedKind::Keyboard}, ""},
      {"pad,pad", {EmulatedKind::Pad, EmulatedKind::Pad}, ""},
      {"", {}, ""},
      {"mouse,tablet", {}, "\"tablet\""},
      {"mouse,,pad", {}, "\"\""},
      {"mouse,", {}, "empty name"},
      {"Mouse", {}, "\"Mouse\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string error;
    std::shared_ptr<EmulatedBus> created = CreateEmulatedBus(c.list, error);
    // A failing case must return no bus and an error holding the message; continue skips the kind
    // comparison, which has nothing to compare.
    if (!c.message.empty()) {
      EXPECT_FALSE(created);
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(created) << error;
    std::vector<EmulatedKind> kinds;
    // Devices() must list the kinds in the order they were named, duplicates included.
    for (const auto& device : created->Devices()) kinds.push_back(device->Kind());
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(EmulatedBusTest, PlugUnplugAndDescriptorChangesSignalTheChangeEvent) {
  // An empty bus starts with the change event unsignalled, so the plug below is the only thing
  // that can signal it.
  Use("");
  const int fd = bus->ChangeEventFd();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd));
  auto mouse = bus->Plug(EmulatedKind::Mouse);
  ASSERT_TRUE(mouse);
  EXPECT_TRUE(Readable(fd));
  // The event stays signalled until acknowledged, so each later check that a step signals it
  // follows an AcknowledgeChanges.
  bus->AcknowledgeChanges();
  EXPECT_FALSE(Readable(fd));
  // Five interfaces: the mouse's own on interface 0 plus the four control collections.
  EXPECT_EQ(Interfaces().size(), 5u);

  // A usage page fault rewrites the mouse's descriptor, which counts as a change. The last listed
  // interface is collection 4, whose page turns to 0xFF00 and back to 0xFF1C once the fault is
  // cleared.
  EmulatedFault foreign;
  foreign.kind = FaultKind::ForeignUsagePage;
  foreign.usagePage = 0xFF00;
  mouse->InjectFault(foreign);
  EXPECT_TRUE(Readable(fd));
  bus->AcknowledgeChanges();
  EXPECT_EQ(Interfaces().back().collection->usagePage, 0xFF00);
  mouse->ClearFaults();
  EXPECT_TRUE(Readable(fd));
  bus->AcknowledgeChanges();
  EXPECT_EQ(Interfaces().back().collection->usagePage, 0xFF1C);

  // Saved so the replug below can be shown to give new node ids.
  const std::vector<std::string> firstIds = mouse->NodeIds();
  // Unplug succeeds once; the second call returns false because the device is already off the bus.
  EXPECT_TRUE(bus->Unplug(mouse));
  EXPECT_TRUE(Readable(fd));
  EXPECT_FALSE(mouse->Plugged());
  EXPECT_TRUE(Interfaces().empty());
  EXPECT_FALSE(bus->Unplug(mouse));
  // Acknowledged here so the signal checked after Replug can only come from the replug itself.
  bus->AcknowledgeChanges();

  EXPECT_TRUE(bus->Replug(mouse));
  EXPECT_TRUE(Readable(fd));
  EXPECT_NE(mouse->NodeIds(), firstIds) << "a re-plugged device gets new nodes";
  // Replug of a device already plugged returns false.
  EXPECT_FALSE(bus->Replug(mouse));
}

// A read without a time limit ends when the device goes away, and the
// interface is gone for presence checks and opens.
TEST_F(EmulatedBusTest, UnplugHangsUpOpenInterfaces) {
  Use("mouse");
  auto mouse = bus->FindDevice(EmulatedKind::Mouse);
  const std::wstring path = PathOf(mouse, 1, 4);
  HidDeviceRecord record;
  ASSERT_TRUE(OpenHidDevice(record, path, true, true, true, false));
  EXPECT_TRUE(HidInterfacePresent(path));
  // The read runs on another thread with timeout -1, so only the unplug can end it. record is
  // captured by reference and outlives the future because the test waits on it.
  auto reader = std::async(std::launch::async, [&] {
    std::vector<uint8_t> buffer(64);
    uint32_t got = 0;
    return ReadHidReport(record, buffer.data(), 64, -1, &got);
  });
  // Gives the reader time to block in the read before the unplug, so the hang-up of a read already
  // waiting is what gets tested.
  std::this_thread::sleep_for(20ms);
  const auto start = Clock::now();
  ASSERT_TRUE(bus->Unplug(mouse));
  // The two-second wait bounds the test if the hang-up never comes; the read must fail and end
  // within one second of the unplug.
  ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(reader.get());
  EXPECT_LT(Clock::now() - start, 1s);

  // The handle still in record no longer takes writes. A new open fails with NotFound, which the
  // next test sets apart from a refused open.
  const auto packet = Request(0x01, 0, 0);
  uint32_t written = 0;
  EXPECT_FALSE(WriteHidReport(record, packet.data(), 64, 100, &written));
  EXPECT_FALSE(HidInterfacePresent(path));
  HidDeviceRecord again;
  EXPECT_FALSE(OpenHidDevice(again, path, true, true, true, false));
  EXPECT_EQ(again.lastOpenError, HidOpenError::NotFound);
}

TEST_F(EmulatedBusTest, DeniedOpensLookLikeAMissingPermission) {
  Use("pad");
  auto pad = bus->FindDevice(EmulatedKind::Pad);
  const std::wstring path = PathOf(pad, 1, 4);
  // An OpenDenied fault refuses the open while the interface stays listed, so the host sees a
  // permission problem and not a missing device; clearing the fault lets the same record open.
  EmulatedFault denied;
  denied.kind = FaultKind::OpenDenied;
  pad->InjectFault(denied);
  HidDeviceRecord record;
  EXPECT_FALSE(OpenHidDevice(record, path, true, false, true, false));
  EXPECT_EQ(record.lastOpenError, HidOpenError::PermissionDenied);
  EXPECT_TRUE(HidInterfacePresent(path));
  pad->ClearFaults();
  EXPECT_TRUE(OpenHidDevice(record, path, true, false, true, false));
}

TEST_F(EmulatedBusTest, CommandPacketsCrossTheWireAndAreRecorded) {
  Use("mouse");
  auto mouse = bus->FindDevice(EmulatedKind::Mouse);
  HidDeviceRecord record;
  ASSERT_TRUE(OpenHidDevice(record, PathOf(mouse, 1, 4), true, true, true, false));
  // The version in the open's attributes comes from the device's HidVersion.
  EXPECT_EQ(record.attributes.versionNumber, mouse->HidVersion());
  // Command 0x03 with length 34 reads the device information; the answer echoes the command in
  // byte 3 and carries the 34 bytes from byte 8.
  const auto request = Request(0x03, 34, 0);
  uint32_t count = 0;
  ASSERT_TRUE(WriteHidReport(record, request.data(), 64, 1000, &count));
  std::vector<uint8_t> answer(64);
  ASSERT_TRUE(ReadHidReport(record, answer.data(), 64, 1000, &count));
  ASSERT_EQ(count, 64u);
  EXPECT_EQ(answer[3], 0x03);
  EXPECT_EQ(std::vector<uint8_t>(answer.begin() + 8, answer.begin() + 42), mouse->ReadArea(DeviceArea::DeviceInfo));

  // The device logs each packet it receives with its interface number, and only the one request is
  // logged here.
  std::vector<ReceivedReport> received = mouse->ReceivedPackets();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].interfaceNumber, 1);
  EXPECT_EQ(received[0].bytes, request);
}

TEST_F(EmulatedBusTest, HeadsetTakesLightReportsOnItsCommandInterface) {
  Use("headset");
  auto headset = bus->FindDevice(EmulatedKind::Headset);
  HidDeviceRecord record;
  ASSERT_TRUE(OpenHidDevice(record, PathOf(headset, 3, 0), true, true, true, false));
  // A 17-byte light report holds 0xFF in byte 0, target 0x22 and command 0xAA in bytes 1 and 2,
  // and the first light value 0x80 in byte 4, which lands at offset 0 of the light memory. It is
  // sent raw, without the 64-byte command framing.
  std::vector<uint8_t> light(17, 0);
  light[0] = 0xFF;
  light[1] = 0x22;
  light[2] = 0xAA;
  light[4] = 0x80;
  uint32_t written = 0;
  ASSERT_TRUE(WriteRawHidReport(record, light.data(), 17, 1000, &written));
  EXPECT_EQ(written, 17u);
  // A command answered afterwards proves the light report was handled first.
  const auto request = Request(0x1A, 6, 0);
  ASSERT_TRUE(WriteHidReport(record, request.data(), 64, 1000, &written));
  std::vector<uint8_t> answer(64);
  ASSERT_TRUE(ReadHidReport(record, answer.data(), 64, 1000, &written));
  EXPECT_EQ(headset->ReadArea(DeviceArea::LightMemory, 0, 1), std::vector<uint8_t>{0x80});
}

TEST_F(EmulatedBusTest, ConsumerUsagesReachTheNotificationInterface) {
  Use("keyboard");
  auto keyboard = bus->FindDevice(EmulatedKind::Keyboard);
  HidDeviceRecord record;
  // Collection 3 on interface 1 is the consumer collection with 3-byte input reports.
  ASSERT_TRUE(OpenHidDevice(record, PathOf(keyboard, 1, 3), true, true, true, false));
  for (uint16_t usage : {0x0401, 0x0500, 0x06FF}) {
    SCOPED_TRACE(usage);
    // Each usage sent yields two input reports: a press carrying the usage, then a release.
    ASSERT_TRUE(keyboard->SendConsumerUsage(usage));
    uint32_t got = 0;
    ASSERT_TRUE(ReadHidReport(record, record.inputReportBuffer.data(), 3, 1000, &got));
    // Unpacking through the parsed descriptor checks the press as the host reads it, not just the
    // raw bytes.
    ASSERT_TRUE(UnpackHidReport(record.inputData, record.inputReportBuffer.data(), got, HidReportType::Input,
                                *record.parsedDescriptor));
    ASSERT_FALSE(record.inputData.empty());
    ASSERT_FALSE(record.inputData[0].usageList.empty());
    EXPECT_EQ(record.inputData[0].usageList[0], usage);
    ASSERT_TRUE(ReadHidReport(record, record.inputReportBuffer.data(), 3, 1000, &got));  // the release
    // Shift binds tighter than |, so this joins bytes 1 and 2 little-endian; a release carries
    // usage 0.
    EXPECT_EQ(record.inputReportBuffer[1] | record.inputReportBuffer[2] << 8, 0);
  }
  // Usage 0x0700 is refused, so no report is queued for it.
  EXPECT_FALSE(keyboard->SendConsumerUsage(0x0700));
}

TEST_F(EmulatedBusTest, LateAnswersArriveAfterTheirDelay) {
  Use("pad");
  auto pad = bus->FindDevice(EmulatedKind::Pad);
  EmulatedFault late;
  late.kind = FaultKind::LateAnswer;
  // The answer to the next command packet is held back 300 ms.
  late.delayMs = 300;
  pad->InjectFault(late);
  HidDeviceRecord record;
  ASSERT_TRUE(OpenHidDevice(record, PathOf(pad, 1, 4), true, true, true, false));
  const auto request = Request(0x05, 21, 0);
  uint32_t count = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(WriteHidReport(record, request.data(), 64, 1000, &count));
  std::vector<uint8_t> answer(64);
  // A 50 ms read must time out, then a longer read gets the answer; the 290 ms bound leaves 10 ms
  // of slack on the 300 ms delay.
  EXPECT_FALSE(ReadHidReport(record, answer.data(), 64, 50, &count));
  ASSERT_TRUE(ReadHidReport(record, answer.data(), 64, 2000, &count));
  EXPECT_GE(Clock::now() - start, 290ms);
  EXPECT_EQ(answer[3], 0x05);
}

TEST_F(EmulatedBusTest, UnplugInTheMiddleOfATransfer) {
  Use("mouse");
  auto mouse = bus->FindDevice(EmulatedKind::Mouse);
  EmulatedFault unplug;
  unplug.kind = FaultKind::UnplugMidTransfer;
  unplug.command = 0x06;
  // afterPackets 1 lets the first 0x06 packet through; the second one unplugs the mouse instead of
  // being answered.
  unplug.afterPackets = 1;
  mouse->InjectFault(unplug);
  HidDeviceRecord record;
  ASSERT_TRUE(OpenHidDevice(record, PathOf(mouse, 1, 4), true, true, true, false));
  const int changes = bus->ChangeEventFd();
  // Cleared so that the check of the change event after the loop sees only the unplug.
  bus->AcknowledgeChanges();
  std::vector<uint8_t> answer(64);
  uint32_t count = 0;
  for (int chunk = 0; chunk < 2; ++chunk) {
    // Two 56-byte chunks at offsets 0 and 56. Only the first read gets an answer; the second must
    // fail well before its two-second timeout because the hang-up ends it.
    const auto request = Request(0x06, 56, static_cast<uint16_t>(56 * chunk), Bytes(56, 1));
    ASSERT_TRUE(WriteHidReport(record, request.data(), 64, 1000, &count));
    const auto start = Clock::now();
    EXPECT_EQ(ReadHidReport(record, answer.data(), 64, 2000, &count), chunk == 0);
    EXPECT_LT(Clock::now() - start, 1s);
  }
  EXPECT_FALSE(mouse->Plugged());
  EXPECT_TRUE(bus->Devices().empty());
  EXPECT_TRUE(Readable(changes));
  // Bytes 56 to 111 are the second chunk's range and must still match the factory settings.
  const std::vector<uint8_t> factory = MouseModel().factoryAreas.at(DeviceArea::Settings);
  EXPECT_EQ(mouse->ReadArea(DeviceArea::Settings, 56, 56), std::vector<uint8_t>(factory.begin() + 56, factory.begin() + 112))
      << "the interrupted chunk is not written";
}

class StateFileTest : public EmulatedBusTest {
 protected:
  // Files go in a directory named with the process id under gtest's temporary directory, created
  // on each call if missing, so two runs of the binary at once do not share files. Only the path
  // is returned; no file is created.
  std::string TempFile(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("zodez_emulator_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
};

TEST_F(StateFileTest, SaveAndLoadRestoreEveryDevice) {
  Use("mouse,pad");
  auto mouse = bus->FindDevice(EmulatedKind::Mouse);
  auto pad = bus->FindDevice(EmulatedKind::Pad);
  // Two mouse areas change (the macro one at offset 2000), plus one pad area and the mouse's HID
  // version, so the restore has something to show.
  ASSERT_TRUE(mouse->WriteArea(DeviceArea::KeyTable, 0, Bytes(48, 0x30)));
  ASSERT_TRUE(mouse->WriteArea(DeviceArea::Macro, 2000, Bytes(48, 0x90)));
  ASSERT_TRUE(pad->WriteArea(DeviceArea::Settings, 0, Bytes(21, 0x01)));
  mouse->SetHidVersion(0x0203);
  const std::string path = TempFile("saved.state");
  std::string error;
  ASSERT_TRUE(bus->SaveState(path, error)) << error;

  std::string createError;
  // The fresh bus names its kinds in another order and adds a headset. Devices must therefore be
  // restored by kind, not by position, and the headset is absent from the file.
  auto fresh = CreateEmulatedBus("pad,mouse,headset", createError);
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(fresh->LoadState(path, error)) << error;
  auto freshMouse = fresh->FindDevice(EmulatedKind::Mouse);
  for (DeviceArea area : kAllDeviceAreas) {
    EXPECT_EQ(freshMouse->ReadArea(area), mouse->ReadArea(area)) << DeviceAreaName(area);
    EXPECT_EQ(fresh->FindDevice(EmulatedKind::Pad)->ReadArea(area), pad->ReadArea(area)) << DeviceAreaName(area);
  }
  EXPECT_EQ(freshMouse->HidVersion(), 0x0203);
  EXPECT_EQ(fresh->FindDevice(EmulatedKind::Headset)->ReadArea(DeviceArea::Settings),
            HeadsetModel().factoryAreas.at(DeviceArea::Settings))
      << "a device the file does not hold keeps its memory";
}

TEST_F(StateFileTest, DevicesNotPluggedNowKeepTheirSavedMemory) {
  Use("mouse,pad");
  const std::string path = TempFile("kept.state");
  // Removed first so the test starts with no file at that path.
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(bus->FindDevice(EmulatedKind::Mouse)->WriteArea(DeviceArea::KeyTable, 0, Bytes(48, 0x30)));
  ASSERT_TRUE(bus->FindDevice(EmulatedKind::Pad)->WriteArea(DeviceArea::Settings, 0, Bytes(21, 0x01)));
  ASSERT_TRUE(bus->SaveState(path, error)) << error;
  const std::vector<uint8_t> savedMouseKeys = bus->FindDevice(EmulatedKind::Mouse)->ReadArea(DeviceArea::KeyTable);

  // A run with the pad alone changes the pad and saves: the mouse stays.
  std::string createError;
  // The pad-only bus loads the file, changes the pad and saves over the same path. The mouse
  // entry, which it had no device to load into, must still be in the file after that save.
  auto padOnly = CreateEmulatedBus("pad", createError);
  ASSERT_TRUE(padOnly && padOnly->LoadState(path, error)) << error;
  ASSERT_TRUE(padOnly->FindDevice(EmulatedKind::Pad)->WriteArea(DeviceArea::Settings, 0, Bytes(21, 0x02)));
  ASSERT_TRUE(padOnly->SaveState(path, error)) << error;

  auto both = CreateEmulatedBus("mouse,pad", createError);
  ASSERT_TRUE(both && both->LoadState(path, error)) << error;
  EXPECT_EQ(both->FindDevice(EmulatedKind::Mouse)->ReadArea(DeviceArea::KeyTable), savedMouseKeys);
  EXPECT_EQ(both->FindDevice(EmulatedKind::Pad)->ReadArea(DeviceArea::Settings, 0, 21), Bytes(21, 0x02));

  // A file that is not a state file is neither read nor replaced.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[General]\nlanguage=1\n";
  // Text that does not look like a state file makes SaveState fail and leaves the file
  // byte-for-byte as it was.
  EXPECT_FALSE(both->SaveState(path, error));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[General]\nlanguage=1\n");
}

TEST_F(StateFileTest, RefusedFilesLeaveTheFactoryState) {
  Use("mouse,pad");
  // A file whose pad is fine but whose mouse key table has the wrong size:
  // nothing may change, not even the pad.
  emulated::DeviceState badMouse{EmulatedKind::Mouse, 0x0102, {{DeviceArea::KeyTable, Bytes(51, 1)}}};
  // 256 settings bytes for the pad; the mouse's 51-byte key table is what differs from the model's
  // size.
  emulated::DeviceState goodPad{EmulatedKind::Pad, 0x0100, {{DeviceArea::Settings, Bytes(256, 1)}}};
  struct Case {
    const char* name;
    std::string content;  // written to the file unless `missing`
    bool missing;
    std::string message;
  } cases[] = {
      {"missing file", "", true, "cannot open"},
      {"foreign file", "[General]\nlanguage=1\n", false, "not an emulator state file"},
      {"damaged file", emulated::EncodeState({goodPad}).substr(0, 30), false, "damaged"},
      {"wrong area size", emulated::EncodeState({goodPad, badMouse}), false, "another size"},
  };
  // Each case writes its file, or leaves none, and the load must fail with its message; the
  // damaged file is the first 30 bytes of a real encoding. After every failed load, all areas of
  // every device must equal their factory bytes, so a load that fails on the mouse must not apply
  // the pad ahead of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempFile(std::string(c.name) + ".state");
    std::filesystem::remove(path);
    if (!c.missing) std::ofstream(path, std::ios::binary) << c.content;
    std::string error;
    EXPECT_FALSE(bus->LoadState(path, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    for (const auto& device : bus->Devices()) {
      for (DeviceArea area : kAllDeviceAreas) {
        EXPECT_EQ(device->ReadArea(area), ModelOf(device->Kind()).factoryAreas.at(area)) << DeviceAreaName(area);
      }
    }
  }
  std::string error;
  // Only the temporary directory exists; SaveState does not create the missing folders and reports
  // "cannot write".
  EXPECT_FALSE(bus->SaveState(TempFile("no/such/folder/x.state"), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace zodez
