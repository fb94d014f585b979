// The mouse's device areas against a scripted mouse: the link rule on closed
// and wireless channels, device failures, the configuration read, the state
// read and the bounds of each write.
#include "protocol/zodez_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "scripted_mouse.h"

namespace zodez {
namespace {

using namespace zodez_layout;
using testing::FakeCommandDevice;
using testing::Packet;
using testing::ScriptedMouse;

// Command bytes as the scripted mouse receives them in packet byte 3. The tests compare only these
// values and never interpret them.
constexpr uint8_t kBegin = 0x01, kEnd = 0x02, kInfo = 0x03, kReadMem = 0x05, kWriteMem = 0x06,
                  kReadKeys = 0x07, kWriteKeys = 0x09, kWriteMacros = 0x15, kStatus = 0x1A,
                  kLink = 0xAA;

// One sent packet as the tests compare it. The defaulted equality lets EXPECT_EQ compare whole
// Wires element by element, in order.
struct Sent {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  friend bool operator==(const Sent&, const Sent&) = default;
};
// Lets gtest print a mismatching packet: the command in hex, then a switch back to decimal for the
// length and offset.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  return os << "{" << std::hex << int(s.command) << " len " << std::dec << int(s.length) << " @"
            << s.offset << "}";
}
using Wire = std::vector<Sent>;

// The packets of one chunked transfer of `total` bytes from `start`.
Wire Chunks(uint8_t command, std::size_t total, uint16_t start = 0) {
  // Splits a transfer into 56-byte packets. For example, 79 bytes from 0 give {56 @0} and {23
  // @56}, 60 bytes give {56 @0} and {4 @56}, and 0 bytes give an empty wire.
  Wire wire;
  for (std::size_t p = 0; p < total; p += 56)
    wire.push_back({command, static_cast<uint8_t>(std::min<std::size_t>(56, total - p)),
                    static_cast<uint16_t>(start + p)});
  return wire;
}
// A single packet; the control commands carry zero length and offset unless a length is given.
Wire One(uint8_t command, uint8_t length = 0, uint16_t offset = 0) {
  return {{command, length, offset}};
}
// Joins wires in the given order; an empty Wire{} contributes nothing, which is how the wired
// cases drop the link check.
Wire Concat(std::initializer_list<Wire> parts) {
  Wire all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The factory buttons placed out of order in a 20-slot table, with keyboard
// keys in the other slots. Left click appears a second time at slot 19 (the
// first slot wins); the M8 button (10) is missing.
constexpr int kSlotOfButton[] = {4, 0, 7, 1, 12, 3, 9, 15, 2, 18, kNoSlot};
// Twenty 3-byte slots make a 60-byte key table, which the read and write move as one 56-byte chunk
// and one 4-byte chunk.
constexpr uint8_t kSlots = 20;

// Each slot holds function class, p1 and p2. Filler slots get class 0x20 and p2 0x04 + slot, so
// every filler differs from the others and from any factory code.
std::vector<uint8_t> FactoryTable() {
  std::vector<uint8_t> table(3 * kSlots);
  for (uint8_t s = 0; s < kSlots; ++s) {
    table[3 * s] = 0x20;
    table[3 * s + 2] = static_cast<uint8_t>(0x04 + s);
  }
  const auto put = [&](int slot, KeyAssignment code) {
    table[3 * slot] = code.functionClass;
    table[3 * slot + 1] = code.p1;
    table[3 * slot + 2] = code.p2;
  };
  const auto buttons = ZodezFactoryButtons();
  // Button 10 has kNoSlot, so its factory code appears nowhere in the table.
  for (std::size_t b = 0; b < buttons.size(); ++b)
    if (kSlotOfButton[b] != kNoSlot) put(kSlotOfButton[b], buttons[b].defaultCode);
  // Written after the loop, so slot 19 holds a second copy of button 0's code while slot 4 still
  // holds the first.
  put(19, buttons[0].defaultCode);
  return table;
}

// Every button assigned keyboard key 0x30 + its index.
std::vector<KeyListEntry> Keys(std::size_t count = 11) {
  std::vector<KeyListEntry> keys;
  const auto buttons = ZodezFactoryButtons();
  for (std::size_t i = 0; i < count; ++i) {
    KeyListEntry e;
    e.keyIndex = e.keyIndexAgain = static_cast<uint16_t>(i);
    e.defaultCode = buttons[i].defaultCode;
    e.current = {0x20, 0x00, static_cast<uint8_t>(0x30 + i)};
    keys.push_back(e);
  }
  return keys;
}

// The colour 0x11, 0x22, 0x33 is what SettingsRecordGoesToItsSlotAndCarriesTheColour expects at
// kRed. The third light field, 1, is the speed the wireless test expects at kSpeed.
ZodezSettingsValues Settings() {
  ZodezSettingsValues v;
  v.stages = {{1, 0, 3, 3, 0xFF, 0, 0}, {1, 0, 159, 159, 0, 0xFF, 0}};
  v.activeStage = 1;
  v.pollingIndex = 4;
  v.liftOffIndex = 1;
  v.light = LightSettings{2, 3, 1, 1, 0, 0x11, 0x22, 0x33, {}};
  return v;
}

// Trims the full record to the bytes a settings write sends, so it can be compared with the 79
// bytes read back from the mouse.
std::vector<uint8_t> Record(const ZodezSettingsValues& values, const RecordFrame& frame,
                            bool wireless) {
  const auto bytes = BuildZodezSettingsRecord(values, frame, wireless);
  return {bytes.begin(), bytes.begin() + kRecordWriteLength};
}

// A scripted mouse with the factory table, a channel on it and the protocol
// over the channel. One at a time: it installs its mouse as the node source.
struct Rig {
  // The table and slot count are set before the mouse becomes the node source and the channel
  // opens. With open false, the channel stays closed and `opened` stays false.
  explicit Rig(bool wireless = false, bool open = true) {
    mouse.SetKeyTable(FactoryTable());
    mouse.SetKeyCount(kSlots);
    SetHidNodeSource(mouse.Device());
    if (open) opened = channel.Open(FakeCommandDevice::Path(), wireless);
  }
  // Clears the node source, so each loop iteration that builds a Rig must let the previous one be
  // destroyed first.
  ~Rig() {
    channel.Close();
    SetHidNodeSource(nullptr);
  }
  // Opened, with the configuration read as the page does on arrival.
  bool Attached() {
    // Succeeds only if the channel opened and the read returned 1. The wire is cleared in either
    // case, so later Sent() calls exclude the attach traffic.
    const bool ok = opened && protocol.ReadZodezConfiguration() == 1;
    ClearWire();
    return ok;
  }
  // The packets since the last ClearWire().
  Wire Sent() const {
    // Decodes every packet received since `seen`. The offset is little-endian in bytes 5 and 6, so
    // 0x80, 0x01 gives 384.
    Wire wire;
    const auto received = mouse.Device()->Received();
    for (std::size_t i = seen; i < received.size(); ++i) {
      const Packet& p = received[i];
      wire.push_back({p[3], p[4], static_cast<uint16_t>(p[5] | (p[6] << 8))});
    }
    return wire;
  }
  void ClearWire() { seen = mouse.Device()->Received().size(); }

  // Declaration order matters because members are built in this order. The protocol takes the
  // channel and screen, so both must be declared above it.
  ScriptedMouse mouse;
  DeviceCommandChannel channel;
  FixedScreenInfo screen{{1920, 1080}};
  ZodezDeviceProtocol protocol{channel, screen};
  bool opened = false;
  std::size_t seen = 0;
};

// Expected traffic: begin, a 34-byte information read, the 60-byte table in 56 + 4 chunks, then
// end.
TEST(ZodezProtocol, ConfigurationMapsEachButtonToTheFirstSlotWithItsFactoryCode) {
  Rig rig;
  ASSERT_TRUE(rig.opened);
  EXPECT_EQ(rig.protocol.ReadZodezConfiguration(), 1);
  EXPECT_EQ(rig.Sent(),
            Concat({One(kBegin), One(kInfo, 34), Chunks(kReadKeys, 3 * kSlots), One(kEnd)}));
  EXPECT_EQ(rig.channel.BlockLength(), 3 * kSlots);
  // Keys 11 to 19 stay kNoSlot. Button 0 maps to slot 4, not to its duplicate at 19, and button 10
  // stays unmapped.
  ButtonSlotMap expected;
  for (int key = 0; key < kSlots; ++key) expected[key] = kNoSlot;
  for (int b = 0; b < 11; ++b) expected[b] = kSlotOfButton[b];
  EXPECT_EQ(rig.protocol.Slots(), expected);
  EXPECT_EQ(rig.protocol.DeviceCodeOfButton(2), (KeyAssignment{0x10, 0x04, 0x00}));
  EXPECT_FALSE(rig.protocol.DeviceCodeOfButton(10).has_value());  // not in the device's table
  EXPECT_EQ(rig.protocol.DpiRanges().sliderMax, 159);
  EXPECT_EQ(rig.protocol.DpiRanges().editMax, 16000);
}

// Each case first attaches successfully, then spoils the mouse, so the map and key count checked
// afterwards are the ones from the good read.
TEST(ZodezProtocol, FailedConfigurationReadKeepsThePreviousOne) {
  struct Case {
    const char* name;
    std::function<void(ScriptedMouse&)> spoil;
    int result;
    Wire wire;
  } cases[] = {
      {"171 slots: a 513-byte table is refused", [](ScriptedMouse& m) { m.SetKeyCount(171); }, 0,
       Concat({One(kBegin), One(kInfo, 34), One(kEnd)})},
      {"device information read fails", [](ScriptedMouse& m) { m.FailCommand(kInfo, 0xFF); },
       -102, Concat({One(kBegin), One(kInfo, 34), One(kEnd)})},
      {"key table read is rejected", [](ScriptedMouse& m) { m.FailCommand(kReadKeys, 0xFE); },
       -103, Concat({One(kBegin), One(kInfo, 34), One(kReadKeys, 56), One(kEnd)})},
  };
  for (const auto& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.Attached());
    const ButtonSlotMap before = rig.protocol.Slots();
    c.spoil(rig.mouse);
    EXPECT_EQ(rig.protocol.ReadZodezConfiguration(), c.result) << c.name;
    EXPECT_EQ(rig.Sent(), c.wire) << c.name;
    EXPECT_EQ(rig.protocol.Slots(), before) << c.name;
    EXPECT_EQ(rig.protocol.DeviceInfo().keyCount(), kSlots) << c.name;
  }
}

// The record in use: slot byte at 0, then the record at slot x 128.
TEST(ZodezProtocol, StateReadAdoptsTheDeviceColourAndKeepsThePageEffect) {
  // The slot byte is written at 0 and the record at slot × 128. Slot 255 puts it at 32640.
  struct Case {
    const char* name;
    bool wireless;
    uint8_t slot;
    uint8_t speedByte;
    uint8_t speed;
  } cases[] = {
      {"wired slot 2: speed byte 3 is speed 1", false, 2, 3, 1},
      {"wired slot 255, the last a 16-bit offset reaches", false, 255, 0, 4},
      // a wireless mouse is written the speed itself, so it reads back as it is
      {"wireless: speed byte 3 is speed 3", true, 1, 3, 3},
  };
  // A fresh Rig per case keeps the wired and wireless channels apart.
  for (const auto& c : cases) {
    Rig rig(c.wireless);
    ASSERT_TRUE(rig.opened);
    const uint16_t at = static_cast<uint16_t>(c.slot * 128);
    rig.mouse.PutSettings(0, {c.slot});
    rig.mouse.PutSettings(at, {0, 5, 3, c.speedByte, 9, 1, 0x12, 0x34, 0x56, 0, 0, 2, 4, 1});
    // The state read is expected to turn synchronised lighting off.
    rig.channel.SetLightingSynchronised(true);
    const LightSettings page{0, 0, 0, 7, 0, 0xFF, 0, 0, {1, 2, 3}};
    const auto state = rig.protocol.ReadZodezState(page);
    ASSERT_TRUE(state.has_value()) << c.name;
    EXPECT_FALSE(rig.channel.IsLightingSynchronised()) << c.name;
    EXPECT_EQ(state->slot, c.slot) << c.name;
    // The expected light takes brightness, mode, speed, colour and flag from the device record,
    // and the fourth field and spare bytes from the page argument.
    EXPECT_EQ(state->activeStage, 4) << c.name;
    // Not red: the colour the device holds; effect and spare bytes the page's.
    EXPECT_EQ(state->light, (LightSettings{5, 3, c.speed, 7, 1, 0x12, 0x34, 0x56, {1, 2, 3}}))
        << c.name;
    // One 1-byte read of the slot byte, then 84 record bytes in 56 + 28 chunks from slot × 128.
    // Wireless adds a single link check first.
    EXPECT_EQ(rig.Sent(), Concat({c.wireless ? One(kLink) : Wire{}, One(kReadMem, 1),
                                  Chunks(kReadMem, 84, at)}))
        << c.name;
  }
}

// The link is down, yet neither read sends a link check; both go straight out on wired and
// wireless alike.
TEST(ZodezProtocol, StatusAndLiftOffReadsSkipTheLinkCheck) {
  for (bool wireless : {false, true}) {
    Rig rig(wireless);
    ASSERT_TRUE(rig.opened);
    rig.mouse.SetLinkUp(false);  // not asked: these two reads go out regardless
    rig.mouse.SetStatusBlock({1, 2, 3, 4, 5, 6});
    rig.mouse.PutSettings(kLiftOff, {1});
    const auto status = rig.protocol.ReadZodezStatus();
    ASSERT_TRUE(status.has_value());
    // byte 3 is the host's wireless flag, whatever the device said
    EXPECT_EQ(*status, (ZodezStatusBlock{1, 2, 3, uint8_t(wireless ? 1 : 0), 5, 6})) << wireless;
    EXPECT_EQ(rig.protocol.ReadLiftOffFlag(), std::optional<int>(1)) << wireless;
    rig.mouse.PutSettings(kLiftOff, {0});
    // Each read asks the device again rather than reusing the earlier answer.
    EXPECT_EQ(rig.protocol.ReadLiftOffFlag(), std::optional<int>(0)) << wireless;
    EXPECT_EQ(rig.Sent(), Concat({One(kStatus, 6), One(kReadMem, 21), One(kReadMem, 21)}))
        << wireless;
  }
}

// Every operation under the link rule, by name.
struct Operation {
  const char* name;
  std::function<bool(ZodezDeviceProtocol&)> run;  // true when it reports success
};

// The re-apply lambda holds its own copy of the profile. The other lambdas build fresh keys,
// macros and settings on each run.
std::vector<Operation> LinkedOperations() {
  const ZodezProfileValues profile{Settings(), Keys(), MacroImage(40, 0x01)};
  return {
      {"configuration", [](auto& p) { return p.ReadZodezConfiguration() == 1; }},
      {"state", [](auto& p) { return p.ReadZodezState({}).has_value(); }},
      {"keys", [](auto& p) { return p.WriteZodezKeys(Keys()) == 1; }},
      {"macros", [](auto& p) { return p.WriteZodezMacros(MacroImage(40, 0x01)) == 1; }},
      {"settings", [](auto& p) { return p.WriteZodezSettingsWithScreen(Settings()) == 1; }},
      {"re-apply", [profile](auto& p) { return p.Reapply(profile) == 1; }},
  };
}

// With the channel never opened, all eight operations, including the two that skip the link check,
// must fail without sending a packet.
TEST(ZodezProtocol, ClosedChannelSendsNothing) {
  Rig rig(false, /*open=*/false);
  auto operations = LinkedOperations();
  operations.push_back({"status", [](auto& p) { return p.ReadZodezStatus().has_value(); }});
  operations.push_back({"lift-off", [](auto& p) { return p.ReadLiftOffFlag().has_value(); }});
  for (const auto& op : operations) {
    EXPECT_FALSE(op.run(rig.protocol)) << op.name;
    EXPECT_TRUE(rig.Sent().empty()) << op.name;
  }
  // Leaving synchronised lighting does not need the device.
  rig.channel.SetLightingSynchronised(true);
  // The state read's result is ignored here; only its effect on the lighting flag is checked.
  rig.protocol.ReadZodezState({});
  EXPECT_FALSE(rig.channel.IsLightingSynchronised());
}

// Memory and key table are captured while the link is up. They are compared at the end to show
// that no write reached the device.
TEST(ZodezProtocol, WirelessLinkDownStopsEveryOperationAfterTheCheck) {
  Rig rig(true);
  ASSERT_TRUE(rig.Attached());
  const auto memory = rig.mouse.Settings(0, 128);
  const auto table = rig.mouse.KeyTable(3 * kSlots);
  rig.mouse.SetLinkUp(false);
  for (const auto& op : LinkedOperations()) {
    // Cleared per operation so each one is judged only by its own packets.
    rig.ClearWire();
    EXPECT_FALSE(op.run(rig.protocol)) << op.name;
    // One check per operation; a sequence runs three of them.
    const Wire checks = std::string_view(op.name) == "re-apply"
                            ? Concat({One(kLink), One(kLink), One(kLink)})
                            : One(kLink);
    EXPECT_EQ(rig.Sent(), checks) << op.name;
  }
  EXPECT_EQ(rig.mouse.Settings(0, 128), memory);
  EXPECT_EQ(rig.mouse.KeyTable(3 * kSlots), table);
}

// Each exchange is preceded by a link check, and one check covers all chunks of a transfer.
// Settings starts with begin, while keys and macros start with the information read.
TEST(ZodezProtocol, WirelessLinkIsCheckedBeforeEachExchange) {
  Rig rig(true);
  ASSERT_TRUE(rig.Attached());
  const ZodezSettingsValues values = Settings();
  auto& protocol = rig.protocol;
  struct Case {
    const char* name;
    std::function<int()> run;
    Wire wire;
  } cases[] = {
      {"settings", [&] { return protocol.WriteZodezSettings(values, 0, 0, true, 1920, 1080); },
       Concat({One(kLink), One(kBegin), One(kLink), Chunks(kWriteMem, 79), One(kLink),
               One(kEnd)})},
      {"keys", [&] { return protocol.WriteZodezKeys(Keys()); },
       Concat({One(kLink), One(kInfo, 34), One(kLink), One(kBegin), One(kLink),
               Chunks(kWriteKeys, 3 * kSlots), One(kLink), One(kEnd)})},
      {"macros", [&] { return protocol.WriteZodezMacros(MacroImage(100, 0x07)); },
       Concat({One(kLink), One(kInfo, 34), One(kLink), One(kBegin), One(kLink),
               Chunks(kWriteMacros, 100), One(kLink), One(kEnd)})},
  };
  for (const auto& c : cases) {
    rig.ClearWire();
    EXPECT_EQ(c.run(), 1) << c.name;
    EXPECT_EQ(rig.Sent(), c.wire) << c.name;
  }
  // A wireless device takes the lighting speed as the profile holds it.
  EXPECT_EQ(rig.mouse.Settings(0, 79), Record(values, {0, true, 1920, 1080}, true));
  // 1 is the speed in Settings(), sent unconverted because the write was wireless.
  EXPECT_EQ(rig.mouse.Settings(kSpeed, 1), std::vector<uint8_t>{1});
}

TEST(ZodezProtocol, LinkLostDuringAWriteStopsWithoutFurtherExchanges) {
  Rig rig(true);
  ASSERT_TRUE(rig.Attached());
  const auto before = rig.mouse.Settings(0, 79);
  // The first link check passes, so begin goes out. The second fails, so no record chunk and no
  // end are sent, unlike a device failure, which still ends the transfer.
  rig.mouse.DropLinkAfterChecks(1);
  EXPECT_EQ(rig.protocol.WriteZodezSettingsWithScreen(Settings()), 0);
  EXPECT_EQ(rig.Sent(), Concat({One(kLink), One(kBegin), One(kLink)}));
  EXPECT_EQ(rig.mouse.Settings(0, 79), before);
}

TEST(ZodezProtocol, SettingsRecordGoesToItsSlotAndCarriesTheColour) {
  Rig rig;
  ASSERT_TRUE(rig.Attached());
  const ZodezSettingsValues values = Settings();
  struct Case {
    uint16_t slot;
    int result;
    Wire wire;
  } cases[] = {
      {0, 1, Concat({One(kBegin), Chunks(kWriteMem, 79, 0), One(kEnd)})},
      {3, 1, Concat({One(kBegin), Chunks(kWriteMem, 79, 384), One(kEnd)})},
      {511, 1, Concat({One(kBegin), Chunks(kWriteMem, 79, 65408), One(kEnd)})},
      // slot 512 would wrap onto slot 0's record
      {512, -202, {}},
  };
  for (const auto& c : cases) {
    rig.ClearWire();
    // Slot 0's record is reset to 0xEE every case, so a write that wrapped onto offset 0 would
    // show.
    rig.mouse.PutSettings(0, std::vector<uint8_t>(79, 0xEE));
    EXPECT_EQ(rig.protocol.WriteZodezSettings(values, c.slot, 0, true, 1920, 1080), c.result)
        << c.slot;
    EXPECT_EQ(rig.Sent(), c.wire) << c.slot;
    // A refused slot must leave the prefilled record untouched.
    if (c.result != 1) {
      EXPECT_EQ(rig.mouse.Settings(0, 79), std::vector<uint8_t>(79, 0xEE));
      continue;
    }
    const std::size_t at = std::size_t{c.slot} * 128;
    // Compared with a record built for a wired mouse, at the slot's own offset.
    EXPECT_EQ(rig.mouse.Settings(at, 79), Record(values, {0, true, 1920, 1080}, false)) << c.slot;
    EXPECT_EQ(rig.mouse.Settings(at + kRed, 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}))
        << c.slot;
  }
}

