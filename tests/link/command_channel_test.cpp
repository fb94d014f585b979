/*
 * Tests DeviceCommandChannel against a FakeCommandDevice installed as the HID node source. Each
 * test opens the channel on the fake's path, runs channel operations, then checks the packets the
 * fake received and what reached the caller's buffers. Packets are read by position: byte 0 is
 * 0x04, bytes 1 and 2 hold a checksum (low byte first), byte 3 is the command, byte 4 the chunk
 * length, bytes 5 and 6 the offset (low byte first), byte 7 the status, and byte 8 onward the
 * payload. Responders set on the fake shape its answers to drive status codes, stale, late or cut
 * answers, timeouts and concurrent callers.
 */
#include "device/command_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "fake_command_device.h"

namespace zodez {
namespace {

using testing::Answer;
using testing::FakeCommandDevice;
using testing::Packet;
using Clock = std::chrono::steady_clock;

// The three header fields compared for each packet; the defaulted == lets whole vectors of them be
// compared with EXPECT_EQ.
struct Sent {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  bool operator==(const Sent&) const = default;
};

// Lets gtest print a mismatching Sent in hex, the same base the expected tables are written in.
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  return out << std::hex << "{cmd " << int(s.command) << " len " << int(s.length) << " off "
             << s.offset << "}";
}

// The offset is little-endian in bytes 5 and 6, so bytes 0x38 and 0x01 give 0x0138.
uint16_t OffsetOf(const Packet& p) { return uint16_t(p[5] | (p[6] << 8)); }

// Reduces each received packet to its command (byte 3), length (byte 4) and offset, keeping the
// order the fake received them in.
std::vector<Sent> Summary(const std::vector<Packet>& packets) {
  std::vector<Sent> out;
  for (const Packet& p : packets) out.push_back({p[3], p[4], OffsetOf(p)});
  return out;
}

// Gives first, first+1, and so on; the uint8_t values wrap after 255, so a 600-byte Sequence
// repeats its pattern.
std::vector<uint8_t> Sequence(size_t length, uint8_t first = 1) {
  std::vector<uint8_t> data(length);
  std::iota(data.begin(), data.end(), first);
  return data;
}

// Answers with status `status` to the chunk at `offset`, echo otherwise.
FakeCommandDevice::Responder StatusAt(uint16_t offset, uint8_t status) {
  // Captures offset and status by value because the responder runs after StatusAt has returned.
  // Every request gets one echo answer, and only the chunk whose offset matches has status byte 7
  // overwritten, so a transfer succeeds up to that chunk.
  return [=](const Packet& request) {
    Packet answer = FakeCommandDevice::EchoAnswer(request);
    if (OffsetOf(request) == offset) answer[7] = status;
    return std::vector<Answer>{answer};
  };
}

class ChannelTest : public ::testing::Test {
 protected:
  // The fake has to be the node source before Open, because Open opens the fake's path; false
  // opens the wired channel, and the wireless tests reopen with true.
  void SetUp() override {
    SetHidNodeSource(device_);
    ASSERT_TRUE(channel_.Open(FakeCommandDevice::Path(), false));
  }
  // Closes the channel before uninstalling the fake, so the next test starts with no node source
  // installed.
  void TearDown() override {
    channel_.Close();
    SetHidNodeSource(nullptr);
  }

