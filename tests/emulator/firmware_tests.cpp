// The firmware core on its own: the command table over each memory area,
// refused packets, the models' own consistency, light reports and faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "emulator/device_model.h"
#include "emulator/firmware.h"
#include "emulator/state_file.h"
#include "packet_builder.h"

namespace zodez {
namespace {

using emulated::Firmware;
using emulated::FirmwareOutcome;
using testing_packets::Bytes;
using testing_packets::Request;

// The interface on which the mouse firmware takes command packets.
constexpr int kControlInterface = 1;

// Runs the firmware directly on the mouse model, with no bus or transport in between.
struct MouseFirmware : ::testing::Test {
  Firmware firmware{MouseModel()};

  // One packet that must be answered once; returns the answer.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request) {
    // Expects exactly one answer and no unplug; returns an empty vector when there was no answer.
    FirmwareOutcome outcome = firmware.Receive(kControlInterface, request);
    EXPECT_EQ(outcome.answers.size(), 1u);
    EXPECT_FALSE(outcome.unplug);
    return outcome.answers.empty() ? std::vector<uint8_t>{} : outcome.answers[0].report;
  }
};

// An answer is 64 bytes with 0x04 in byte 0. Bytes 3 to 6 echo the request's command, length and
// little-endian offset, and byte 7 holds the status. Bytes 1 and 2 hold, low byte first, the sum
// of bytes 3 to 63 taken mod 65536.
void ExpectEcho(const std::vector<uint8_t>& answer, const std::vector<uint8_t>& request, uint8_t status) {
  ASSERT_EQ(answer.size(), 64u);
  EXPECT_EQ(answer[0], 0x04);
  EXPECT_EQ(answer[3], request[3]) << "command echoed";
  EXPECT_EQ(answer[4], request[4]) << "length echoed";
  EXPECT_EQ(answer[5], request[5]) << "offset echoed";
  EXPECT_EQ(answer[6], request[6]);
  EXPECT_EQ(answer[7], status);
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += answer[i];
  EXPECT_EQ(answer[1] | answer[2] << 8, static_cast<int>(sum & 0xFFFF)) << "answer checksum";
}

// Writes through the command that fills an area, reads back through the
// command that reads it (or the accessor for write-only areas).
struct AreaCase {
  const char* name;
  DeviceArea area;
  uint8_t writeCommand;  // 0: the test fills the area through the accessor
  uint8_t readCommand;   // 0: the area has no read command
  // Offset and length of one packet, which carries at most 56 bytes.
  uint16_t offset;
  uint8_t length;
};

// "settings end" writes bytes 505 to 511, the last seven of the 512 bytes these cases give the
// mouse's settings. The key table case ends at byte 48, the edge that "key table past 16 slots"
// crosses.
const AreaCase kAreaCases[] = {
    {"settings slot 1", DeviceArea::Settings, 0x06, 0x05, 130, 56},
    {"settings end", DeviceArea::Settings, 0x06, 0x05, 512 - 7, 7},
    {"key table", DeviceArea::KeyTable, 0x09, 0x07, 3, 45},
    {"light memory", DeviceArea::LightMemory, 0x0B, 0, 21, 1},
    {"macro area", DeviceArea::Macro, 0x15, 0, 0x0738, 56},
    {"light stream", DeviceArea::LightStream, 0x12, 0, 112, 14},
    {"device information", DeviceArea::DeviceInfo, 0, 0x03, 0, 34},
    {"status block", DeviceArea::Status, 0, 0x1A, 0, 6},
    {"key LED map", DeviceArea::KeyLedMap, 0, 0x1B, 4, 12},
};

TEST_F(MouseFirmware, WritesAndReadsEveryArea) {
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data = Bytes(c.length, 0x40);
    // Areas with no write command are filled through the accessor, so every case has known bytes
    // to read back.
    if (c.writeCommand != 0) {
      auto request = Request(c.writeCommand, c.length, c.offset, data);
      ExpectEcho(Answer(request), request, kEmulatedStatusOk);
    } else {
      ASSERT_TRUE(firmware.WriteArea(c.area, c.offset, data));
    }
    EXPECT_EQ(firmware.ReadArea(c.area, c.offset, c.length), data);
    if (c.readCommand != 0) {
      auto request = Request(c.readCommand, c.length, c.offset);
      std::vector<uint8_t> answer = Answer(request);
      ExpectEcho(answer, request, kEmulatedStatusOk);
      // The read answer carries the data from byte 8, and everything after the requested length
      // must be zero.
      EXPECT_TRUE(std::equal(data.begin(), data.end(), answer.begin() + 8));
      EXPECT_TRUE(std::all_of(answer.begin() + 8 + c.length, answer.end(), [](uint8_t b) { return b == 0; }))
          << "payload beyond the length is zero";
    }
  }
}

