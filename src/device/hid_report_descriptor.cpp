/*
 * Parses a HID report descriptor in one forward pass. It keeps the current global items, with a
 * push/pop stack, and the local items, which apply only up to the next main item. Each input,
 * output or feature item advances a bit offset kept per report type and report ID across the whole
 * descriptor, and inside a top-level collection it also becomes button or value caps of that
 * collection. After the last byte, CheckEnd refuses unbalanced or unnumbered structure. Only then
 * does FinishCollections turn each collection's report-ID sets and the shared offsets into sorted
 * ID lists and byte lengths, which the HidCollection accessors read.
 */
#include "device/hid_report_descriptor.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace zodez {

namespace {

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag : uint8_t { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };

enum GlobalTag : uint8_t {
  kUsagePage = 0x0, kLogicalMin = 0x1, kLogicalMax = 0x2, kPhysicalMin = 0x3, kPhysicalMax = 0x4,
  kUnitExponent = 0x5, kUnit = 0x6, kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9, kPush = 0xA,
  kPop = 0xB,
};

enum LocalTag : uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2, kDelimiter = 0xA };

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint32_t kMainConstant = 0x01;
constexpr uint32_t kMainVariable = 0x02;
// The largest bit offset a report may reach keeps one byte of kHidMaxReportBytes for the report-ID
// byte: (16384 - 1) * 8 = 131064 bits.
constexpr uint64_t kMaxReportBits = (kHidMaxReportBytes - 1) * 8;

// One short item as read from the byte stream.
struct Item {
  uint8_t type = 0;
  uint8_t tag = 0;
  uint8_t size = 0;    // data bytes: 0, 1, 2 or 4
  uint32_t data = 0;   // little-endian, zero-extended

  // Sign-extends the data by its encoded width: one byte 0xFF gives -1, two bytes 0x00FF give 255,
  // and an item with no data bytes gives 0.
  int64_t Signed() const {
    switch (size) {
      case 1: return static_cast<int8_t>(data);
      case 2: return static_cast<int16_t>(data);
      case 4: return static_cast<int32_t>(data);
      default: return 0;
    }
  }
};

// A signed global value that remembers its encoding, because a logical
// maximum such as 0xFF in one byte means 255 when the minimum is not negative.
struct SignedGlobal {
  uint32_t raw = 0;
  uint8_t size = 0;
  // AsSigned reuses Item::Signed with the stored width; AsUnsigned is the zero-extended raw value.
  int64_t AsSigned() const { return Item{0, 0, size, raw}.Signed(); }
  int64_t AsUnsigned() const { return raw; }
};