  // Made fresh for each test, so Received() holds only that test's packets.
  std::shared_ptr<FakeCommandDevice> device_ = std::make_shared<FakeCommandDevice>();
  DeviceCommandChannel channel_;
};

// One parameter row: the name becomes the test suffix, the operation must return kResultOk, and
// packets lists the expected headers in sending order.
struct WireCase {
  const char* name;
  std::function<int(DeviceCommandChannel&)> operation;
  std::vector<Sent> packets;
};

class ChannelWireTest : public ChannelTest, public ::testing::WithParamInterface<WireCase> {};

// Besides the header sequence, checks that every request is sealed: start byte 0x04, status byte
// 0, and a checksum equal to the sum of bytes 3 to the end, cut to 16 bits.
TEST_P(ChannelWireTest, SendsTheseChunksEachSealed) {
  const WireCase& c = GetParam();
  EXPECT_EQ(c.operation(channel_), kResultOk);
  const std::vector<Packet> received = device_->Received();
  EXPECT_EQ(Summary(received), c.packets);
  for (const Packet& p : received) {
    EXPECT_EQ(p[0], 0x04);
    EXPECT_EQ(p[7], 0x00);
    unsigned sum = 0;
    for (size_t i = 3; i < p.size(); ++i) sum += p[i];
    EXPECT_EQ(p[1] | (p[2] << 8), int(sum & 0xFFFF));
  }
}

// Buffers shared by the wire cases. The key table calls get the whole span, so the block length
// set in the case decides how many bytes go out, not the buffer size.
std::vector<uint8_t> g_out(1024);
const std::vector<uint8_t> g_data = Sequence(600);

// Offsets advance by the chunk length. For example, 130 bytes at 0x0100 go out as 56 at 0x0100, 56
// at 0x0138 and 18 at 0x0170. A 170-byte key LED map takes three 56-byte chunks plus 2, and an
// empty write sends nothing but still returns kResultOk.
INSTANTIATE_TEST_SUITE_P(
    Commands, ChannelWireTest,
    ::testing::Values(
        WireCase{"Begin", [](auto& ch) { return ch.BeginTransfer(); }, {{0x01, 0, 0}}},
        WireCase{"End", [](auto& ch) { return ch.EndTransfer(1); }, {{0x02, 0, 0}}},
        WireCase{"Info",
                 [](auto& ch) {
                   // The record is thrown away; only the single 34-byte request is checked.
                   DeviceInfoRecord record;
                   return ch.ReadDeviceInfo(record);
                 },
                 {{0x03, 34, 0}}},
        WireCase{"ReadMemory",
                 [](auto& ch) { return ch.ReadMemory(std::span(g_out).first(130), 0x0100); },
                 {{0x05, 56, 0x0100}, {0x05, 56, 0x0138}, {0x05, 18, 0x0170}}},
        WireCase{"WriteMemory",
                 [](auto& ch) { return ch.WriteMemory(std::span(g_data).first(130), 0x0100); },
                 {{0x06, 56, 0x0100}, {0x06, 56, 0x0138}, {0x06, 18, 0x0170}}},
        WireCase{"EmptyWrite", [](auto& ch) { return ch.WriteMemory({}, 0x0100); }, {}},
        WireCase{"WriteKeyTableSmallBlock",
                 [](auto& ch) {
                   // With a block length of 60, only 60 of the 600 bytes are written: 56 at offset
                   // 0, then 4 at offset 56.
                   ch.SetBlockLength(60);
                   return ch.WriteKeyTable(g_data, 0);
                 },
                 {{0x09, 56, 0}, {0x09, 4, 56}}},
        WireCase{"ReadKeyTableSmallBlock",
                 [](auto& ch) {
                   // A block of 33 bytes fits in one chunk, so one request goes out.
                   ch.SetBlockLength(33);
                   return ch.ReadKeyTable(g_out);
                 },
                 {{0x07, 33, 0}}},
        WireCase{"KeyLedMap", [](auto& ch) { return ch.ReadKeyLedMap(g_out); },
                 {{0x1B, 56, 0}, {0x1B, 56, 56}, {0x1B, 56, 112}, {0x1B, 2, 168}}},
        WireCase{"LightMemory",
                 [](auto& ch) { return ch.WriteLightMemory(std::span(g_data).first(3), 0x15); },
                 {{0x0B, 3, 0x15}}},
        WireCase{"StreamLight", [](auto& ch) { return ch.StreamLightData(std::span(g_data).first(60)); },
                 {{0x12, 56, 0}, {0x12, 4, 56}}},
        WireCase{"Macro", [](auto& ch) { return ch.WriteMacroData(std::span(g_data).first(200)); },
                 {{0x15, 56, 0}, {0x15, 56, 56}, {0x15, 56, 112}, {0x15, 32, 168}}},
        WireCase{"StatusMemory",
                 [](auto& ch) { return ch.ReadStatusMemory(std::span(g_out).first(6), 0); },
                 {{0x1A, 6, 0}}},
        WireCase{"Wireless",
                 [](auto& ch) {
                   // CheckWirelessLink returns a bool, so the case supplies the result itself and
                   // only checks the single 0xAA request with length 0.
                   ch.CheckWirelessLink();
                   return kResultOk;
                 },
                 {{0xAA, 0, 0}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Compares each chunk's payload, from byte 8, with the caller's data starting at chunk * 56.
TEST_F(ChannelTest, WriteChunksCarryTheCallersBytesAndKeepThePreviousTail) {
  const std::vector<uint8_t> data = Sequence(130);
  ASSERT_EQ(channel_.WriteMemory(data, 0x0100), kResultOk);
  const std::vector<Packet> sent = device_->Received();
  // 130 bytes need 56 + 56 + 18, so three chunks.
  ASSERT_EQ(sent.size(), 3u);
  for (size_t chunk = 0; chunk < 3; ++chunk) {
    const size_t length = sent[chunk][4];
    for (size_t i = 0; i < length; ++i) {
      EXPECT_EQ(sent[chunk][8 + i], data[chunk * 56 + i]) << "chunk " << chunk << " byte " << i;
    }
  }
  // The packet is cleared once per transfer: past the last chunk's 18 bytes
  // the payload still holds the second chunk's data.
  for (size_t i = 18; i < 56; ++i) EXPECT_EQ(sent[2][8 + i], sent[1][8 + i]) << i;
}

// The fake's echo fills each read byte with the low byte of its address, so out[0] is 0x00 and
// out[56], read at 0x0138, is 0x38. The info values come from the fake's answer to the 34-byte
// info request.
TEST_F(ChannelTest, ReadsLandAtTheirChunkPositions) {
  std::vector<uint8_t> out(130, 0xEE);
  ASSERT_EQ(channel_.ReadMemory(out, 0x0100), kResultOk);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], (0x0100 + i) & 0xFF) << i;

  DeviceInfoRecord info;
  ASSERT_EQ(channel_.ReadDeviceInfo(info), kResultOk);
  EXPECT_EQ(info.keyCount(), 5);
  EXPECT_EQ(info.keyTableLength(), 15u);
  EXPECT_EQ(info.macroAreaSize(), 6u * 128);
}

// For each status, the responder marks the chunk at 0x0138, the second of three. Statuses 0xFF and
// 0xFE end the transfer after two packets; 0xFD counts as success, so all three are sent.
TEST_F(ChannelTest, DeviceStatusStopsATransferAtTheFailingChunk) {
  struct Case {
    uint8_t status;
    int result;
  };
  for (const Case& c : {Case{0xFF, kResultDeviceFailed}, Case{0xFE, kResultDeviceRejected},
                        Case{0xFD, kResultOk}}) {
    SCOPED_TRACE(int(c.status));
    auto device = std::make_shared<FakeCommandDevice>();
    SetHidNodeSource(device);
    DeviceCommandChannel channel;
    ASSERT_TRUE(channel.Open(FakeCommandDevice::Path(), false));
    device->SetResponder(StatusAt(0x0138, c.status));

    std::vector<uint8_t> out(130, 0xEE);
    EXPECT_EQ(channel.ReadMemory(out, 0x0100), c.result);
    // The first chunk's data is already in the caller's buffer.
    for (size_t i = 0; i < 56; ++i) EXPECT_EQ(out[i], (0x0100 + i) & 0xFF);
    // A transfer that is stopped never sends its third chunk.
    const size_t expectedPackets = c.result == kResultOk ? 3 : 2;
    EXPECT_EQ(device->Received().size(), expectedPackets);
    if (c.result != kResultOk) {
      // out[56] is the first byte of the refused second chunk, so a refused chunk's payload is not
      // copied.
      EXPECT_EQ(out[56], 0xEE);
    }

    // The responder still marks 0x0138, so the write stops at its second chunk just as the read
    // did.
    EXPECT_EQ(channel.WriteMemory(Sequence(130), 0x0100), c.result);
    // A begin request has offset 0, so marking offset 0 hits its only packet.
    device->SetResponder(StatusAt(0, c.status));
    EXPECT_EQ(channel.BeginTransfer(), c.result);
    // The light stream stops at a refused chunk as well.
    device->SetResponder(StatusAt(56, c.status));
    // Received() keeps everything from the earlier calls, so only the packets after this point are
    // counted.
    const size_t before = device->Received().size();
    EXPECT_EQ(channel.StreamLightData(Sequence(150)), c.result);
    EXPECT_EQ(device->Received().size() - before, c.result == kResultOk ? 3u : 2u);
  }
}

// Each request gets two answers: the first echoes firstCommand with payload 0xA1, the second
// echoes secondCommand with secondStatus and payload 0xB2. A read sends 0x05, so 0x12 marks an
// answer to something else. The cases show that one mismatch is skipped and the next answer is
// then taken whatever it echoes, with its status deciding the result.
TEST_F(ChannelTest, EchoMatchSkipsOneStaleAnswer) {
  struct Case {
    const char* name;
    uint8_t firstCommand;   // command echoed by the first answer
    uint8_t secondCommand;  // and by the second
    uint8_t secondStatus;
    int result;
    uint8_t firstPayload;   // payload byte 0 the caller receives
  };
  const Case cases[] = {
      {"StaleThenRight", 0x12, 0x05, 0x00, kResultOk, 0xB2},
      {"TwoStaleTakesTheSecond", 0x12, 0x12, 0x00, kResultOk, 0xB2},
      {"TwoStaleSecondRejected", 0x12, 0x12, 0xFE, kResultDeviceRejected, 0xEE},
      {"RightAnswerFirst", 0x05, 0x12, 0xFF, kResultOk, 0xA1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetResponder([c](const Packet& request) {
      Packet first = FakeCommandDevice::EchoAnswer(request);
      first[3] = c.firstCommand;
      first[8] = 0xA1;
      Packet second = FakeCommandDevice::EchoAnswer(request);
      second[3] = c.secondCommand;
      second[7] = c.secondStatus;
      second[8] = 0xB2;
      return std::vector<Answer>{first, second};
    });
    // A one-byte read is a single chunk, so each case makes exactly one request.
    std::vector<uint8_t> out(1, 0xEE);
    EXPECT_EQ(channel_.ReadMemory(out, 0), c.result);
    EXPECT_EQ(out[0], c.firstPayload);
    // Drain an unread second answer so it cannot leak into the next case.
    if (c.firstCommand == 0x05) {
      channel_.Close();
      ASSERT_TRUE(channel_.Open(FakeCommandDevice::Path(), false));
    }
  }
}

// Answer(packet, length) delivers only the first length bytes of the echo, so a case can cut the
// header or the payload.
TEST_F(ChannelTest, MissingOrLateAnswers) {
  struct Case {
    const char* name;
    int delayMs;        // -1: never answers
    size_t length;      // bytes of the answer
    int result;
    int maxElapsedMs;
  };
  const Case cases[] = {
      // Two reads of 1000 ms each, then the transaction gives up.
      {"NoAnswer", -1, 64, kResultNoAnswer, 2500},
      // The first read times out; the second one takes the late answer.
      {"LateAnswer", 1200, 64, kResultOk, 2500},
      // Too short to carry a status: not an answer.
      {"HeaderCut", 0, 6, kResultNoAnswer, 2500},
      // The header arrived but the chunk's data did not: nothing is copied.
      {"PayloadCut", 0, 20, kResultNoAnswer, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetResponder([c](const Packet& request) {
      if (c.delayMs < 0) return std::vector<Answer>{};
      std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
      return std::vector<Answer>{Answer(FakeCommandDevice::EchoAnswer(request), c.length)};
    });
    // 40 bytes at 0x0100 fit in one chunk, so a complete answer needs 8 + 40 = 48 bytes; a 20-byte
    // answer has the header and only 12 payload bytes.
    std::vector<uint8_t> out(40, 0xEE);
    const auto started = Clock::now();
    EXPECT_EQ(channel_.ReadMemory(out, 0x0100), c.result);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // The no-answer cases spend about two 1000 ms reads. PayloadCut has to finish within 500 ms,
    // so a cut payload ends the transaction without waiting out another read.
    EXPECT_LT(elapsed, c.maxElapsedMs);
    if (c.result != kResultOk) {
      // out[20] lies beyond anything a 20-byte answer could carry, so it must still hold 0xEE in
      // every failed case.
      EXPECT_EQ(out[20], 0xEE);
    }
  }
}

// The first request's answer is held back 2200 ms, past both 1000 ms reads, and marked with
// payload 0x5A; every later request is echoed at once.
TEST_F(ChannelTest, AnswerThatCameTooLateIsNotTakenForTheNextRequest) {
  // A shared_ptr, so the responder's copies all update one counter.
  auto requests = std::make_shared<int>(0);  // only the device thread counts
  device_->SetResponder([requests](const Packet& request) {
    if ((*requests)++ > 0) return std::vector<Answer>{FakeCommandDevice::EchoAnswer(request)};
    // Both reads of the first request (1000 ms each) give up before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    Packet late = FakeCommandDevice::EchoAnswer(request);
    late[8] = 0x5A;
    return std::vector<Answer>{late};
  });
  std::vector<uint8_t> out(8, 0xEE);
  EXPECT_EQ(channel_.ReadMemory(out, 0x0100), kResultNoAnswer);
  // Let the late answer arrive and wait in the queue; it echoes the same
  // command as the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<uint8_t> next(8, 0xEE);
  // The second read goes to 0x0200 with the same 0x05 command as the queued late answer. next[0]
  // == 0x00 and next[7] == 0x07 are the low bytes of 0x0200 and 0x0207, where the late answer
  // would have put 0x5A.
  ASSERT_EQ(channel_.ReadMemory(next, 0x0200), kResultOk);
  EXPECT_EQ(next[0], 0x00) << "the answer for offset 0x0200, not the late one";
  EXPECT_EQ(next[7], 0x07);
}

// After Close, every operation returns 0 and no packet goes out; the info record keeps its 0x11
// fill.
TEST_F(ChannelTest, ClosedChannelAnswersZeroAndSendsNothing) {
  channel_.Close();
  // 600 bytes is enough for the 512-byte key table and the 170-byte key LED map, so buffer size is
  // not what makes these calls return 0.
  std::vector<uint8_t> buffer(600);
  DeviceInfoRecord info;
  info.bytes.fill(0x11);
  const std::vector<std::pair<const char*, std::function<int()>>> operations = {
      {"Begin", [&] { return channel_.BeginTransfer(); }},
      {"End", [&] { return channel_.EndTransfer(1); }},
      {"Info", [&] { return channel_.ReadDeviceInfo(info); }},
      {"ReadMemory", [&] { return channel_.ReadMemory(std::span(buffer).first(10), 0); }},
      {"WriteMemory", [&] { return channel_.WriteMemory(std::span(buffer).first(10), 0); }},
      {"ReadKeyTable", [&] { return channel_.ReadKeyTable(buffer); }},
      {"WriteKeyTable", [&] { return channel_.WriteKeyTable(buffer, 0); }},
      {"LightMemory", [&] { return channel_.WriteLightMemory(std::span(buffer).first(3), 0); }},
      {"StreamLight", [&] { return channel_.StreamLightData(std::span(buffer).first(10)); }},
      {"Macro", [&] { return channel_.WriteMacroData(std::span(buffer).first(10)); }},
      {"Status", [&] { return channel_.ReadStatusMemory(std::span(buffer).first(6), 0); }},
      {"KeyLedMap", [&] { return channel_.ReadKeyLedMap(buffer); }},
      {"Wireless", [&] { return channel_.CheckWirelessLink() ? 1 : 0; }},
  };
  // CheckWirelessLink is mapped to 1 or 0 so that it fits the same int comparison as the others.
  for (const auto& [name, operation] : operations) EXPECT_EQ(operation(), 0) << name;
  EXPECT_TRUE(device_->Received().empty());
  EXPECT_EQ(info.bytes[0], 0x11);  // written only after a complete read
}

// Each case breaks one argument rule. The device must receive nothing, which shows the checks run
// before anything is sent.
TEST_F(ChannelTest, CallerErrorsAreRefusedBeforeAnythingIsSent) {
  std::vector<uint8_t> buffer(600);
  struct Case {
    const char* name;
    std::function<int()> operation;
    int result;
  };
  // The limits these cases imply: the key table bank must be 0, light memory and status reads take
  // at most 56 bytes, a key table buffer needs 512 bytes (the default block length), and a key LED
  // map needs 170.
  const Case cases[] = {
      {"KeyTableBank1", [&] { return channel_.WriteKeyTable(buffer, 1); }, kResultBadBank},
      {"LightMemory57", [&] { return channel_.WriteLightMemory(std::span(buffer).first(57), 0); },
       kResultBadArgument},
      {"Status57", [&] { return channel_.ReadStatusMemory(std::span(buffer).first(57), 0); },
       kResultBadArgument},
      {"KeyTableBufferShort", [&] { return channel_.ReadKeyTable(std::span(buffer).first(511)); },
       kResultBadArgument},
      {"KeyLedMapBufferShort", [&] { return channel_.ReadKeyLedMap(std::span(buffer).first(169)); },
       kResultBadArgument},
      // Offsets are 16-bit: a transfer may not wrap round to the area's start.
      {"PastTheArea", [&] { return channel_.WriteMemory(std::span(buffer).first(16), 0xFFF8); },
       kResultBadArgument},
  };
  for (const Case& c : cases) EXPECT_EQ(c.operation(), c.result) << c.name;
  EXPECT_TRUE(device_->Received().empty());
  // 0xFFF8 + 8 = 0x10000 ends exactly at the top of the 16-bit space and is accepted; 16 bytes
  // would reach 0x10008.
  EXPECT_EQ(channel_.WriteMemory(std::span(buffer).first(8), 0xFFF8), kResultOk);
}

// SetBlockLength returns 0 and keeps the old value when it refuses a length, and returns 1 when it
// accepts one.
TEST_F(ChannelTest, BlockLengthAcceptsUpTo512) {
  EXPECT_EQ(channel_.BlockLength(), 512);
  EXPECT_EQ(channel_.SetBlockLength(513), 0);
  EXPECT_EQ(channel_.BlockLength(), 512);
  EXPECT_EQ(channel_.SetBlockLength(510), 1);
  EXPECT_EQ(channel_.BlockLength(), 510);
  std::vector<uint8_t> out(510);
  // 510 bytes are read as nine 56-byte chunks (504 bytes) and a last chunk of 6 at offset 504.
  ASSERT_EQ(channel_.ReadKeyTable(out), kResultOk);
  const std::vector<Sent> sent = Summary(device_->Received());
  ASSERT_EQ(sent.size(), 10u);
  EXPECT_EQ(sent.back(), (Sent{0x07, 6, 504}));
}

// Statuses 0x00 and 0x01 both count as success, and payload byte 0 must also be 0xFF. A 0xFE or
// 0xFF status means no link even with 0xFF in the payload.
TEST_F(ChannelTest, WirelessLinkNeedsSuccessAndFfInTheFirstPayloadByte) {
  struct Case {
    uint8_t status;
    uint8_t payload0;
    bool linked;
  };
  for (const Case& c : {Case{0x00, 0xFF, true}, Case{0x00, 0x00, false}, Case{0xFE, 0xFF, false},
                        Case{0xFF, 0xFF, false}, Case{0x01, 0xFF, true}}) {
    device_->SetResponder([c](const Packet& request) {
      Packet answer = FakeCommandDevice::EchoAnswer(request);
      answer[7] = c.status;
      answer[8] = c.payload0;
      return std::vector<Answer>{answer};
    });
    EXPECT_EQ(channel_.CheckWirelessLink(), c.linked)
        << "status " << int(c.status) << " payload " << int(c.payload0);
  }
}

TEST_F(ChannelTest, WirelessChannelWaitsLongerForItsAnswer) {
  // Later than both wired reads (2 x 1000 ms), well inside one wireless read.
  device_->SetResponder([](const Packet& request) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    return std::vector<Answer>{FakeCommandDevice::EchoAnswer(request)};
  });
  channel_.Close();
  // Opening with true selects the wireless channel, whose read has to outlast the 2300 ms delay.
  ASSERT_TRUE(channel_.Open(FakeCommandDevice::Path(), true));
  EXPECT_EQ(channel_.BeginTransfer(), kResultOk);
  // Exactly one packet: the request is not resent while the channel waits.
  EXPECT_EQ(device_->Received().size(), 1u);
}

// On a wireless channel, StreamLightData returns kResultOk without sending any packet.
TEST_F(ChannelTest, WirelessChannelStreamsNoLight) {
  channel_.Close();
  ASSERT_TRUE(channel_.Open(FakeCommandDevice::Path(), true));
  EXPECT_TRUE(channel_.IsWireless());
  EXPECT_EQ(channel_.StreamLightData(Sequence(100)), kResultOk);
  EXPECT_TRUE(device_->Received().empty());
}

// Work done in the pause before a transfer's end: once, on the thread that
// set it, before the end command goes out, and the pause lasts no longer
// for it (nor shorter).
TEST_F(ChannelTest, PauseWorkRunsOnceInItsOwnThreadsEndPause) {
  // Starts at 99 so that an untouched value shows the work never ran.
  int ranHere = 0;
  std::size_t sentBeforeWork = 99;
  {
    // Registers the work for this thread for the length of the block; Ran() reports whether an end
    // transfer has run it.
    DuringTransferPause pause([&] {
      ++ranHere;
      sentBeforeWork = device_->Received().size();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    });
    // Another thread's transfer end does not run it.
    EXPECT_EQ(std::async(std::launch::async, [&] { return channel_.EndTransfer(1); }).get(), kResultOk);
    EXPECT_EQ(ranHere, 0);
    EXPECT_FALSE(pause.Ran());
    const auto own = Clock::now();
    // The work runs inside this call while only the other thread's end packet has arrived, so it
    // comes before this end command goes out. The bounds check that the whole call takes at least
    // kEndTransferDelayMs and less than the delay plus the work's 4 ms plus 50.
    EXPECT_EQ(channel_.EndTransfer(1), kResultOk);
    const auto pauseTook = Clock::now() - own;
    EXPECT_GE(pauseTook, std::chrono::milliseconds(DeviceCommandChannel::kEndTransferDelayMs));
    EXPECT_LT(pauseTook, std::chrono::milliseconds(DeviceCommandChannel::kEndTransferDelayMs + 4 + 50));
    EXPECT_TRUE(pause.Ran());
    // The work has already run, so this end transfer does not run it again.
    EXPECT_EQ(channel_.EndTransfer(1), kResultOk);
  }
  // Once the pause object is gone, an end transfer runs no work.
  EXPECT_EQ(channel_.EndTransfer(1), kResultOk);
  EXPECT_EQ(ranHere, 1);
  EXPECT_EQ(sentBeforeWork, 1u) << "the work ran after the end command";
  // Four end commands in total: the other thread's, then the three from this thread.
  EXPECT_EQ(device_->Received().size(), 4u);
}

// Threads: the light stream of one thread beside commands of another.
TEST_F(ChannelTest, LightStreamStandsBackWhileATransactionWaits) {
  // The responder holds the 0x05 read for 300 ms so the transaction stays open; the promise tells
  // the test thread the read request has reached the device.
  std::promise<void> commandArrived;
  device_->SetResponder([&](const Packet& request) {
    if (request[3] == 0x05) {
      commandArrived.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return std::vector<Answer>{FakeCommandDevice::EchoAnswer(request)};
  });
  std::vector<uint8_t> out(10);
  auto command = std::async(std::launch::async, [&] { return channel_.ReadMemory(out, 0); });
  commandArrived.get_future().wait();
  // The channel reports busy while a transaction waits for its answer.
  EXPECT_TRUE(channel_.IsBusy());
  const auto started = Clock::now();
  // Streaming while busy returns at once with kResultOk and sends nothing; the summary below holds
  // only the read request.
  EXPECT_EQ(channel_.StreamLightData(Sequence(100)), kResultOk);
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(200));  // did not wait for the lock
  EXPECT_EQ(command.get(), kResultOk);

  EXPECT_EQ(Summary(device_->Received()), (std::vector<Sent>{{0x05, 10, 0}}));
  EXPECT_FALSE(channel_.IsBusy());
  // Once the channel is idle, 100 bytes go out as 56 + 44, making three packets in all.
  EXPECT_EQ(channel_.StreamLightData(Sequence(100)), kResultOk);
  EXPECT_EQ(device_->Received().size(), 3u);
}

// Forty 20-byte reads at 0x40 run alongside forty 60-byte streams. Each read must get its own
// echo: out[0] is 0x40 and out[19] is 0x40 + 19 = 0x53.
TEST_F(ChannelTest, CommandsAndLightStreamFromTwoThreadsEachGetTheirAnswer) {
  constexpr int kRounds = 40;
  auto streamer = std::async(std::launch::async, [&] {
    int failures = 0;
    // The bool from != is added as 0 or 1, so this counts the failed streams.
    for (int i = 0; i < kRounds; ++i) failures += channel_.StreamLightData(Sequence(60)) != kResultOk;
    return failures;
  });
  int failures = 0;
  for (int i = 0; i < kRounds; ++i) {
    std::vector<uint8_t> out(20);
    failures += channel_.ReadMemory(out, 0x40) != kResultOk;
    if (out[0] != 0x40 || out[19] != 0x53) ++failures;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(streamer.get(), 0);
}

// The responder never answers. Close from the test thread must end the waiting BeginTransfer with
// kResultNoAnswer well before one 1000 ms read would time out.
TEST_F(ChannelTest, CloseWakesATransactionWaitingForItsAnswer) {
  std::promise<void> sent;
  device_->SetResponder([&](const Packet&) {
    sent.set_value();
    return std::vector<Answer>{};
  });
  auto waiting = std::async(std::launch::async, [&] { return channel_.BeginTransfer(); });
  sent.get_future().wait();
  const auto started = Clock::now();
  channel_.Close();
  EXPECT_EQ(waiting.get(), kResultNoAnswer);
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace zodez
