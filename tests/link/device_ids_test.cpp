// The keyboard rows of the device tables filled from the settings file and
// from an emulated keyboard, and discovery claiming them on the virtual bus.

#include "device/device_ids.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "emulator/emulated_devices.h"
#include "emulator/run_device_tables.h"
#include "platform/settings_store.h"
#include "protocol/page_rules.h"
#include "recording_target.h"

namespace zodez {
namespace {

using testing::Kind;
using testing::RecordingTarget;

// Each test gets its own settings folder under gtest's temp directory, named by process id and
// test name. It is removed before the test, in case an earlier run left it behind, and again
// afterwards.
class ScratchConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("device_ids." + std::to_string(::getpid()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes one key in the devices section of the folder's settings file. An ASSERT in a void
  // helper returns only from the helper, not from the test.
  void Set(std::string_view key, std::string_view value) {
    ASSERT_TRUE(SettingsStore(folder_).Write(kDevicesSection, key, value));
  }

  std::filesystem::path folder_;
};

// Slot rows already hold uint16_t IDs; kind rows are narrowed so both compare as UsbId.
UsbId IdsOf(const DeviceSlot& slot) { return {slot.vendorId, slot.productId}; }
UsbId IdsOf(const DeviceKindEntry& row) { return {uint16_t(row.vendorId), uint16_t(row.productId)}; }

// Accepted: one to four hex digits in either case, each half optionally prefixed with 0x; the
// product may be zero but the vendor may not. Rejected: a missing half, five digits, a third
// field, non-hex characters, a sign, a space, or a bare 0x.
TEST(UsbIds, ParsedFromHexPairs) {
  struct Case {
    const char* text;
    std::optional<UsbId> id;
  } cases[] = {
      {"320F:5088", UsbId{0x320F, 0x5088}}, {"320f:5088", UsbId{0x320F, 0x5088}},
      {"0x320F:0x5088", UsbId{0x320F, 0x5088}}, {"1:0", UsbId{0x0001, 0x0000}},
      {"", std::nullopt},         {"320F", std::nullopt},       {"320F:", std::nullopt},
      {":5088", std::nullopt},    {"0000:5088", std::nullopt},  {"12345:1", std::nullopt},
      {"320F:5088:1", std::nullopt}, {"32G0:5088", std::nullopt}, {"-1:5088", std::nullopt},
      {"320F :5088", std::nullopt}, {"0x:5088", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseUsbId(c.text), c.id);
  }
  // The output is uppercase and zero-padded to four digits on each side.
  EXPECT_EQ(FormatUsbId({0x320F, 0x05A}), "320F:005A");
}

// The keyboard ID fills slots 0 and 1 and kind row 1; the 8250 ID fills slots 7 and 8 and kind row
// 4.
TEST_F(ScratchConfig, SettingsFillBothKeyboardModels) {
  Set(kKeyboardIdKey, "320F:5088");
  Set(kKeyboard8250IdKey, "0x1234:0xabcd");
  std::vector<std::string> problems;
  const DeviceTables tables = BuildDeviceTables(ReadKeyboardIds(SettingsStore(folder_), &problems), &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();

  const UsbId first{0x320F, 0x5088};
  const UsbId second{0x1234, 0xABCD};
  for (size_t slot : {0, 1}) EXPECT_EQ(IdsOf(tables.slots[slot]), first) << slot;
  for (size_t slot : {7, 8}) EXPECT_EQ(IdsOf(tables.slots[slot]), second) << slot;
  EXPECT_EQ(IdsOf(tables.kinds[1]), first);
  EXPECT_EQ(IdsOf(tables.kinds[4]), second);
  // Every other row is the built-in one.
  for (size_t slot : {2, 3, 4, 5, 6}) EXPECT_TRUE(SameDevice(tables.slots[slot], InterfaceSlotTable()[slot]));
  // After filling, no two slot rows claim the same interface.
  EXPECT_FALSE(HasDuplicateRows(tables.slots));
  // Both keyboard pages now have a slot of their own.
  EXPECT_EQ(ResolvePageSlot(tables.slots, tables.kinds, 1), (PageSlot{0, 1}));
  EXPECT_EQ(ResolvePageSlot(tables.slots, tables.kinds, 4), (PageSlot{7, 4}));
}

// Each bad value adds one problem that names the [Devices] section and leaves its rows at zero
// IDs, while the other value still applies. A value equal to the mouse's IDs, or a repeat of the
// first keyboard in any letter case, is refused as well.
TEST_F(ScratchConfig, BadValuesAreLeftOutAndReported) {
  struct Case {
    const char* keyboard;
    const char* keyboard8250;
    size_t problems;
    std::optional<UsbId> first, second;
  } cases[] = {
      {"toaster", "", 1, std::nullopt, std::nullopt},
      {"0:5088", "320F:5088", 1, std::nullopt, UsbId{0x320F, 0x5088}},
      {"320F:221F", "", 1, std::nullopt, std::nullopt},  // the mouse's IDs
      {"320F:5088", "320f:5088", 1, UsbId{0x320F, 0x5088}, std::nullopt},  // the same keyboard twice
      {"", "", 0, std::nullopt, std::nullopt},
  };
  // Both keys are rewritten in every case, so no case inherits values from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyboard) + " / " + c.keyboard8250);
    Set(kKeyboardIdKey, c.keyboard);
    Set(kKeyboard8250IdKey, c.keyboard8250);
    std::vector<std::string> problems;
    const DeviceTables tables =
        BuildDeviceTables(ReadKeyboardIds(SettingsStore(folder_), &problems), &problems);
    EXPECT_EQ(problems.size(), c.problems);
    for (const std::string& p : problems) EXPECT_NE(p.find("[Devices]"), std::string::npos) << p;
    // value_or(UsbId{}) expects a refused or empty value to leave the slot with zero IDs.
    EXPECT_EQ(IdsOf(tables.slots[0]), c.first.value_or(UsbId{}));
    EXPECT_EQ(IdsOf(tables.slots[7]), c.second.value_or(UsbId{}));
    EXPECT_FALSE(HasDuplicateRows(tables.slots));
  }
}

// A "keyboard" emulated bus is installed as the node source. With the built-in tables, discovery
// reports only FirstScanDone; with tables built for the bus, two Arrived events come first.
TEST_F(ScratchConfig, EmulatedKeyboardClaimsTheKeyboardSlots) {
  std::string error;
  auto bus = CreateEmulatedBus("keyboard", error);
  ASSERT_TRUE(bus) << error;
  SetHidNodeSource(bus);
  struct Case {
    const char* name;
    const EmulatedBus* busForTables;
    std::vector<Kind> events;
  } cases[] = {
      {"built-in rows", nullptr, {Kind::FirstScanDone}},
      {"with --emulate keyboard", bus.get(), {Kind::Arrived, Kind::Arrived, Kind::FirstScanDone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DeviceSlot> slots = RunDeviceTables(folder_, c.busForTables).slots;
    RecordingTarget target(slots);
    {
      Discovery discovery(slots, target);
      ASSERT_TRUE(discovery.Start());
      // Waits for as many events as the case expects.
      ASSERT_TRUE(target.WaitFor(c.events.size()));
      EXPECT_TRUE(discovery.Stop());
    }
    std::vector<Kind> kinds;
    for (const auto& event : target.Events()) kinds.push_back(event.kind);
    EXPECT_EQ(kinds, c.events);
    if (c.busForTables) {
      EXPECT_EQ(target.Events()[0].slot, 0);  // command interface
      EXPECT_EQ(target.Events()[1].slot, 1);  // notification interface
    }
  }
  // The node source is uninstalled before the settings folder is checked.
  SetHidNodeSource(nullptr);
  // Nothing is written to the settings for the run.
  EXPECT_FALSE(std::filesystem::exists(SettingsStore(folder_).FilePath()));
}

}  // namespace
}  // namespace zodez
