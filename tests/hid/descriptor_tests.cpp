/*
 * Checks ParseHidReportDescriptor on sample and hand-built descriptors. Top-level collections come
 * out in descriptor order, each with usage page, usage, report IDs and byte lengths per report
 * type, plus button and value capabilities with bit positions and logical ranges. Parameterized
 * suites cover items that must read as if absent, and malformed input that must give no
 * collections and an error naming the fault. Loops probe every truncation of a real descriptor and
 * the push-depth limit.
 */
#include <gtest/gtest.h>

#include "device/hid_report_descriptor.h"
#include "sample_descriptors.h"

namespace zodez {
namespace {

using test::Concat;

// Report IDs and byte lengths are held separately for input and output. An empty ID list with
// length 0 means the collection has no reports of that type.
struct CollectionExpectation {
  uint16_t usagePage;
  uint16_t usage;
  std::vector<uint8_t> inputIds;
  uint16_t inputLength;
  std::vector<uint8_t> outputIds;
  uint16_t outputLength;
};

// Compares only the summary fields; each test checks the capability lists it cares about itself.
void ExpectCollection(const HidCollection& c, const CollectionExpectation& e) {
  EXPECT_EQ(c.usagePage, e.usagePage);
  EXPECT_EQ(c.usage, e.usage);
  EXPECT_EQ(c.inputReportIds, e.inputIds);
  EXPECT_EQ(c.inputReportLength, e.inputLength);
  EXPECT_EQ(c.outputReportIds, e.outputIds);
  EXPECT_EQ(c.outputReportLength, e.outputLength);
}

TEST(HidDescriptor, MouseWithoutReportIds) {
  HidDescriptorParse parse = ParseHidReportDescriptor(test::kMouseDescriptor);
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.collections.size(), 1u);  // the nested pointer collection is not top-level
  const HidCollection& mouse = parse.collections[0];
  EXPECT_FALSE(mouse.usesReportIds);
  // 5 buttons + 3 padding + 2 x 16 + 8 bits = 6 bytes, plus the report-ID byte.
  ExpectCollection(mouse, {0x01, 0x02, {0}, 7, {}, 0});
  // Bit positions count from the start of the report data. The buttons sit at 0; X follows 5
  // buttons and 3 padding bits at 8, Y follows X's 16 bits at 24, and the wheel follows at 40.
  ASSERT_EQ(mouse.buttonCaps.size(), 1u);
  EXPECT_EQ(mouse.buttonCaps[0].usagePage, 0x09);
  EXPECT_EQ(mouse.buttonCaps[0].usageMin, 1);
  EXPECT_EQ(mouse.buttonCaps[0].usageMax, 5);
  EXPECT_EQ(mouse.buttonCaps[0].bitPosition, 0u);
  ASSERT_EQ(mouse.valueCaps.size(), 3u);
  EXPECT_EQ(mouse.valueCaps[0].usageMin, 0x30);
  EXPECT_EQ(mouse.valueCaps[0].bitPosition, 8u);
  // Logical minimums come out signed.
  EXPECT_EQ(mouse.valueCaps[0].logicalMin, -32767);
  EXPECT_EQ(mouse.valueCaps[1].usageMin, 0x31);
  EXPECT_EQ(mouse.valueCaps[1].bitPosition, 24u);
  EXPECT_EQ(mouse.valueCaps[2].usageMin, 0x38);
  EXPECT_EQ(mouse.valueCaps[2].bitPosition, 40u);
  EXPECT_EQ(mouse.valueCaps[2].logicalMin, -127);
}

TEST(HidDescriptor, FourTopLevelCollectionsInDescriptorOrder) {
  HidDescriptorParse parse = ParseHidReportDescriptor(test::kFourCollections);
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.collections.size(), 4u);
  // Each collection has its own report ID, 1 to 4. The vendor length is 1 ID byte plus 63 one-byte
  // values, giving 64 each way, as the reportCount check below shows.
  ExpectCollection(parse.collections[0], {0x01, 0x06, {1}, 9, {}, 0});
  ExpectCollection(parse.collections[1], {0x01, 0x80, {2}, 2, {}, 0});
  ExpectCollection(parse.collections[2], {0x0C, 0x01, {3}, 3, {}, 0});
  ExpectCollection(parse.collections[3], {0xFF1C, 0x92, {4}, 64, {4}, 64});
  for (const HidCollection& c : parse.collections) EXPECT_TRUE(c.usesReportIds);