TEST(ZodezProtocol, ScreenSizeIsCarriedOnlyWhenKnown) {
  Rig rig;
  ASSERT_TRUE(rig.Attached());
  struct Case {
    ScreenSize size;
    std::vector<uint8_t> bytes68to72;
  } cases[] = {
      {{1920, 1080}, {1, 0x80, 0x07, 0x38, 0x04}},
      {{3840, 2160}, {1, 0x00, 0x0F, 0x70, 0x08}},
      {{}, {0, 0, 0, 0, 0}},  // no display: no size claimed
  };
  for (const auto& c : cases) {
    rig.screen.SetSize(c.size);
    EXPECT_EQ(rig.protocol.WriteZodezSettingsWithScreen(Settings()), 1);
    EXPECT_EQ(rig.mouse.Settings(kScreenFlag, 5), c.bytes68to72) << c.size.width;
  }
}

// A fresh Rig per case, without a configuration read, since settings writes do not need the slot
// map.
TEST(ZodezProtocol, DeviceFailureIsReportedAndTheTransferStillEnded) {
  struct Case {
    uint8_t command, status;
    int result;
    Wire wire;
  } cases[] = {
      // the rest of a chunked write is not sent after a failing chunk
      {kWriteMem, 0xFF, -102, Concat({One(kBegin), One(kWriteMem, 56), One(kEnd)})},
      // a refused begin does not stop the write; the first failure is reported
      {kBegin, 0xFE, -103, Concat({One(kBegin), Chunks(kWriteMem, 79), One(kEnd)})},
      {kEnd, 0xFF, -102, Concat({One(kBegin), Chunks(kWriteMem, 79), One(kEnd)})},
  };
  for (const auto& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.opened);
    rig.mouse.FailCommand(c.command, c.status);
    EXPECT_EQ(rig.protocol.WriteZodezSettingsWithScreen(Settings()), c.result) << int(c.command);
    EXPECT_EQ(rig.Sent(), c.wire) << int(c.command);
  }
}

