#include <gtest/gtest.h>

#include "device/hid_transport.h"
#include "sample_descriptors.h"

namespace zodez {
namespace {

// The parsed collection and its input items, as an opened record holds them.
struct Unpacker {
  explicit Unpacker(const std::vector<uint8_t>& descriptor, size_t index = 0) {
    HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
    EXPECT_TRUE(parse.ok()) << parse.error;
    collection = parse.collections.at(index);
    items = BuildHidDataItems(collection, HidReportType::Input);
  }
  bool Unpack(const std::vector<uint8_t>& report) {
    return UnpackHidReport(items, report.data(), static_cast<uint32_t>(report.size()), HidReportType::Input,
                           collection);
  }
  const HidDataItem& Value(uint16_t usage) const {
    for (const HidDataItem& item : items) {
      if (!item.isButton && item.usage == usage) return item;
    }
    throw std::runtime_error("no such value item");
  }
  HidCollection collection;
  std::vector<HidDataItem> items;
};

std::vector<uint16_t> Pressed(const HidDataItem& item) {
  std::vector<uint16_t> out;
  for (uint16_t usage : item.usageList) {
    if (usage == 0) break;
    out.push_back(usage);
  }
  return out;
}

TEST(HidUnpack, MouseButtonsAndSignedValues) {
  Unpacker mouse(test::kMouseDescriptor);
  ASSERT_EQ(mouse.items.size(), 4u);  // one button item, X, Y, wheel
  // Buttons 1 and 3; X = -5; Y = 300; wheel = -1. Unnumbered reports arrive with a 0 ID byte.
  ASSERT_TRUE(mouse.Unpack({0x00, 0x05, 0xFB, 0xFF, 0x2C, 0x01, 0xFF}));
  const HidDataItem& buttons = mouse.items[0];
  EXPECT_TRUE(buttons.isSet);
  EXPECT_EQ(buttons.maxUsageListLength, 5u);
  EXPECT_EQ(Pressed(buttons), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(mouse.Value(0x30).value, 0xFFFBu);
  EXPECT_EQ(mouse.Value(0x30).scaledValue, -5);
  EXPECT_EQ(mouse.Value(0x31).scaledValue, 300);
  EXPECT_EQ(mouse.Value(0x38).scaledValue, -1);
  // A later report clears released buttons from the list.
  ASSERT_TRUE(mouse.Unpack({0x00, 0x02, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Pressed(buttons), (std::vector<uint16_t>{2}));
}

struct ArrayCase {
  const char* name;
  std::vector<uint8_t> report;
  std::vector<uint16_t> modifiers;
  std::vector<uint16_t> keys;  // usages within the key array's 0..0xFF range
};

class HidUnpackKeyboard : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(HidUnpackKeyboard, ArraySlotsNameUsages) {
  Unpacker keyboard(test::kFourCollections, 0);
  ASSERT_EQ(keyboard.items.size(), 2u);
  ASSERT_TRUE(keyboard.Unpack(GetParam().report));
  EXPECT_EQ(Pressed(keyboard.items[0]), GetParam().modifiers);
  EXPECT_EQ(Pressed(keyboard.items[1]), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HidUnpackKeyboard,
    ::testing::Values(ArrayCase{"Nothing", {0x01, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}},
                      ArrayCase{"ShiftAB", {0x01, 0x02, 0, 0x04, 0x05, 0, 0, 0, 0}, {0xE1}, {0xE1, 0x04, 0x05}},
                      ArrayCase{"SixKeys", {0x01, 0, 0, 4, 5, 6, 7, 8, 9}, {}, {4, 5, 6, 7, 8, 9}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HidUnpack, ConsumerUsageFromArray) {
  Unpacker consumer(test::kFourCollections, 2);
  ASSERT_EQ(consumer.items.size(), 1u);
  ASSERT_TRUE(consumer.Unpack({0x03, 0x01, 0x04}));  // usage 0x0401
  EXPECT_EQ(consumer.items[0].usageList, (std::vector<uint16_t>{0x0401}));
  ASSERT_TRUE(consumer.Unpack({0x03, 0x00, 0x00}));  // release: usage 0 is no usage
  EXPECT_EQ(consumer.items[0].usageList, (std::vector<uint16_t>{0}));
}

TEST(HidUnpack, ReportOfAnotherIdLeavesItemsUnchanged) {
  Unpacker consumer(test::kFourCollections, 2);
  ASSERT_TRUE(consumer.Unpack({0x03, 0x01, 0x04}));
  std::vector<uint16_t> before = consumer.items[0].usageList;
  EXPECT_TRUE(consumer.Unpack({0x09, 0x02, 0x00}));
  EXPECT_EQ(consumer.items[0].usageList, before);
}

TEST(HidUnpack, MissingValueUsageStopsAtThatItem) {
  Unpacker mouse(test::kMouseDescriptor);
  // An item for a usage the report does not carry, placed between X and Y.
  HidDataItem stranger;
  stranger.usagePage = 0x01;
  stranger.usage = 0x99;
  mouse.items.insert(mouse.items.begin() + 2, stranger);
  EXPECT_FALSE(mouse.Unpack({0x00, 0x00, 0x07, 0x00, 0x09, 0x00, 0x00}));
  EXPECT_TRUE(mouse.Value(0x30).isSet);
  EXPECT_EQ(mouse.Value(0x30).scaledValue, 7);
  EXPECT_EQ(mouse.items[2].status, kHidStatusUsageNotFound);
  EXPECT_FALSE(mouse.Value(0x31).isSet);  // after the failing item: untouched
}

TEST(HidUnpack, ShortReportFailsWithoutReadingPastIt) {
  Unpacker mouse(test::kMouseDescriptor);
  std::vector<uint8_t> report = {0x00, 0x01, 0x02};  // buttons fit, X does not
  EXPECT_FALSE(mouse.Unpack(report));
  EXPECT_EQ(mouse.Value(0x30).status, kHidStatusInvalidReportLength);
  EXPECT_EQ(Pressed(mouse.items[0]), (std::vector<uint16_t>{1}));
  EXPECT_FALSE(UnpackHidReport(mouse.items, nullptr, 0, HidReportType::Input, mouse.collection));
}

// A button item's list holds what its own report can mark within its range:
// the keyboard's modifiers need 8 entries, its six-key array 14 (the
// modifiers may show up in it too).
TEST(HidUnpack, UsageListsAreSizedByTheirOwnReportAndRange) {
  Unpacker keyboard(test::kFourCollections, 0);
  ASSERT_EQ(keyboard.items.size(), 2u);
  EXPECT_EQ(keyboard.items[0].maxUsageListLength, 8u);
  EXPECT_EQ(keyboard.items[1].maxUsageListLength, 14u);
  EXPECT_EQ(keyboard.items[1].usageList.size(), 14u);
  ASSERT_TRUE(keyboard.Unpack({0x01, 0xFF, 0, 4, 5, 6, 7, 8, 9}));  // all modifiers and six keys
  EXPECT_EQ(Pressed(keyboard.items[0]).size(), 8u);
  EXPECT_EQ(keyboard.items[0].status, kHidStatusSuccess);
  EXPECT_EQ(Pressed(keyboard.items[1]), (std::vector<uint16_t>{0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 4, 5,
                                                                6, 7, 8, 9}));
}

// A 4 KB descriptor of 200 reports with 65535 buttons each, then hundreds of
// one-slot arrays on the same page: sizing every list by the whole collection
// would ask for hundreds of megabytes.
TEST(HidUnpack, HostileButtonLayoutsStaySmall) {
  std::vector<uint8_t> descriptor = {0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01};
  for (uint8_t id = 1; id <= 200; ++id) {
    descriptor.insert(descriptor.end(), {0x85, id, 0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x96, 0xFF, 0xFF, 0x81, 0x02});
  }
  descriptor.insert(descriptor.end(), {0x95, 0x01});
  while (descriptor.size() < 4090) descriptor.insert(descriptor.end(), {0x81, 0x00});
  descriptor.push_back(0xC0);
  Unpacker buttons(descriptor);
  size_t entries = 0;
  for (const HidDataItem& item : buttons.items) entries += item.usageList.size();
  EXPECT_LT(entries, size_t{200} * 65536 + 4096);
  std::vector<uint8_t> report(1 + 65535 / 8 + 1, 0xFF);
  report[0] = 1;
  ASSERT_TRUE(buttons.Unpack(report));
  ASSERT_EQ(buttons.items[0].usageList.size(), 65535u);  // every button of report 1 fits
  EXPECT_EQ(buttons.items[0].usageList.back(), 65534);
}

TEST(HidUnpack, ScaledValueUsesThePhysicalRange) {
  // One 8-bit value, logical 0..255, physical 0..1000.
  std::vector<uint8_t> descriptor = {0x05, 0x01, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x30, 0x15, 0x00, 0x26, 0xFF,
                                     0x00, 0x35, 0x00, 0x46, 0xE8, 0x03, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,
                                     0xC0};
  Unpacker axis(descriptor);
  ASSERT_TRUE(axis.Unpack({0x00, 0xFF}));
  EXPECT_EQ(axis.Value(0x30).value, 255u);
  EXPECT_EQ(axis.Value(0x30).scaledValue, 1000);
}

}  // namespace
}  // namespace zodez