  const HidCollection& keyboard = parse.collections[0];
  ASSERT_EQ(keyboard.buttonCaps.size(), 2u);
  EXPECT_FALSE(keyboard.buttonCaps[0].isArray);
  EXPECT_EQ(keyboard.buttonCaps[0].usageMin, 0xE0);
  EXPECT_EQ(keyboard.buttonCaps[0].usageMax, 0xE7);
  EXPECT_TRUE(keyboard.buttonCaps[1].isArray);
  // The array field's position is measured within report 1's data, after the modifier field.
  EXPECT_EQ(keyboard.buttonCaps[1].bitPosition, 16u);
  EXPECT_EQ(keyboard.buttonCaps[1].logicalMax, 255);  // 0xFF in two bytes
  EXPECT_EQ(keyboard.MaxUsageListLength(HidReportType::Input, 0x07), 14u);

  const HidCollection& consumer = parse.collections[2];
  ASSERT_EQ(consumer.buttonCaps.size(), 1u);
  // The consumer button range runs up to usage 0x07FF.
  EXPECT_EQ(consumer.buttonCaps[0].usageMax, 0x07FF);

  const HidCollection& vendor = parse.collections[3];
  ASSERT_EQ(vendor.valueCaps.size(), 2u);
  EXPECT_EQ(vendor.valueCaps[0].reportCount, 63u);  // one usage repeated over 63 bytes
  // Of the two vendor value caps, only one is an output field; the other is the input one.
  EXPECT_EQ(vendor.CountValueCaps(HidReportType::Output), 1u);
}

TEST(HidDescriptor, PushPopRestoresGlobals) {
  // Report size 8 pushed, changed to 16 for one field, popped back for the next.
  std::vector<uint8_t> descriptor = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01,
      0xA4,                    // push
      0x75, 0x10, 0x09, 0x02, 0x81, 0x02,
      0xB4,                    // pop
      0x09, 0x03, 0x81, 0x02, 0xC0};
  HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
  ASSERT_TRUE(parse.ok()) << parse.error;
  const HidCollection& c = parse.collections[0];
  ASSERT_EQ(c.valueCaps.size(), 2u);
  EXPECT_EQ(c.valueCaps[0].bitSize, 16u);
  EXPECT_EQ(c.valueCaps[1].bitSize, 8u);
  // The second field starts right after the first field's 16 bits. Its 8 bits bring the data to 3
  // bytes, plus the ID byte, for a 4-byte report.
  EXPECT_EQ(c.valueCaps[1].bitPosition, 16u);
  EXPECT_EQ(c.inputReportLength, 4);
}

// Items the kernel's parser passes over: such a descriptor reaches us through
// hidraw and must read as if they were absent.
struct ToleratedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint16_t usage;  // of the top-level collection (consumer page)
};

class HidDescriptorTolerated : public ::testing::TestWithParam<ToleratedCase> {};