TEST(ZodezProtocol, KeyTableCarriesMappedButtonsOnly) {
  Rig rig;
  ASSERT_TRUE(rig.Attached());
  struct Case {
    const char* name;
    std::size_t keyCount;  // entries in the key list
    uint8_t deviceSlots;   // what the device reports at the write
  } cases[] = {
      {"full key list", 11, kSlots},
      {"short key list: missing buttons leave their slots zero", 5, kSlots},
      {"device now reports 10 slots: 30 bytes sent", 11, 10},
  };
  for (const auto& c : cases) {
    rig.ClearWire();
    // The device's slot count changes after attach. The written length follows this count, read
    // through the information request at write time, while the slot map stays the one from attach.
    rig.mouse.SetKeyCount(c.deviceSlots);
    rig.mouse.SetKeyTable(std::vector<uint8_t>(3 * kSlots, 0xEE));
    EXPECT_EQ(rig.protocol.WriteZodezKeys(Keys(c.keyCount)), 1) << c.name;
    EXPECT_EQ(rig.Sent(), Concat({One(kInfo, 34), One(kBegin),
                                  Chunks(kWriteKeys, 3 * c.deviceSlots), One(kEnd)}))
        << c.name;
    // The first 3 × deviceSlots bytes are zeroed, then each mapped button's current code is
    // placed. With 10 slots, buttons at slots 12, 15 and 18 are dropped and bytes 30 onward stay
    // 0xEE.
    std::vector<uint8_t> expected(3 * kSlots, 0xEE);
    std::fill_n(expected.begin(), 3 * c.deviceSlots, 0);
    for (std::size_t b = 0; b < c.keyCount; ++b) {
      const int slot = kSlotOfButton[b];
      if (slot == kNoSlot || slot >= c.deviceSlots) continue;
      expected[3 * slot] = 0x20;
      expected[3 * slot + 2] = static_cast<uint8_t>(0x30 + b);
    }
    EXPECT_EQ(rig.mouse.KeyTable(3 * kSlots), expected) << c.name;
  }
  rig.ClearWire();
  // Bank 1 is refused with -201 before any packet.
  EXPECT_EQ(rig.protocol.WriteZodezKeys(Keys(), 1), -201);  // one bank only
  EXPECT_TRUE(rig.Sent().empty());
}

