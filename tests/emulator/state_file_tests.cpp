// The state file format: a round trip, and every kind of damage refused.

#include <gtest/gtest.h>

#include "emulator/state_file.h"

namespace zodez {
namespace {

using emulated::DecodeState;
using emulated::DeviceState;
using emulated::EncodeState;

// Two devices that differ in kind, version and areas, one of them an empty area, so the round trip
// also covers zero-length data and a longer 78-byte area.
std::vector<DeviceState> SampleStates() {
  DeviceState mouse{EmulatedKind::Mouse, 0x0102, {{DeviceArea::Settings, {1, 2, 3}}, {DeviceArea::KeyTable, {}}}};
  DeviceState headset{EmulatedKind::Headset, 0x0999, {{DeviceArea::LightMemory, std::vector<uint8_t>(78, 7)}}};
  return {mouse, headset};
}

// Re-seals a changed body with a fresh checksum, so only the change is wrong.
std::string Reseal(std::string bytes) {
  // Treats the last four bytes as the checksum, stored low byte first. Without resealing, every
  // case built on a changed body would stop at the checksum check instead of reaching the check it
  // targets.
  bytes.resize(bytes.size() - 4);
  uint32_t crc = emulated::Crc32(bytes);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(StateFile, RoundTrip) {
  std::vector<DeviceState> decoded;
  std::string error;
  ASSERT_TRUE(DecodeState(EncodeState(SampleStates()), decoded, error)) << error;
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0].kind, EmulatedKind::Mouse);
  EXPECT_EQ(decoded[0].hidVersion, 0x0102);
  // SampleStates is built again and compared by value, so the check is on contents and not on
  // identity.
  EXPECT_EQ(decoded[0].areas, SampleStates()[0].areas);
  EXPECT_EQ(decoded[1].kind, EmulatedKind::Headset);
  EXPECT_EQ(decoded[1].areas, SampleStates()[1].areas);
}

TEST(StateFile, RefusesDamagedAndForeignFiles) {
  const std::string good = EncodeState(SampleStates());
  // The offsets below count from the end of the magic, as the test lays them out: the format
  // version at bodyAt, the device count at bodyAt + 2, the first device's kind at bodyAt + 4, its
  // first area code at bodyAt + 8 and its length byte at bodyAt + 9.
  const size_t bodyAt = emulated::kStateMagic.size();
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;
  std::string newer = good;
  newer[bodyAt] = 2;  // format version 2
  std::string unknownArea = good;
  unknownArea[bodyAt + 4 + 4] = 0x77;  // first area code of the first device
  std::string unknownKind = good;
  unknownKind[bodyAt + 4] = 9;
  std::string longArea = good;
  longArea[bodyAt + 4 + 5] = 0x7F;  // first area's length far beyond the file
  std::string extraDevice = good;
  extraDevice[bodyAt + 2] = 3;  // three devices announced, two present
  std::string trailing = good;
  // One byte goes in before the checksum, so the announced content still parses but something is
  // left over after it.
  trailing.insert(trailing.size() - 4, "x");
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "not an emulator state file"},
      {"text file", "{\"mouse\": 1}", "not an emulator state file"},
      {"magic only", std::string(emulated::kStateMagic), "truncated"},
      {"cut short", good.substr(0, good.size() - 1), "damaged"},
      {"flipped byte", flipped, "damaged"},
      {"newer format", Reseal(newer), "format version 2"},
      {"unknown area", Reseal(unknownArea), "malformed"},
      {"unknown kind", Reseal(unknownKind), "malformed"},
      {"area longer than the file", Reseal(longArea), "malformed"},
      {"missing device", Reseal(extraDevice), "malformed"},
      {"trailing bytes", Reseal(trailing), "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // decoded starts with one entry, so the last check shows that a failed decode clears its
    // output instead of leaving stale entries.
    std::vector<DeviceState> decoded(1);
    std::string error;
    EXPECT_FALSE(DecodeState(c.bytes, decoded, error));
    // Only a fragment of the error text is required, so the wording around it can change without
    // breaking these cases.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(decoded.empty());
  }
}

}  // namespace
}  // namespace zodez