// Every variant must read as the plain consumer collection: report 3 of 3 bytes, with one array
// button cap holding a single usage.
TEST_P(HidDescriptorTolerated, ReadsLikeTheDescriptorWithoutThem) {
  const ToleratedCase& c = GetParam();
  HidDescriptorParse parse = ParseHidReportDescriptor(c.bytes);
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.collections.size(), 1u);
  const HidCollection& got = parse.collections[0];
  EXPECT_EQ(got.usagePage, 0x0C);
  EXPECT_EQ(got.usage, c.usage);
  EXPECT_EQ(got.inputReportIds, std::vector<uint8_t>{3});
  EXPECT_EQ(got.inputReportLength, 3);
  ASSERT_EQ(got.buttonCaps.size(), 1u);
  EXPECT_EQ(got.buttonCaps[0].arrayUsages.size(), 1u);
}

// The consumer collection's bytes after its usage item (09 01).
std::vector<uint8_t> ConsumerFrom(size_t offset) {
  // Copies kConsumerCollection from offset on. Callers pass 4 or 6 and write the bytes before that
  // offset themselves, so an inserted item sits at a known point.
  return {test::kConsumerCollection.begin() + static_cast<std::ptrdiff_t>(offset), test::kConsumerCollection.end()};
}

// D1 is a reserved main tag with one data byte and F2 one with two. 0C and 0D use the reserved
// item type with zero and one data byte. In ReservedMainItemClearsLocals the 00 main item drops
// the pending 09 01, so the collection's usage is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidDescriptorTolerated,
    ::testing::Values(
        ToleratedCase{"Plain", test::kConsumerCollection, 0x01},
        // Several game controllers end their descriptor with one 0x00 byte.
        ToleratedCase{"TrailingZeroByte", Concat({test::kConsumerCollection, {0x00}}), 0x01},
        ToleratedCase{"ReservedMainTagsWithData",
                      Concat({{0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xD1, 0x55, 0xF2, 0x01, 0x02}, ConsumerFrom(6)}),
                      0x01},
        ToleratedCase{"ReservedItemType", Concat({{0x0C, 0x0D, 0x7F}, test::kConsumerCollection}), 0x01},
        // Like every main item, a reserved one ends the local items before it.
        ToleratedCase{"ReservedMainItemClearsLocals", Concat({{0x05, 0x0C, 0x09, 0x01, 0x00}, ConsumerFrom(4)}), 0x00},
        // Only the first of the usage sets a delimiter pair brackets counts.
        ToleratedCase{"DelimitedAlternativeUsages",
                      Concat({{0x05, 0x0C, 0xA9, 0x01, 0x09, 0x01, 0xA9, 0x00, 0xA9, 0x01, 0x09, 0x02, 0xA9, 0x00},
                              ConsumerFrom(4)}),
                      0x01}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HidDescriptor, ExtendedUsageCarriesItsPage) {
  // Usage (0x000C:0x00E9) in four bytes under the generic desktop page.
  std::vector<uint8_t> descriptor = {0x05, 0x01, 0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0x0B, 0xE9, 0x00,
                                     0x0C, 0x00, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,
                                     0x95, 0x07, 0x81, 0x01, 0xC0};
  HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
  ASSERT_TRUE(parse.ok()) << parse.error;
  // The four-byte usage 0B 01 00 0C 00 carries page 0x0C in its high half. That page replaces the
  // generic desktop page for both the collection and the button field.
  EXPECT_EQ(parse.collections[0].usagePage, 0x0C);
  EXPECT_EQ(parse.collections[0].usage, 0x01);
  ASSERT_EQ(parse.collections[0].buttonCaps.size(), 1u);
  EXPECT_EQ(parse.collections[0].buttonCaps[0].usagePage, 0x0C);
  EXPECT_EQ(parse.collections[0].buttonCaps[0].usageMin, 0xE9);
}

struct MalformedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* errorPart;
};

class HidDescriptorMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(HidDescriptorMalformed, GivesAClearError) {
  const MalformedCase& c = GetParam();
  HidDescriptorParse parse = ParseHidReportDescriptor(c.bytes);
  EXPECT_FALSE(parse.ok());
  // A failed parse must return no collections at all, not the ones read before the fault.
  EXPECT_TRUE(parse.collections.empty());
  EXPECT_NE(parse.error.find(c.errorPart), std::string::npos) << parse.error;
}