// Without a configuration read there is no slot map, so the write returns 0 and the factory table
// stays.
TEST(ZodezProtocol, KeyWriteBeforeAConfigurationReadSendsNothing) {
  Rig rig;
  ASSERT_TRUE(rig.opened);
  EXPECT_EQ(rig.protocol.WriteZodezKeys(Keys()), 0);
  EXPECT_TRUE(rig.Sent().empty());
  EXPECT_EQ(rig.mouse.KeyTable(3 * kSlots), FactoryTable());
}

TEST(ZodezProtocol, MacroImageIsSentOnlyWhenItFitsTheMacroArea) {
  Rig rig;
  ASSERT_TRUE(rig.Attached());
  struct Case {
    const char* name;
    uint8_t blocks;
    std::size_t size;
    bool sent;
  } cases[] = {
      {"exactly the area", 4, 512, true},
      {"one byte over the area", 4, 513, false},
      {"device without a macro area", 0, 20, false},
      {"empty set", 4, 0, false},
  };
  for (const auto& c : cases) {
    rig.ClearWire();
    rig.mouse.SetMacroBlocks(c.blocks);
    const auto before = rig.mouse.Macros(600);
    // The fill byte varies with the size, so each case writes a different pattern.
    const MacroImage image(c.size, static_cast<uint8_t>(0x50 + c.size % 7));
    EXPECT_EQ(rig.protocol.WriteZodezMacros(image), c.sent ? 1 : 0) << c.name;
    if (c.sent) {
      EXPECT_EQ(rig.Sent(), Concat({One(kInfo, 34), One(kBegin), Chunks(kWriteMacros, c.size),
                                    One(kEnd)}))
          << c.name;
      EXPECT_EQ(rig.mouse.Macros(c.size), image) << c.name;
    } else {
      // A refused image still costs the information read, but nothing after it.
      EXPECT_EQ(rig.Sent(), One(kInfo, 34)) << c.name;
      EXPECT_EQ(rig.mouse.Macros(600), before) << c.name;
    }
  }
}

TEST(ZodezProtocol, SequenceWithoutMacrosKeepsTheDeviceMacrosAndSucceeds) {
  Rig rig;
  ASSERT_TRUE(rig.Attached());
  rig.mouse.SetMacroBlocks(4);
  // Puts a known macro image on the device so the sequence can be shown to leave it alone.
  ASSERT_EQ(rig.protocol.WriteZodezMacros(MacroImage(30, 0x42)), 1);
  rig.ClearWire();
  const ZodezProfileValues profile{Settings(), Keys(), {}};
  // The empty macro image is refused as in MacroImageIsSentOnlyWhenItFitsTheMacroArea, yet the
  // switch still returns 1.
  EXPECT_EQ(rig.protocol.Switch(profile), 1);
  // keys, the macro write's information read only, then the record
  EXPECT_EQ(rig.Sent(), Concat({One(kInfo, 34), One(kBegin), Chunks(kWriteKeys, 3 * kSlots),
                                One(kEnd), One(kInfo, 34), One(kBegin), Chunks(kWriteMem, 79),
                                One(kEnd)}));
  EXPECT_EQ(rig.mouse.Macros(30), MacroImage(30, 0x42));
}

}  // namespace
}  // namespace zodez