struct GlobalState {
  uint16_t usagePage = 0;
  SignedGlobal logicalMin, logicalMax, physicalMin, physicalMax;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

// A local usage or usage range; `page` is known only for 4-byte (extended) usages.
struct LocalUsage {
  bool extended = false;
  uint16_t page = 0;
  uint16_t min = 0;
  uint16_t max = 0;
};

struct LocalState {
  std::vector<LocalUsage> usages;
  bool haveMin = false;
  LocalUsage pendingMin;
  bool delimiterOpen = false;
  int delimiterSets = 0;  // usage sets opened by delimiters before the next main item
};

// Resolves a minimum and maximum pair; the maximum is compared within the page.
int64_t LogicalMinOf(const GlobalState& g) { return g.logicalMin.AsSigned(); }
// When the minimum is not negative but the maximum sign-extends below zero, the maximum is read
// unsigned: minimum 0 with maximum 0xFF in one byte gives 0..255, while minimum 0x81 (-127) with
// maximum 0x7F stays -127..127.
int64_t LogicalMaxOf(const GlobalState& g) {
  int64_t max = g.logicalMax.AsSigned();
  return (LogicalMinOf(g) >= 0 && max < 0) ? g.logicalMax.AsUnsigned() : max;
}
int64_t PhysicalMinOf(const GlobalState& g) { return g.physicalMin.AsSigned(); }
// Same rule for the physical range.
int64_t PhysicalMaxOf(const GlobalState& g) {
  int64_t max = g.physicalMax.AsSigned();
  return (PhysicalMinOf(g) >= 0 && max < 0) ? g.physicalMax.AsUnsigned() : max;
}

class Parser {
 public:
  Parser(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // An empty or null descriptor fails at once. Otherwise items are parsed until the end or the
  // first failure, so any error leaves collections empty and FinishCollections never runs on a
  // partial parse.
  HidDescriptorParse Run() {
    HidDescriptorParse result;
    if (data_ == nullptr || size_ == 0) {
      result.error = "empty report descriptor";
      return result;
    }
    while (pos_ < size_ && error_.empty()) ParseNextItem();
    if (error_.empty()) CheckEnd();
    if (!error_.empty()) {
      result.error = error_;
      return result;
    }
    FinishCollections();
    result.collections = std::move(collections_);
    return result;
  }

 private:
  // Keeps only the first error, tagged with the offset of the item that caused it; a non-empty
  // error_ also ends the item loop in Run.
  void Fail(size_t offset, const std::string& what) {
    if (error_.empty()) error_ = "offset " + std::to_string(offset) + ": " + what;
  }

  // The prefix holds the data size code in bits 0-1 (3 means four bytes), the item type in bits
  // 2-3 and the tag in bits 4-7; for example 0x75 0x08 is a one-byte global item with tag 7,
  // report size 8.
  void ParseNextItem() {
    size_t start = pos_;
    uint8_t prefix = data_[pos_];
    if (prefix == kLongItemPrefix) {
      CheckLongItem(start);
      return;
    }
    static constexpr uint8_t kSizes[4] = {0, 1, 2, 4};
    Item item;
    item.size = kSizes[prefix & 0x3];
    item.type = (prefix >> 2) & 0x3;
    item.tag = prefix >> 4;
    // pos_ is below size_ here, so this count of bytes after the prefix cannot wrap.
    if (size_ - pos_ - 1 < item.size) {
      Fail(start, "truncated item (needs " + std::to_string(item.size) + " data bytes, " +
                      std::to_string(size_ - pos_ - 1) + " left)");
      return;
    }
    // Data bytes are assembled little-endian and zero-extended; Item::Signed sign-extends them
    // where a signed value is wanted.
    for (uint8_t i = 0; i < item.size; ++i) item.data |= uint32_t{data_[pos_ + 1 + i]} << (8 * i);
    pos_ += 1 + item.size;
    switch (item.type) {
      case kMain: HandleMain(item, start); break;
      case kGlobal: HandleGlobal(item, start); break;
      case kLocal: HandleLocal(item, start); break;
      default: break;  // the kernel skips the reserved item type, and so do we
    }
  }

  // Long items: 0xFE, data size, long tag, data. No long tags are defined and
  // the kernel refuses a descriptor holding one (no hidraw node is made for
  // it), so they are refused here too, with the clearest reason we can give.
  void CheckLongItem(size_t start) {
    // The prefix, size byte and tag byte must all be present before they are read; pos_ is not
    // advanced because Fail ends the parse.
    if (size_ - pos_ < 3) {
      Fail(start, "truncated long item header");
      return;
    }
    size_t dataSize = data_[pos_ + 1];
    if (size_ - pos_ - 3 < dataSize) {
      Fail(start, "truncated long item (needs " + std::to_string(dataSize) + " data bytes)");
      return;
    }
    Fail(start, "long item (tag " + std::to_string(data_[pos_ + 2]) + "), which no device may use");
  }

  // A global item changes global_ for every later main item until it is set again or restored by
  // pop; any recorded failure ends the parse after this item.
  void HandleGlobal(const Item& item, size_t at) {
    switch (item.tag) {
      case kUsagePage: global_.usagePage = static_cast<uint16_t>(item.data); break;
      case kLogicalMin: global_.logicalMin = {item.data, item.size}; break;
      case kLogicalMax: global_.logicalMax = {item.data, item.size}; break;
      case kPhysicalMin: global_.physicalMin = {item.data, item.size}; break;
      case kPhysicalMax: global_.physicalMax = {item.data, item.size}; break;
      case kReportSize:
        if (item.data > kHidMaxReportSizeBits) {
          Fail(at, "report size " + std::to_string(item.data) + " exceeds " +
                       std::to_string(kHidMaxReportSizeBits) + " bits");
        }
        global_.reportSize = item.data;
        break;
      case kReportId:
        if (item.data == 0 || item.data > 0xFF) {
          Fail(at, "report ID " + std::to_string(item.data) + " outside 1..255");
        }
        global_.reportId = static_cast<uint8_t>(item.data);
        // A single report ID item marks the whole descriptor as numbered, so every collection gets
        // usesReportIds and CheckEnd refuses fields placed before it.
        usesReportIds_ = true;
        break;
      case kReportCount: global_.reportCount = item.data; break;
      case kPush:
        if (globalStack_.size() >= kHidMaxPushDepth) {
          Fail(at, "push nested deeper than " + std::to_string(kHidMaxPushDepth));
        }
        // Push saves a copy of the whole global state, the current report ID included, and pop
        // restores it.
        globalStack_.push_back(global_);
        break;
      case kPop:
        if (globalStack_.empty()) {
          Fail(at, "pop without push");
          return;
        }
        global_ = globalStack_.back();
        globalStack_.pop_back();
        break;
      case kUnitExponent:
      case kUnit: break;  // do not affect layout
      default: Fail(at, "reserved global item tag " + std::to_string(item.tag)); break;
    }
  }

  // A four-byte usage carries its own page in the high 16 bits. For shorter ones the page is left
  // unused, and Resolve later takes the usage page in force at the main item, not at the usage
  // item.
  static LocalUsage MakeUsage(const Item& item) {
    LocalUsage usage;
    usage.extended = item.size == 4;
    usage.page = static_cast<uint16_t>(item.data >> 16);
    usage.min = usage.max = static_cast<uint16_t>(item.data);
    return usage;
  }

  void HandleLocal(const Item& item, size_t at) {
    // Once a second delimiter set has opened, usage items of it and of later sets are dropped, so
    // only the first alternative reaches the fields.
    const bool alternative = local_.delimiterSets > 1;
    if (alternative && (item.tag == kUsage || item.tag == kUsageMin || item.tag == kUsageMax)) return;
    switch (item.tag) {
      case kUsage: local_.usages.push_back(MakeUsage(item)); break;
      case kUsageMin:
        local_.pendingMin = MakeUsage(item);
        local_.haveMin = true;
        break;
      case kUsageMax: {
        if (!local_.haveMin) {
          Fail(at, "usage maximum without usage minimum");
          return;
        }
        // The pending minimum becomes a range ending at this maximum's usage, e.g. minimum 1 and
        // maximum 8 give 1..8. It is then cleared, so each maximum needs its own minimum.
        LocalUsage range = local_.pendingMin;
        LocalUsage max = MakeUsage(item);
        if (max.extended && range.extended && max.page != range.page) {
          Fail(at, "usage range spans two usage pages");
          return;
        }
        if (max.min < range.min) {
          Fail(at, "usage maximum below usage minimum");
          return;
        }
        range.max = max.min;
        local_.usages.push_back(range);
        local_.haveMin = false;
        break;
      }
      case kDelimiter: HandleDelimiter(item, at); break;
      default: break;  // designators, strings and reserved tags do not affect layout
    }
  }

  // Delimiters bracket alternative usage sets; only the first set counts.
  // They may not nest, and one left open at the end spoils the descriptor.
  void HandleDelimiter(const Item& item, size_t at) {
    // Nonzero data opens a set and zero closes it; delimiterSets counts the sets opened since the
    // last main item and is reset with the rest of local_.
    if (item.data != 0) {
      if (local_.delimiterOpen) Fail(at, "nested delimiters");
      local_.delimiterOpen = true;
      ++local_.delimiterSets;
    } else {
      if (!local_.delimiterOpen) Fail(at, "close delimiter without open delimiter");
      local_.delimiterOpen = false;
    }
  }

  void HandleMain(const Item& item, size_t at) {
    switch (item.tag) {
      case kInput: AddField(HidReportType::Input, item.data, at); break;
      case kOutput: AddField(HidReportType::Output, item.data, at); break;
      case kFeature: AddField(HidReportType::Feature, item.data, at); break;
      case kCollection: OpenCollection(item, at); break;
      case kEndCollection:
        if (depth_ == 0) Fail(at, "end collection without collection");
        else --depth_;
        break;
      // Reserved main tags (a lone 0x00 byte at the end of several real
      // descriptors is one) are skipped, as the kernel does.
      default: break;
    }
    // Local items apply only to the next main item, collections and end collections included, so
    // they are cleared after each one.
    local_ = LocalState{};
  }

  // Extended usages keep their own page; others take the current global usage page.
  HidUsageRange Resolve(const LocalUsage& usage) const {
    return {usage.extended ? usage.page : global_.usagePage, usage.min, usage.max};
  }

  // Only top-level collections become HidCollection entries, each with a matching reportSets_
  // entry; nested ones only raise depth_, so their fields land in the enclosing top-level
  // collection. With no usage item, the collection gets the current usage page and usage 0.
  void OpenCollection(const Item& item, size_t at) {
    if (depth_ >= kHidMaxCollectionDepth) {
      Fail(at, "collections nested deeper than " + std::to_string(kHidMaxCollectionDepth));
      return;
    }
    if (depth_ == 0) {
      HidCollection collection;
      collection.collectionType = static_cast<uint8_t>(item.data);
      HidUsageRange usage =
          local_.usages.empty() ? HidUsageRange{global_.usagePage, 0, 0} : Resolve(local_.usages.front());
      collection.usagePage = usage.usagePage;
      collection.usage = usage.usageMin;
      collections_.push_back(std::move(collection));
      reportSets_.emplace_back();
    }
    ++depth_;
  }

  void AddField(HidReportType type, uint32_t flags, size_t at) {
    // Offsets run across the whole descriptor, not per collection, so fields of one report ID in
    // two collections follow each other. Example: report size 8 with count 4 at offset 16 takes
    // bits 16..47 and moves the offset to 48.
    uint64_t bits = uint64_t{global_.reportSize} * global_.reportCount;
    uint64_t& offset = reportBits_[static_cast<size_t>(type)][global_.reportId];
    if (offset + bits > kMaxReportBits) {
      Fail(at, std::string(HidReportTypeName(type)) + " report " + std::to_string(global_.reportId) +
                   " longer than " + std::to_string(kHidMaxReportBytes) + " bytes");
      return;
    }
    uint32_t position = static_cast<uint32_t>(offset);
    offset += bits;
    // Remembers the earliest field of an unnumbered report, so CheckEnd can refuse it if a report
    // ID appears anywhere in the descriptor.
    if (global_.reportId == 0) unnumberedFieldAt_ = std::min(unnumberedFieldAt_, at);
    // Fields outside every collection belong to no interface.
    if (depth_ == 0 || bits == 0) return;
    // Constant padding still registers its report ID with the collection and, through the offset
    // above, counts toward the report length, but it gets no caps.
    reportSets_.back()[static_cast<size_t>(type)].insert(global_.reportId);
    if (flags & kMainConstant) return;  // padding
    if (flags & kMainVariable) {
      AddVariableField(type, position, at);
    } else {
      AddArrayField(type, position, at);
    }
  }

  // At most kHidMaxFieldsPerDescriptor caps are allowed, counted across all collections of the
  // descriptor.
  bool RoomForCaps(size_t at) {
    if (capCount_ < kHidMaxFieldsPerDescriptor) {
      ++capCount_;
      return true;
    }
    Fail(at, "more than " + std::to_string(kHidMaxFieldsPerDescriptor) + " fields");
    return false;
  }

  // What every field takes from where it stands: its report, its place in
  // it, and the logical range in force.
  template <class Caps>
  Caps FieldAt(HidReportType type, uint32_t bitPosition, uint32_t bitSize, uint32_t count) const {
    Caps caps;
    caps.reportType = type;
    caps.reportId = global_.reportId;
    caps.bitPosition = bitPosition;
    caps.bitSize = bitSize;
    caps.reportCount = count;
    caps.logicalMin = LogicalMinOf(global_);
    caps.logicalMax = LogicalMaxOf(global_);
    return caps;
  }

  // The usages of a variable field (buttons or values).
  template <class Caps>
  static void SetUsages(Caps& caps, const HidUsageRange& range, bool isRange) {
    caps.usagePage = range.usagePage;
    caps.usageMin = range.usageMin;
    caps.usageMax = range.usageMax;
    caps.isRange = isRange;
  }

  void AddArrayField(HidReportType type, uint32_t position, size_t at) {
    if (!RoomForCaps(at)) return;
    // Each slot of an array field holds an index, so the bit size is the report size and the count
    // is the report count.
    auto caps = FieldAt<HidButtonCaps>(type, position, global_.reportSize, global_.reportCount);
    caps.isArray = true;
    for (const LocalUsage& usage : local_.usages) caps.arrayUsages.push_back(Resolve(usage));
    // With no usages the field keeps only the page. Otherwise usageMin and usageMax span every
    // range on the first range's page, e.g. ranges 4..10 and 20..25 give 4..25 with isRange set,
    // while arrayUsages keeps the exact list.
    if (caps.arrayUsages.empty()) {
      caps.usagePage = global_.usagePage;
    } else {
      caps.usagePage = caps.arrayUsages.front().usagePage;
      caps.usageMin = caps.arrayUsages.front().usageMin;
      caps.usageMax = caps.arrayUsages.front().usageMax;
      caps.isRange = caps.usageMin != caps.usageMax || caps.arrayUsages.size() > 1;
      for (const HidUsageRange& range : caps.arrayUsages) {
        if (range.usagePage != caps.usagePage) continue;
        caps.usageMin = std::min(caps.usageMin, range.usageMin);
        caps.usageMax = std::max(caps.usageMax, range.usageMax);
      }
    }
    collections_.back().buttonCaps.push_back(std::move(caps));
  }

  // A variable field gives its i-th value the i-th usage; when there are more
  // values than usages the last usage repeats (values only).
  void AddVariableField(HidReportType type, uint32_t position, size_t at) {
    // A report size of 1 makes the field buttons, one bit per usage; larger sizes make values.
    bool buttons = global_.reportSize == 1;
    uint32_t remaining = global_.reportCount;
    uint32_t fieldIndex = 0;
    std::vector<LocalUsage> usages = local_.usages;
    // Buttons without usages add no caps; values without usages get one entry with usage 0 on the
    // current page.
    if (usages.empty() && !buttons) usages.push_back(LocalUsage{});
    for (const LocalUsage& usage : usages) {
      if (remaining == 0) break;
      // Each usage or range takes as many consecutive values as it spans, capped by those left,
      // and its range is cut to the values it covers. With count 5 and usage minimum 1, maximum 8,
      // the caps carry usages 1..5 starting at the field's first bit.
      uint32_t span = uint32_t{usage.max} - usage.min + 1;
      uint32_t covered = std::min(span, remaining);
      uint32_t bitPosition = position + fieldIndex * global_.reportSize;
      HidUsageRange range = Resolve(usage);
      range.usageMax = static_cast<uint16_t>(range.usageMin + covered - 1);
      if (!RoomForCaps(at)) return;
      if (buttons) {
        AddVariableButtons(type, range, bitPosition, covered, usage.min != usage.max);
      } else {
        AddValues(type, range, bitPosition, covered, usage.min != usage.max);
      }
      remaining -= covered;
      fieldIndex += covered;
    }
    HidCollection& collection = collections_.back();
    // Values beyond all usages extend the last caps only when it holds a single usage. Example:
    // size 8, count 3 with usages X and Y gives X at the first byte and Y with count 2 after it.
    if (remaining > 0 && !buttons && !collection.valueCaps.empty() && !collection.valueCaps.back().isRange) {
      collection.valueCaps.back().reportCount += remaining;
    }
  }

  void AddVariableButtons(HidReportType type, const HidUsageRange& range, uint32_t bitPosition,
                          uint32_t count, bool isRange) {
    // Variable buttons take one bit each, so bitSize is 1 and the count is the number of usages
    // covered.
    auto caps = FieldAt<HidButtonCaps>(type, bitPosition, 1, count);
    SetUsages(caps, range, isRange);
    collections_.back().buttonCaps.push_back(std::move(caps));
  }

  void AddValues(HidReportType type, const HidUsageRange& range, uint32_t bitPosition, uint32_t count,
                 bool isRange) {
    auto caps = FieldAt<HidValueCaps>(type, bitPosition, global_.reportSize, count);
    SetUsages(caps, range, isRange);
    // Only value fields carry a physical range; it follows the same unsigned-maximum rule as the
    // logical one.
    caps.physicalMin = PhysicalMinOf(global_);
    caps.physicalMax = PhysicalMaxOf(global_);
    collections_.back().valueCaps.push_back(caps);
  }

  // Checks run in this order, and only the first failure is kept; each is placed at the
  // descriptor's length because it concerns the end.
  void CheckEnd() {
    if (local_.delimiterOpen) {
      Fail(size_, "descriptor ends inside an open delimiter");
    } else if (depth_ != 0) {
      Fail(size_, "descriptor ends inside " + std::to_string(depth_) + " open collection(s)");
    } else if (collections_.empty()) {
      Fail(size_, "no top-level collection");
    } else if (usesReportIds_ && unnumberedFieldAt_ != SIZE_MAX) {
      Fail(unnumberedFieldAt_, "report field before the first report ID of a numbered descriptor");
    }
  }

  // For each collection and report type, the sorted IDs come from its set, and the length is the
  // longest of those reports in whole bytes plus the ID byte. An unnumbered input report of 12
  // bits gives (12 + 7) / 8 + 1 = 3. A report ID shared by two collections gets the same length in
  // both.
  void FinishCollections() {
    for (size_t c = 0; c < collections_.size(); ++c) {
      HidCollection& collection = collections_[c];
      collection.usesReportIds = usesReportIds_;
      for (size_t t = 0; t < 3; ++t) {
        auto type = static_cast<HidReportType>(t);
        const std::set<uint8_t>& ids = reportSets_[c][t];
        std::vector<uint8_t> list(ids.begin(), ids.end());
        uint16_t length = 0;
        for (uint8_t id : list) {
          // kMaxReportBits bounds this at (131064 + 7) / 8 + 1 = 16384, so the uint16_t cast does
          // not truncate.
          uint64_t bytes = (reportBits_[t][id] + 7) / 8 + 1;  // report-ID byte always counted
          length = std::max(length, static_cast<uint16_t>(bytes));
        }
        switch (type) {
          case HidReportType::Input:
            collection.inputReportIds = std::move(list);
            collection.inputReportLength = length;
            break;
          case HidReportType::Output:
            collection.outputReportIds = std::move(list);
            collection.outputReportLength = length;
            break;
          case HidReportType::Feature:
            collection.featureReportIds = std::move(list);
            collection.featureReportLength = length;
            break;
        }
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
  GlobalState global_;
  std::vector<GlobalState> globalStack_;
  LocalState local_;
  size_t depth_ = 0;
  size_t capCount_ = 0;
  bool usesReportIds_ = false;
  // Byte offset of the first field with report ID 0; SIZE_MAX while there is none.
  size_t unnumberedFieldAt_ = SIZE_MAX;
  // Bit offset reached so far for each report type and each report ID 0..255.
  std::array<std::array<uint64_t, 256>, 3> reportBits_{};
  std::vector<HidCollection> collections_;
  std::vector<std::array<std::set<uint8_t>, 3>> reportSets_;  // per collection, per report type
};

}  // namespace

HidDescriptorParse ParseHidReportDescriptor(const uint8_t* data, size_t size) {
  return Parser(data, size).Run();
}

const char* HidReportTypeName(HidReportType type) {
  switch (type) {
    case HidReportType::Input: return "input";
    case HidReportType::Output: return "output";
    case HidReportType::Feature: return "feature";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

const std::vector<uint8_t>& HidCollection::ReportIds(HidReportType type) const {
  switch (type) {
    case HidReportType::Output: return outputReportIds;
    case HidReportType::Feature: return featureReportIds;
    default: return inputReportIds;
  }
}

uint16_t HidCollection::ReportLength(HidReportType type) const {
  switch (type) {
    case HidReportType::Output: return outputReportLength;
    case HidReportType::Feature: return featureReportLength;
    default: return inputReportLength;
  }
}

// The ID lists are built from a std::set, so they are sorted as binary_search needs.
bool HidCollection::OwnsReport(HidReportType type, uint8_t reportId) const {
  const std::vector<uint8_t>& ids = ReportIds(type);
  return std::binary_search(ids.begin(), ids.end(), reportId);
}

size_t HidCollection::CountButtonCaps(HidReportType type) const {
  return static_cast<size_t>(std::count_if(buttonCaps.begin(), buttonCaps.end(),
                                           [type](const HidButtonCaps& c) { return c.reportType == type; }));
}

size_t HidCollection::CountValueCaps(HidReportType type) const {
  return static_cast<size_t>(std::count_if(valueCaps.begin(), valueCaps.end(),
                                           [type](const HidValueCaps& c) { return c.reportType == type; }));
}

// Sums the slot counts of button caps on the page, array slots and variable bits alike, clamped to
// the bit count of the largest report (16384 * 8).
uint32_t HidCollection::MaxUsageListLength(HidReportType type, uint16_t page) const {
  uint64_t total = 0;
  for (const HidButtonCaps& caps : buttonCaps) {
    if (caps.reportType == type && caps.usagePage == page) total += caps.reportCount;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(total, kHidMaxReportBytes * 8));
}

// Same sum, restricted to one report ID.
uint32_t HidCollection::MaxUsagesInReport(HidReportType type, uint16_t page, uint8_t reportId) const {
  uint64_t total = 0;
  for (const HidButtonCaps& caps : buttonCaps) {
    if (caps.reportType == type && caps.usagePage == page && caps.reportId == reportId) total += caps.reportCount;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(total, kHidMaxReportBytes * 8));
}

}  // namespace zodez
