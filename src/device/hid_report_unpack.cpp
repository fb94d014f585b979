// Decoding of reports into data items: which buttons (usages) are down and
// what each value field holds, located by the parsed descriptor's bit layout.

#include <algorithm>

#include "device/hid_transport.h"

namespace zodez {

namespace {

constexpr uint64_t kReportIdBits = 8;

// True when bits [bit, bit + size) after the report-ID byte lie inside the report.
bool FieldInside(uint32_t reportLength, uint64_t bit, uint64_t size) {
  return kReportIdBits + bit + size <= uint64_t{reportLength} * 8;
}

// The low 32 bits of a little-endian bit field; the field must be inside the report.
uint32_t ExtractBits(const uint8_t* report, uint64_t bit, uint32_t size) {
  uint64_t absolute = kReportIdBits + bit;
  size_t first = static_cast<size_t>(absolute / 8);
  unsigned shift = static_cast<unsigned>(absolute % 8);
  uint32_t take = std::min<uint32_t>(size, 32);
  size_t bytes = (shift + take + 7) / 8;
  uint64_t acc = 0;
  for (size_t i = 0; i < bytes; ++i) acc |= uint64_t{report[first + i]} << (8 * i);
  acc >>= shift;
  return take == 32 ? static_cast<uint32_t>(acc) : static_cast<uint32_t>(acc & ((uint64_t{1} << take) - 1));
}

int64_t SignExtend(uint32_t raw, uint32_t size) {
  if (size == 0 || size >= 32) return static_cast<int32_t>(raw);
  uint32_t signBit = uint32_t{1} << (size - 1);
  return raw & signBit ? int64_t{raw} - (int64_t{1} << size) : int64_t{raw};
}

// The usage an array slot's value names, or 0 when it names none.
uint32_t ArrayUsage(const HidButtonCaps& caps, int64_t value, uint16_t& page) {
  if (value < caps.logicalMin || value > caps.logicalMax) return 0;
  uint64_t index = static_cast<uint64_t>(value - caps.logicalMin);
  for (const HidUsageRange& range : caps.arrayUsages) {
    uint64_t span = uint64_t{range.usageMax} - range.usageMin + 1;
    if (index < span) {
      page = range.usagePage;
      return static_cast<uint32_t>(range.usageMin + index);
    }
    index -= span;
  }
  return 0;
}

// Every usage of `page` that a report marks as present; false when the
// report is too short for one of the fields.
bool UsagesPresent(const HidCollection& collection, HidReportType type, uint8_t reportId, uint16_t page,
                   const uint8_t* report, uint32_t reportLength, std::vector<uint16_t>& usages) {
  for (const HidButtonCaps& caps : collection.buttonCaps) {
    if (caps.reportType != type || caps.reportId != reportId) continue;
    if (!FieldInside(reportLength, caps.bitPosition, uint64_t{caps.bitSize} * caps.reportCount)) return false;
    for (uint32_t slot = 0; slot < caps.reportCount; ++slot) {
      uint64_t bit = caps.bitPosition + uint64_t{slot} * caps.bitSize;
      if (!caps.isArray) {
        if (caps.usagePage == page && ExtractBits(report, bit, 1)) {
          usages.push_back(static_cast<uint16_t>(caps.usageMin + slot));
        }
        continue;
      }
      uint32_t raw = ExtractBits(report, bit, caps.bitSize);
      int64_t value = caps.logicalMin < 0 ? SignExtend(raw, caps.bitSize) : int64_t{raw};
      uint16_t usagePage = 0;
      uint32_t usage = ArrayUsage(caps, value, usagePage);
      if (usage != 0 && usagePage == page) usages.push_back(static_cast<uint16_t>(usage));
    }
  }
  return true;
}

// The usages of one page present in the report being unpacked, found once
// for all the button items of that page.
struct PresentUsages {
  uint16_t page = 0;
  bool complete = false;  // false: the report is too short for one of the fields
  std::vector<uint16_t> usages;
};

const PresentUsages& UsagesOfPage(std::vector<PresentUsages>& found, const HidCollection& collection,
                                  HidReportType type, uint16_t page, const uint8_t* report, uint32_t reportLength) {
  for (const PresentUsages& entry : found) {
    if (entry.page == page) return entry;
  }
  PresentUsages entry;
  entry.page = page;
  entry.complete = UsagesPresent(collection, type, report[0], page, report, reportLength, entry.usages);
  found.push_back(std::move(entry));
  return found.back();
}

void UnpackButtons(HidDataItem& item, const PresentUsages& present) {
  std::fill(item.usageList.begin(), item.usageList.end(), 0);
  if (!present.complete) {
    item.status = kHidStatusInvalidReportLength;
    return;
  }
  size_t kept = 0;
  item.status = kHidStatusSuccess;
  for (uint16_t usage : present.usages) {
    if (usage < item.usageMin || usage > item.usageMax) continue;
    if (kept == item.usageList.size()) {
      item.status = kHidStatusBufferTooSmall;
      break;
    }
    item.usageList[kept++] = usage;
  }
  item.isSet = true;
}

const HidValueCaps* FindValueCaps(const HidCollection& collection, HidReportType type, const HidDataItem& item,
                                  uint32_t& index) {
  for (const HidValueCaps& caps : collection.valueCaps) {
    if (caps.reportType != type || caps.reportId != item.reportId || caps.usagePage != item.usagePage) continue;
    if (caps.isRange ? (item.usage >= caps.usageMin && item.usage <= caps.usageMax) : item.usage == caps.usageMin) {
      index = caps.isRange ? uint32_t{item.usage} - caps.usageMin : 0;
      return &caps;
    }
  }
  return nullptr;
}

// Maps a logical value onto the physical range; a physical range of 0..0
// means "same as logical".
int32_t Scale(const HidValueCaps& caps, int64_t logical) {
  double result = static_cast<double>(logical);
  bool hasPhysical = caps.physicalMin != 0 || caps.physicalMax != 0;
  if (hasPhysical && caps.logicalMax > caps.logicalMin) {
    result = static_cast<double>(caps.physicalMin) +
             static_cast<double>(logical - caps.logicalMin) * static_cast<double>(caps.physicalMax - caps.physicalMin) /
                 static_cast<double>(caps.logicalMax - caps.logicalMin);
  }
  result = std::clamp(result, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(result);
}

bool UnpackValue(HidDataItem& item, const HidCollection& collection, HidReportType type, const uint8_t* report,
                 uint32_t reportLength) {
  uint32_t index = 0;
  const HidValueCaps* caps = FindValueCaps(collection, type, item, index);
  if (caps == nullptr) {
    item.status = kHidStatusUsageNotFound;
    return false;
  }
  uint64_t bit = caps->bitPosition + uint64_t{index} * caps->bitSize;
  if (!FieldInside(reportLength, bit, caps->bitSize)) {
    item.status = kHidStatusInvalidReportLength;
    return false;
  }
  uint32_t raw = ExtractBits(report, bit, caps->bitSize);
  item.value = raw;
  item.scaledValue = Scale(*caps, caps->logicalMin < 0 ? SignExtend(raw, caps->bitSize) : int64_t{raw});
  item.status = kHidStatusSuccess;
  item.isSet = true;
  return true;
}

}  // namespace

std::vector<HidDataItem> BuildHidDataItems(const HidCollection& collection, HidReportType type) {
  std::vector<HidDataItem> items;
  for (const HidButtonCaps& caps : collection.buttonCaps) {
    if (caps.reportType != type) continue;
    HidDataItem item;
    item.isButton = true;
    item.usagePage = caps.usagePage;
    item.reportId = caps.reportId;
    item.usageMin = caps.usageMin;
    item.usageMax = caps.usageMax;
    // No report can mark more usages of the item's range than its own report
    // carries slots for, nor more than the range holds; sizing the list by
    // both keeps a hostile descriptor from asking for gigabytes.
    uint32_t rangeSize = uint32_t{caps.usageMax} - caps.usageMin + 1;
    item.maxUsageListLength =
        std::min(collection.MaxUsagesInReport(type, caps.usagePage, caps.reportId), rangeSize);
    item.usageList.assign(item.maxUsageListLength, 0);
    items.push_back(std::move(item));
  }
  for (const HidValueCaps& caps : collection.valueCaps) {
    if (caps.reportType != type) continue;
    uint32_t last = caps.isRange ? caps.usageMax : caps.usageMin;
    for (uint32_t usage = caps.usageMin; usage <= last; ++usage) {
      HidDataItem item;
      item.usagePage = caps.usagePage;
      item.reportId = caps.reportId;
      item.usage = static_cast<uint16_t>(usage);
      items.push_back(std::move(item));
    }
  }
  return items;
}

bool UnpackHidReport(std::vector<HidDataItem>& items, const uint8_t* report, uint32_t reportLength,
                     HidReportType reportType, const HidCollection& parsedDescriptor) {
  if (report == nullptr || reportLength == 0) return false;
  std::vector<PresentUsages> present;
  for (HidDataItem& item : items) {
    if (item.reportId != report[0]) continue;
    if (item.isButton) {
      UnpackButtons(item, UsagesOfPage(present, parsedDescriptor, reportType, item.usagePage, report, reportLength));
    } else if (!UnpackValue(item, parsedDescriptor, reportType, report, reportLength)) {
      return false;
    }
  }
  return true;
}

}  // namespace zodez