// 76 2C 01 sets a report size of 0x012C, which is 300 bits. 96 FF FF asks for 65535 one-byte
// fields. FE 05 10 announces 5 long-item data bytes but gives 1. In EndsInsideCollection, two
// collections open and one closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidDescriptorMalformed,
    ::testing::Values(
        MalformedCase{"Empty", {}, "empty"},
        MalformedCase{"TruncatedItemData", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x26, 0xFF}, "truncated item"},
        MalformedCase{"TruncatedLongItem", {0xFE, 0x05, 0x10, 0x01}, "truncated long item"},
        MalformedCase{"LongItemHeaderCut", {0xFE, 0x05}, "long item header"},
        // The kernel refuses long items, reserved global tags and unbalanced delimiters.
        MalformedCase{"LongItem", Concat({{0xFE, 0x03, 0xF0, 0xAA, 0xBB, 0xCC}, test::kConsumerCollection}),
                      "long item (tag 240)"},
        MalformedCase{"ReservedGlobalTag", Concat({{0xC4}, test::kConsumerCollection}), "reserved global item tag 12"},
        MalformedCase{"NestedDelimiters", {0xA9, 0x01, 0xA9, 0x01}, "nested delimiters"},
        MalformedCase{"CloseDelimiterWithoutOpen", {0xA9, 0x00}, "close delimiter without"},
        MalformedCase{"EndsInsideDelimiter", Concat({test::kConsumerCollection, {0xA9, 0x01}}), "open delimiter"},
        MalformedCase{"EndsInsideCollection", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xA1, 0x02, 0xC0},
                      "1 open collection"},
        MalformedCase{"EndWithoutCollection", {0xC0}, "end collection without"},
        MalformedCase{"PopWithoutPush", {0xB4}, "pop without push"},
        MalformedCase{"ReportIdZero", {0x85, 0x00}, "report ID 0"},
        MalformedCase{"UsageMaxWithoutMin", {0x29, 0x05}, "without usage minimum"},
        MalformedCase{"UsageMaxBelowMin", {0x19, 0x05, 0x29, 0x01}, "below usage minimum"},
        MalformedCase{"ReportSizeTooLarge", {0x76, 0x2C, 0x01}, "exceeds 256"},
        MalformedCase{"ReportTooLong",
                      {0xA1, 0x01, 0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0}, "longer than"},
        MalformedCase{"NoCollection", {0x05, 0x01, 0x75, 0x08}, "no top-level collection"},
        MalformedCase{"FieldBeforeFirstReportId",
                      {0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x81, 0x02, 0xC0},
                      "before the first report ID"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HidDescriptor, EveryTruncationIsAnErrorOrAShorterValidDescriptor) {
  const std::vector<uint8_t>& full = test::kFourCollections;
  for (size_t cut = 0; cut < full.size(); ++cut) {
    // cut runs from 0, the empty descriptor, up to one byte short of the full length. The
    // pointer-and-length overload reads only the first cut bytes.
    HidDescriptorParse parse = ParseHidReportDescriptor(full.data(), cut);
    if (parse.ok()) {
      // Only a cut between collections leaves a valid (shorter) descriptor.
      EXPECT_LT(parse.collections.size(), 4u) << "cut at " << cut;
    } else {
      EXPECT_FALSE(parse.error.empty());
    }
  }
}

TEST(HidDescriptor, PushDepthIsLimited) {
  // Holds one push more than the limit and no collection. The expected error is the push one, so
  // the parser must stop at the depth fault before it reports the missing collection.
  std::vector<uint8_t> descriptor(kHidMaxPushDepth + 1, 0xA4);
  HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
  EXPECT_NE(parse.error.find("push nested deeper"), std::string::npos) << parse.error;
}

}  // namespace
}  // namespace zodez
