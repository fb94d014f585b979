#pragma once
// Our own HID report-descriptor parser. It walks the items of a descriptor
// (main, global and local items, push/pop, report IDs, usage
// ranges, nested collections) and yields one HidCollection per top-level
// collection: its usage, the report IDs it owns, its report lengths and the
// button and value fields with the bit positions needed to decode reports.
// Malformed or truncated input gives an error text, never a partial result.
// It accepts what the kernel's HID parser accepts: reserved main items and
// the reserved item type are skipped; long items, reserved global tags and
// unbalanced delimiters are refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zodez {

enum class HidReportType { Input, Output, Feature };

// Decode status of a data item; 0 is success.
enum HidStatus : uint32_t {
  kHidStatusSuccess = 0,
  kHidStatusUsageNotFound = 1,       // the report carries no such usage
  kHidStatusInvalidReportLength = 2, // the report is too short for the field
  kHidStatusBufferTooSmall = 3,      // more usages were present than the list holds
};

// Limits that keep hostile descriptors from asking for unbounded work.
inline constexpr size_t kHidMaxReportBytes = 16384;   // the largest report hidraw moves
inline constexpr size_t kHidMaxFieldsPerDescriptor = 4096;
inline constexpr size_t kHidMaxPushDepth = 32;
inline constexpr size_t kHidMaxCollectionDepth = 64;
inline constexpr uint32_t kHidMaxReportSizeBits = 256;

// A run of consecutive usages on one page.
struct HidUsageRange {
  uint16_t usagePage = 0;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
};

// A button field: either one bit per usage (variable) or `reportCount` slots
// each holding the index of a pressed usage (array).
struct HidButtonCaps {
  HidReportType reportType = HidReportType::Input;
  uint8_t reportId = 0;
  uint16_t usagePage = 0;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  bool isRange = false;
  bool isArray = false;
  uint32_t bitPosition = 0;  // first bit of the field, counted after the report-ID byte
  uint32_t bitSize = 1;      // bits per slot
  uint32_t reportCount = 0;  // slots
  int64_t logicalMin = 0;
  int64_t logicalMax = 0;
  std::vector<HidUsageRange> arrayUsages;  // array fields: slot value - logicalMin indexes these in order
};

// A value field: `reportCount` values of `bitSize` bits. A range field gives
// usage usageMin + k to its k-th value; otherwise every value has usageMin.
struct HidValueCaps {
  HidReportType reportType = HidReportType::Input;
  uint8_t reportId = 0;
  uint16_t usagePage = 0;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  bool isRange = false;
  uint32_t bitPosition = 0;
  uint32_t bitSize = 0;
  uint32_t reportCount = 0;
  int64_t logicalMin = 0;
  int64_t logicalMax = 0;
  int64_t physicalMin = 0;
  int64_t physicalMax = 0;
};

// One top-level collection of a descriptor.
struct HidCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint8_t collectionType = 0;   // 1 = application
  bool usesReportIds = false;   // the descriptor numbers its reports (a report-ID byte leads every report)
  std::vector<uint8_t> inputReportIds;   // sorted; {0} when reports are not numbered
  std::vector<uint8_t> outputReportIds;
  std::vector<uint8_t> featureReportIds;
  uint16_t inputReportLength = 0;    // bytes of the longest report, report-ID byte included; 0 when none
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
  std::vector<HidButtonCaps> buttonCaps;
  std::vector<HidValueCaps> valueCaps;

  const std::vector<uint8_t>& ReportIds(HidReportType type) const;
  uint16_t ReportLength(HidReportType type) const;
  bool OwnsReport(HidReportType type, uint8_t reportId) const;
  size_t CountButtonCaps(HidReportType type) const;
  size_t CountValueCaps(HidReportType type) const;
  // Most usages of `usagePage` the reports of `type` can carry together.
  uint32_t MaxUsageListLength(HidReportType type, uint16_t usagePage) const;
  // Most usages of `usagePage` the one report `reportId` of `type` can carry.
  uint32_t MaxUsagesInReport(HidReportType type, uint16_t usagePage, uint8_t reportId) const;
};

struct HidDescriptorParse {
  std::vector<HidCollection> collections;  // in descriptor order; empty on error
  std::string error;                       // empty on success
  bool ok() const { return error.empty(); }
};

HidDescriptorParse ParseHidReportDescriptor(const uint8_t* data, size_t size);
inline HidDescriptorParse ParseHidReportDescriptor(const std::vector<uint8_t>& bytes) {
  return ParseHidReportDescriptor(bytes.data(), bytes.size());
}

const char* HidReportTypeName(HidReportType type);

}  // namespace zodez
