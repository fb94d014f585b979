/*
 * Tests CommandPacket and its helper functions. Start writes the command, length and little-endian
 * offset and zeroes the payload; SetPayload copies at most kMaxPayload bytes from byte 8; Seal
 * writes 0x04 to byte 0 and a 16-bit sum of bytes 3 to 63 to bytes 1 and 2, low byte first.
 * ChunkLength, StatusResult and FormatPacketTrace are checked against fixed tables of inputs and
 * expected outputs.
 */
#include "device/command_packet.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace zodez {
namespace {

// A row gives the header, one fill value for the whole payload, and the two checksum bytes
// expected after sealing.
struct ChecksumCase {
  const char* name;
  CommandCode command;
  uint8_t length;
  uint16_t offset;
  uint8_t payloadFill;  // every payload byte
  uint8_t checksumLow;
  uint8_t checksumHigh;
};

class ChecksumTest : public ::testing::TestWithParam<ChecksumCase> {};

// The payload is always filled to kMaxPayload bytes, so the fill value counts 56 times in the sum,
// whatever the length field says.
TEST_P(ChecksumTest, SumsBytesThreeToSixtyThreeLowByteFirst) {
  const ChecksumCase& c = GetParam();
  CommandPacket packet;
  packet.Start(c.command, c.length, c.offset);
  std::vector<uint8_t> payload(CommandPacket::kMaxPayload, c.payloadFill);
  packet.SetPayload(payload);
  packet.Seal();
  EXPECT_EQ(packet.bytes[0], 0x04);
  EXPECT_EQ(packet.bytes[1], c.checksumLow);
  EXPECT_EQ(packet.bytes[2], c.checksumHigh);
  EXPECT_EQ(packet.bytes[7], 0);
  // storedChecksum reads back what Seal wrote, which must match a fresh CommandChecksum of the
  // same packet.
  EXPECT_EQ(packet.storedChecksum(), CommandChecksum(packet));
}

INSTANTIATE_TEST_SUITE_P(
    Packets, ChecksumTest,
    ::testing::Values(
        // Commands without data: the checksum is the command code.
        ChecksumCase{"Begin", CommandCode::BeginTransfer, 0, 0, 0, 0x01, 0x00},
        ChecksumCase{"End", CommandCode::EndTransfer, 0, 0, 0, 0x02, 0x00},
        ChecksumCase{"Wireless", CommandCode::CheckWirelessLink, 0, 0, 0, 0xAA, 0x00},
        // 0x06 + 0x38 + 0x38 + 0x01 + 56 * 0xFF = 0x383F: length, offset and payload count.
        ChecksumCase{"FullChunk", CommandCode::WriteMemory, 56, 0x0138, 0xFF, 0x3F, 0x38},
        // 0x03 + 0x22 = 0x25: a read request carries no payload.
        ChecksumCase{"Info", CommandCode::ReadDeviceInfo, 34, 0, 0, 0x25, 0x00},
        // 0xAA + 0xFF + 0xFF + 0xFF + 56 * 0xFF = 0x3B6F: the highest sums still fit 16 bits.
        ChecksumCase{"Largest", CommandCode::CheckWirelessLink, 0xFF, 0xFFFF, 0xFF, 0x6F, 0x3B}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The 0x5A fill leaves bytes from an earlier packet. Start must zero the payload and store offset
// 0x0170 as 0x70, 0x01.
TEST(CommandPacketTest, StartClearsWhatAnEarlierPacketLeft) {
  CommandPacket packet;
  packet.bytes.fill(0x5A);
  packet.Start(CommandCode::ReadMemory, 18, 0x0170);
  EXPECT_EQ(packet.command(), 0x05);
  EXPECT_EQ(packet.length(), 18);
  EXPECT_EQ(packet.bytes[5], 0x70);
  EXPECT_EQ(packet.bytes[6], 0x01);
  EXPECT_EQ(packet.offset(), 0x0170);
  for (uint8_t b : packet.payload()) EXPECT_EQ(b, 0);
}

// Of 80 bytes offered, only the first 56 are copied: byte 63, the packet's last byte, holds
// data[55], which is 56.
TEST(CommandPacketTest, PayloadLongerThanAChunkIsCut) {
  CommandPacket packet;
  packet.Start(CommandCode::WriteMemory, 56, 0);
  std::vector<uint8_t> data(80);
  std::iota(data.begin(), data.end(), 1);
  packet.SetPayload(data);
  EXPECT_EQ(packet.bytes[8], 1);
  EXPECT_EQ(packet.bytes[63], 56);
}

// ChunkLength(total, position) gives the smaller of 56 and total - position; stepping by 56 turns
// 130 into 56, 56, 18 and 512 into nine 56s and an 8.
TEST(ChunkLengthTest, SplitsIntoFiftySixByteChunks) {
  struct Case {
    size_t total;
    std::vector<int> lengths;
  };
  const Case cases[] = {
      {0, {}},          {1, {1}},           {34, {34}},           {56, {56}},
      {57, {56, 1}},    {112, {56, 56}},    {130, {56, 56, 18}},  {170, {56, 56, 56, 2}},
      {512, {56, 56, 56, 56, 56, 56, 56, 56, 56, 8}},
  };
  for (const Case& c : cases) {
    std::vector<int> lengths;
    for (size_t p = 0; p < c.total; p += CommandPacket::kMaxPayload) {
      lengths.push_back(ChunkLength(c.total, p));
    }
    EXPECT_EQ(lengths, c.lengths) << "total " << c.total;
  }
  // A position at or past the total gives a chunk length of 0.
  EXPECT_EQ(ChunkLength(10, 10), 0);
  EXPECT_EQ(ChunkLength(10, 56), 0);
}

// Only 0xFE and 0xFF map to errors; every other status byte, high values like 0xFD included, is
// success.
TEST(StatusResultTest, OnlyFfAndFeAreFailures) {
  const std::pair<uint8_t, int> cases[] = {
      {0x00, kResultOk}, {0x01, kResultOk}, {0x7F, kResultOk}, {0xFD, kResultOk},
      {0xFE, kResultDeviceRejected}, {0xFF, kResultDeviceFailed},
  };
  for (const auto& [status, result] : cases) {
    EXPECT_EQ(StatusResult(status), result) << "status " << int(status);
  }
}

// Bytes 0 to 63 print as two lines of 32 two-digit lowercase hex bytes with no trailing newline.
// The returned length must equal the characters written, not counting the terminator. In the
// expected text, the first four groups of each line are separated by three spaces and later groups
// by two.
TEST(PacketTraceTest, TwoLinesOfThirtyTwoBytesInGroupsOfFour) {
  uint8_t bytes[CommandPacket::kSize];
  std::iota(std::begin(bytes), std::end(bytes), 0);
  char text[kPacketTraceSize];
  const size_t length = FormatPacketTrace(bytes, text);
  const std::string expected =
      "00 01 02 03   04 05 06 07   08 09 0a 0b   0c 0d 0e 0f  10 11 12 13  14 15 16 17  18 19 1a 1b  "
      "1c 1d 1e 1f\n"
      "20 21 22 23   24 25 26 27   28 29 2a 2b   2c 2d 2e 2f  30 31 32 33  34 35 36 37  38 39 3a 3b  "
      "3c 3d 3e 3f";
  EXPECT_EQ(std::string(text), expected);
  EXPECT_EQ(length, expected.size());
}

}  // namespace
}  // namespace zodez