TEST_F(MouseFirmware, RefusesBadPacketsWithoutChangingMemory) {
  // Flipping the low bit of the checksum leaves the rest of the packet intact, so only the
  // checksum is wrong.
  std::vector<uint8_t> badChecksum = Request(0x06, 4, 0, {1, 2, 3, 4});
  badChecksum[1] ^= 0x01;
  // Length 57 is one above the 56-byte limit.
  std::vector<uint8_t> tooLong = Request(0x06, 57, 0, Bytes(56, 1));
  std::vector<uint8_t> shortReport = Request(0x06, 4, 0, {1, 2, 3, 4});
  shortReport.resize(63);
  // Malformed packets (bad checksum, length over 56, report not 64 bytes) are rejected.
  // Well-formed ones that run past an area's end or name an unknown command fail. Each still
  // echoes its command in byte 3 with an all-zero payload.
  struct Case {
    const char* name;
    std::vector<uint8_t> request;
    uint8_t status;
  } cases[] = {
      {"bad checksum", badChecksum, kEmulatedStatusRejected},
      {"length above 56", tooLong, kEmulatedStatusRejected},
      {"report shorter than 64", shortReport, kEmulatedStatusRejected},
      {"settings past the end", Request(0x06, 20, 500, Bytes(20, 1)), kEmulatedStatusFailed},
      {"offset past the end", Request(0x05, 1, 0xFFFF), kEmulatedStatusFailed},
      {"key table past 16 slots", Request(0x09, 6, 45, Bytes(6, 1)), kEmulatedStatusFailed},
      {"device information past 34", Request(0x03, 35, 0), kEmulatedStatusFailed},
      {"status block past 6", Request(0x1A, 7, 0), kEmulatedStatusFailed},
      {"unknown command", Request(0x42, 0, 0), kEmulatedStatusFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A full copy of every area, compared after the answer to show nothing was written.
    const auto before = firmware.Areas();
    std::vector<uint8_t> answer = Answer(c.request);
    ASSERT_GE(answer.size(), 8u);
    EXPECT_EQ(answer[3], c.request[3]);
    EXPECT_EQ(answer[7], c.status);
    EXPECT_TRUE(std::all_of(answer.begin() + 8, answer.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(firmware.Areas(), before);
  }
}

TEST_F(MouseFirmware, TransferBracketAndWirelessLink) {
  EXPECT_FALSE(firmware.InTransfer());
  // 0x01 opens the transfer and 0x02 closes it.
  Answer(Request(0x01, 0, 0));
  EXPECT_TRUE(firmware.InTransfer());
  Answer(Request(0x02, 0, 0));
  EXPECT_FALSE(firmware.InTransfer());

  // Command 0xAA answers 0xFF in byte 8 while the link is up, which is the starting state, and
  // 0x00 once it is set down.
  EXPECT_EQ(Answer(Request(0xAA, 0, 0))[8], 0xFF);
  firmware.SetWirelessLink(false);
  EXPECT_EQ(Answer(Request(0xAA, 0, 0))[8], 0x00);
}

TEST_F(MouseFirmware, ReportsOffTheCommandPathAreLoggedNotAnswered) {
  const std::vector<uint8_t> pointer = {0x01, 0x05, 0x00};
  const std::vector<uint8_t> keyboardLeds = {0x01, 0x02};
  // A report on interface 0 and a short report on the control interface get no answer, yet all
  // three reports are logged in arrival order with their interface numbers.
  EXPECT_TRUE(firmware.Receive(0, pointer).answers.empty());
  EXPECT_TRUE(firmware.Receive(kControlInterface, keyboardLeds).answers.empty());
  auto packet = Request(0x01, 0, 0);
  firmware.Receive(kControlInterface, packet);
  std::vector<ReceivedReport> log = firmware.Received();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].interfaceNumber, 0);
  EXPECT_EQ(log[0].bytes, pointer);
  EXPECT_EQ(log[1].bytes, keyboardLeds);
  EXPECT_EQ(log[2].bytes, packet);
  firmware.ClearReceived();
  EXPECT_TRUE(firmware.Received().empty());
}

// Every model's areas agree with its device information record.
TEST(EmulatedModels, AreasAgreeWithDeviceInformation) {
  for (EmulatedKind kind : {EmulatedKind::Mouse, EmulatedKind::Pad, EmulatedKind::Headset, EmulatedKind::Keyboard}) {
    SCOPED_TRACE(std::string(EmulatedKindName(kind)));
    EmulatedModel model = ModelOf(kind);
    EXPECT_EQ(model.kind, kind);
    const auto& areas = model.factoryAreas;
    const std::vector<uint8_t>& info = areas.at(DeviceArea::DeviceInfo);
    // Byte 5 of the 34-byte record sets the slot count: three key-table bytes and one LED-map byte
    // per slot. Byte 6 sets the macro area in 128-byte units, and the settings area must fit the
    // 16-bit packet offset.
    ASSERT_EQ(info.size(), 34u);
    EXPECT_EQ(areas.at(DeviceArea::KeyTable).size(), 3u * info[5]);
    EXPECT_LE(areas.at(DeviceArea::KeyTable).size(), 512u);
    EXPECT_EQ(areas.at(DeviceArea::KeyLedMap).size(), info[5]);
    EXPECT_EQ(areas.at(DeviceArea::Macro).size(), 128u * info[6]);
    EXPECT_EQ(areas.at(DeviceArea::Status).size(), 6u);
    EXPECT_GE(areas.at(DeviceArea::Settings).size(), 25u);
    EXPECT_LE(areas.at(DeviceArea::Settings).size(), 0x10000u);
    EXPECT_EQ(model.interfaces.empty(), false);
  }
}

// The mouse carries the eleven factory codes once each, in an order of its
// own, and some slots no button claims.
TEST(EmulatedModels, MouseKeyTableHoldsTheFactoryCodes) {
  const std::array<std::array<uint8_t, 3>, 11> buttons = {{{0x10, 0x01, 0x00},
                                                           {0x10, 0x02, 0x00},
                                                           {0x10, 0x04, 0x00},
                                                           {0x10, 0x10, 0x00},
                                                           {0x10, 0x08, 0x00},
                                                           {0x13, 0x01, 0x00},
                                                           {0x13, 0x02, 0x00},
                                                           {0x14, 0x64, 0x03},
                                                           {0x13, 0x03, 0x00},
                                                           {0xA0, 0x1B, 0x00},
                                                           {0x16, 0x90, 0x01}}};
  // Slot count is the table size over three bytes per slot.
  const std::vector<uint8_t> table = MouseModel().factoryAreas.at(DeviceArea::KeyTable);
  const size_t slots = table.size() / 3;
  std::vector<int> slotOf;
  // Each code must sit in exactly one slot, and found keeps the first slot that matched.
  for (const auto& code : buttons) {
    int found = -1, count = 0;
    for (size_t s = 0; s < slots; ++s) {
      if (std::equal(code.begin(), code.end(), table.begin() + 3 * s)) {
        found = found < 0 ? static_cast<int>(s) : found;
        ++count;
      }
    }
    EXPECT_EQ(count, 1);
    slotOf.push_back(found);
  }
  // The slots the codes occupy, taken in button order, must not be ascending, and some slots must
  // hold none of the codes.
  EXPECT_FALSE(std::is_sorted(slotOf.begin(), slotOf.end())) << "slot order differs from button order";
  EXPECT_GT(slots, buttons.size()) << "spare slots exist";
}

TEST(HeadsetLights, LightReportsFillLightMemory) {
  Firmware firmware{HeadsetModel()};
  // Builds a 17-byte light report: 0xFF, then target and command in bytes 1 and 2, then seven
  // values first to first + 6 in bytes 4 to 10.
  auto report = [](uint8_t target, uint8_t command, uint8_t first) {
    std::vector<uint8_t> r(17, 0);
    r[0] = 0xFF;
    r[1] = target;
    r[2] = command;
    for (size_t i = 4; i <= 10; ++i) r[i] = static_cast<uint8_t>(first + i - 4);
    return r;
  };
  EXPECT_TRUE(firmware.Receive(3, report(0x22, 0xAA, 10)).answers.empty());  // red 0-6
  EXPECT_TRUE(firmware.Receive(3, report(0x44, 0xAE, 50)).answers.empty());  // green 7-12
  firmware.Receive(3, report(0x33, 0xAB, 90));                              // unknown target: ignored
  firmware.Receive(3, report(0x22, 0xB0, 90));                              // unknown command: ignored
  // 78 bytes of light memory are read back, and every entry neither report set must stay zero.
  std::vector<uint8_t> lights = firmware.ReadArea(DeviceArea::LightMemory, 0, 78);
  std::vector<uint8_t> expected(78, 0);
  // The test leaves placement to HubLightMemoryOffset and fixes only which value goes to which
  // entry.
  for (size_t e = 0; e < 7; ++e) expected[emulated::HubLightMemoryOffset(0x22, 0, e)] = uint8_t(10 + e);
  // Entries 7-12 come from bytes 4-9; byte 10 belongs to the report before.
  for (size_t e = 7; e < 13; ++e) expected[emulated::HubLightMemoryOffset(0x44, 1, e)] = uint8_t(50 + e - 7);
  EXPECT_EQ(lights, expected);

  // The same report sent to the pad firmware must change no area.
  Firmware pad{PadModel()};
  const auto before = pad.Areas();
  pad.Receive(1, report(0x22, 0xAA, 10));
  EXPECT_EQ(pad.Areas(), before) << "only the headset takes light reports";
}

// Each fault hits one WriteMemory packet.
struct FaultCase {
  const char* name;
  EmulatedFault fault;
  // lastStatus, lastDelayMs and lastSize describe only the final answer; carriedOut says whether
  // the four bytes reached memory.
  std::vector<uint8_t> answerCommands;  // command byte of each answer, in order
  uint8_t lastStatus;
  bool carriedOut;
  bool unplug;
  uint32_t lastDelayMs;
  size_t lastSize;
};

EmulatedFault Fault(FaultKind kind) {
  EmulatedFault fault;
  fault.kind = kind;
  return fault;
}

TEST_F(MouseFirmware, FaultsChangeAnswersAsInjected) {
  EmulatedFault late = Fault(FaultKind::LateAnswer);
  late.delayMs = 300;
  EmulatedFault stale = Fault(FaultKind::StaleEcho);
  stale.staleCount = 2;
  EmulatedFault cut = Fault(FaultKind::ShortReport);
  cut.shortLength = 8;
  // No answer and unplug answer nothing and write nothing, and both status faults answer without
  // writing. A late answer, stale echoes and a short report still write. With staleCount 2, two
  // answers echoing command 0x12 come before the real 0x06 one, and the short report cuts the
  // answer to 8 bytes.
  const FaultCase cases[] = {
      {"no answer", Fault(FaultKind::NoAnswer), {}, 0, false, false, 0, 0},
      {"status FF", Fault(FaultKind::StatusFailed), {0x06}, 0xFF, false, false, 0, 64},
      {"status FE", Fault(FaultKind::StatusRejected), {0x06}, 0xFE, false, false, 0, 64},
      {"late answer", late, {0x06}, 0x00, true, false, 300, 64},
      {"stale echo", stale, {0x12, 0x12, 0x06}, 0x00, true, false, 0, 64},
      {"short report", cut, {0x06}, 0x00, true, false, 0, 8},
      {"unplug", Fault(FaultKind::UnplugMidTransfer), {}, 0, false, true, 0, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory returns to factory for each case, so the write check at offset 200 starts clean.
    firmware.ResetToFactory();
    firmware.AddFault(c.fault);
    const std::vector<uint8_t> data = {0xDE, 0xAD, 0xBE, 0xEF};
    FirmwareOutcome outcome = firmware.Receive(kControlInterface, Request(0x06, 4, 200, data));
    EXPECT_EQ(outcome.unplug, c.unplug);
    ASSERT_EQ(outcome.answers.size(), c.answerCommands.size());
    for (size_t i = 0; i < outcome.answers.size(); ++i) EXPECT_EQ(outcome.answers[i].report[3], c.answerCommands[i]);
    if (!outcome.answers.empty()) {
      const auto& last = outcome.answers.back();
      EXPECT_EQ(last.report[7], c.lastStatus);
      EXPECT_EQ(last.delayMs, c.lastDelayMs);
      EXPECT_EQ(last.report.size(), c.lastSize);
    }
    EXPECT_EQ(firmware.ReadArea(DeviceArea::Settings, 200, 4) == data, c.carriedOut);
    // One packet only: the next is served normally.
    EXPECT_EQ(Answer(Request(0x05, 1, 0))[7], kEmulatedStatusOk);
  }
}

TEST_F(MouseFirmware, FaultsCountOnlyTheirCommand) {
  EmulatedFault fault = Fault(FaultKind::StatusFailed);
  fault.command = 0x06;
  fault.afterPackets = 1;
  // Lets one matching packet pass, then fails the next two.
  fault.times = 2;
  firmware.AddFault(fault);
  // A one-byte packet at offset 0; returns the answer's status byte.
  auto status = [&](uint8_t command) { return Answer(Request(command, 1, 0, {0}))[7]; };
  EXPECT_EQ(status(0x05), 0x00);  // other command: not counted
  EXPECT_EQ(status(0x06), 0x00);  // the first write passes
  // The second and third 0x06 packets fail; the 0x05 between them neither fails nor counts.
  EXPECT_EQ(status(0x06), 0xFF);
  EXPECT_EQ(status(0x05), 0x00);
  EXPECT_EQ(status(0x06), 0xFF);
  EXPECT_EQ(status(0x06), 0x00);  // spent

  fault.afterPackets = 0;
  fault.times = 0;  // until cleared
  firmware.AddFault(fault);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(status(0x06), 0xFF);
  // Ending a fault with no count is left to ClearFaults.
  firmware.ClearFaults();
  EXPECT_EQ(status(0x06), 0x00);
}

// Random reports aimed at every command, with valid checksums, keep every
// area at its size and every answer within 64 bytes (and run clean under
// the sanitizers); random bytes never pass for a state file.
TEST(EmulatorRobustness, ArbitraryReportsAndFilesAreHandled) {
  // Known commands mixed with 0x42, which no area uses.
  const uint8_t commands[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x09, 0x0B, 0x12, 0x15, 0x1A, 0x1B, 0xAA, 0x42};
  // A fixed seed makes every run send the same reports.
  std::mt19937 random(20261212);
  for (EmulatedKind kind : {EmulatedKind::Keyboard, EmulatedKind::Headset}) {
    const EmulatedModel model = ModelOf(kind);
    Firmware firmware{model};
    for (int i = 0; i < 4000; ++i) {
      // One report in three gets random bytes and a random size from 0 to 79; the rest are 64
      // bytes.
      std::vector<uint8_t> report(i % 3 == 0 ? random() % 80 : 64);
      for (uint8_t& b : report) b = static_cast<uint8_t>(random());
      if (report.size() == 64 && i % 3 != 0) {
        // These get 0xFF on every fifth i, otherwise 0x04, plus a listed command, a length up to
        // 59 (so some pass the 56 limit) and a valid checksum, so they reach the command handlers.
        // Their offset bytes stay random.
        report[0] = i % 5 == 0 ? 0xFF : 0x04;
        report[3] = commands[random() % std::size(commands)];
        report[4] = static_cast<uint8_t>(random() % 60);
        unsigned sum = 0;
        for (size_t b = 3; b < 64; ++b) sum += report[b];
        report[1] = static_cast<uint8_t>(sum & 0xFF);
        report[2] = static_cast<uint8_t>(sum >> 8);
      }
      for (const auto& answer : firmware.Receive(model.commandInterface, report).answers) {
        EXPECT_LE(answer.report.size(), 64u);
      }
      std::vector<emulated::DeviceState> states;
      std::string error;
      // The same bytes must never decode as a state file.
      EXPECT_FALSE(emulated::DecodeState(std::string(report.begin(), report.end()), states, error));
    }
    // No report may have grown or shrunk any area.
    for (const auto& [area, bytes] : model.factoryAreas) EXPECT_EQ(firmware.AreaSize(area), bytes.size());
  }
}

}  // namespace
}  // namespace zodez
