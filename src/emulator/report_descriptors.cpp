/*
 * Builds HID report descriptors byte by byte. DescriptorWriter appends short items, each with the
 * smallest data size that holds its value. Shared pieces (the keyboard body, a 16-bit consumer
 * field and the 63-byte command fields) are assembled into the pointer, boot-keyboard,
 * control-interface and headset descriptors. Global items such as report size and usage page stay
 * in force until changed, so later items inherit earlier settings. Each public function uses a
 * fresh writer and returns its bytes.
 */
#include "emulator/report_descriptors.h"

namespace zodez::emulated {

namespace {

// Writes short items with the smallest data size that holds the value.
class DescriptorWriter {
 public:
  // Main items
  DescriptorWriter& Input(uint8_t flags) { return Unsigned(0x80, flags); }
  DescriptorWriter& Output(uint8_t flags) { return Unsigned(0x90, flags); }
  DescriptorWriter& Collection(uint8_t type) { return Unsigned(0xA0, type); }
  // End Collection is the only item written with no data byte.
  DescriptorWriter& EndCollection() {
    bytes_.push_back(0xC0);
    return *this;
  }
  // Global items
  DescriptorWriter& UsagePage(uint16_t page) { return Unsigned(0x04, page); }
  DescriptorWriter& LogicalMin(int32_t value) { return Signed(0x14, value); }
  DescriptorWriter& LogicalMax(int32_t value) { return Signed(0x24, value); }
  DescriptorWriter& ReportSize(uint32_t bits) { return Unsigned(0x74, bits); }
  DescriptorWriter& ReportId(uint8_t id) { return Unsigned(0x84, id); }
  DescriptorWriter& ReportCount(uint32_t count) { return Unsigned(0x94, count); }
  // Local items
  DescriptorWriter& Usage(uint16_t usage) { return Unsigned(0x08, usage); }
  DescriptorWriter& UsageMin(uint16_t usage) { return Unsigned(0x18, usage); }
  DescriptorWriter& UsageMax(uint16_t usage) { return Unsigned(0x28, usage); }

  // Moves the buffer out, so a writer is used for one descriptor only.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  DescriptorWriter& Unsigned(uint8_t tag, uint32_t value) {
    // Example: Usage(0x01) takes one byte; UsagePage(0xFF00) takes two.
    return Emit(tag, value, value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4);
  }
  DescriptorWriter& Signed(uint8_t tag, int32_t value) {
    // Example: LogicalMax(0xFF) needs two bytes (0x26 0xFF 0x00), since one signed byte would read
    // 255 as -1; -32767 also takes two.
    int size = (value >= -128 && value <= 127) ? 1 : (value >= -32768 && value <= 32767) ? 2 : 4;
    return Emit(tag, static_cast<uint32_t>(value), size);
  }
  DescriptorWriter& Emit(uint8_t tag, uint32_t value, int size) {
    // The low two bits give the data size, with 3 meaning four bytes. Example: ReportCount(63)
    // emits 0x95 0x3F.
    bytes_.push_back(static_cast<uint8_t>(tag | (size == 4 ? 3 : size)));
    // Multi-byte data goes out little-endian.
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<uint8_t> bytes_;
};

constexpr uint8_t kApplication = 0x01;
constexpr uint8_t kPhysical = 0x00;
constexpr uint8_t kData = 0x00;          // data, array, absolute
constexpr uint8_t kDataVariable = 0x02;  // data, variable, absolute
constexpr uint8_t kDataRelative = 0x06;  // data, variable, relative
constexpr uint8_t kConstant = 0x01;

constexpr uint16_t kGenericDesktop = 0x01;
constexpr uint16_t kKeyboardPage = 0x07;
constexpr uint16_t kLedPage = 0x08;
constexpr uint16_t kButtonPage = 0x09;

// The keyboard body shared by the boot keyboard and the control interface:
// modifiers, a reserved byte, five LEDs out, six key slots.
void KeyboardBody(DescriptorWriter& w) {
  w.UsagePage(kKeyboardPage).UsageMin(0xE0).UsageMax(0xE7).LogicalMin(0).LogicalMax(1);
  // Eight one-bit modifier fields, then a constant reserved byte.
  w.ReportSize(1).ReportCount(8).Input(kDataVariable);
  w.ReportCount(1).ReportSize(8).Input(kConstant);
  // Five LED bits out, padded to a byte by three constant bits.
  w.UsagePage(kLedPage).UsageMin(1).UsageMax(5).ReportCount(5).ReportSize(1).Output(kDataVariable);
  w.ReportCount(1).ReportSize(3).Output(kConstant);
  w.UsagePage(kKeyboardPage).UsageMin(0).UsageMax(0xFF).LogicalMin(0).LogicalMax(0xFF);
  // Six key codes, one byte each: an 8-byte input report in all.
  w.ReportCount(6).ReportSize(8).Input(kData);
}

// One 16-bit consumer usage per report, 0 when released.
void ConsumerField(DescriptorWriter& w) {
  w.UsagePage(kConsumerUsagePage).UsageMin(0).UsageMax(kMaxConsumerUsage);
  w.LogicalMin(0).LogicalMax(kMaxConsumerUsage).ReportSize(16).ReportCount(1).Input(kData);
}

// 63 vendor bytes in and out behind the command report ID.
void CommandFields(DescriptorWriter& w, uint16_t fieldPage) {
  // 63 bytes plus the report ID make the 64-byte command packet. Usage 1 is the input and usage 2
  // the output; both keep size 8 and range 0..255.
  w.ReportId(kCommandReportId).UsagePage(fieldPage).Usage(0x01).LogicalMin(0).LogicalMax(0xFF);
  w.ReportSize(8).ReportCount(63).Input(kDataVariable);
  w.Usage(0x02).ReportCount(63).Output(kDataVariable);
}

}  // namespace

std::vector<uint8_t> PointerDescriptor() {
  DescriptorWriter w;
  // No report ID: 5 buttons plus 3 padding bits, 16-bit X and Y, and an 8-bit wheel, 6 bytes in
  // all.
  w.UsagePage(kGenericDesktop).Usage(0x02).Collection(kApplication);
  w.Usage(0x01).Collection(kPhysical);
  w.UsagePage(kButtonPage).UsageMin(1).UsageMax(5).LogicalMin(0).LogicalMax(1);
  w.ReportCount(5).ReportSize(1).Input(kDataVariable);
  w.ReportCount(1).ReportSize(3).Input(kConstant);
  w.UsagePage(kGenericDesktop).Usage(0x30).Usage(0x31).LogicalMin(-32767).LogicalMax(32767);
  w.ReportSize(16).ReportCount(2).Input(kDataRelative);
  w.Usage(0x38).LogicalMin(-127).LogicalMax(127).ReportSize(8).ReportCount(1).Input(kDataRelative);
  w.EndCollection().EndCollection();
  return w.Take();
}

std::vector<uint8_t> BootKeyboardDescriptor() {
  DescriptorWriter w;
  w.UsagePage(kGenericDesktop).Usage(0x06).Collection(kApplication);
  KeyboardBody(w);
  w.EndCollection();
  return w.Take();
}

std::vector<uint8_t> ControlInterfaceDescriptor(uint16_t commandUsagePage) {
  DescriptorWriter w;
  // Several collections share this interface, so each gets its own report ID; the global ID
  // applies until the next ReportId.
  w.UsagePage(kGenericDesktop).Usage(0x06).Collection(kApplication).ReportId(kKeyboardReportId);
  KeyboardBody(w);
  w.EndCollection();

  // System control: power down, sleep, wake up as a 2-bit array.
  w.UsagePage(kGenericDesktop).Usage(0x80).Collection(kApplication).ReportId(kSystemControlReportId);
  // Logical values 1-3 select usages 0x81-0x83; 0 falls outside the range and means nothing
  // pressed.
  w.UsageMin(0x81).UsageMax(0x83).LogicalMin(1).LogicalMax(3).ReportSize(2).ReportCount(1).Input(kData);
  // ReportCount stays 1, so six constant bits pad the report to a byte.
  w.ReportSize(6).Input(kConstant);
  w.EndCollection();

  w.UsagePage(kConsumerUsagePage).Usage(0x01).Collection(kApplication).ReportId(kConsumerReportId);
  ConsumerField(w);
  w.EndCollection();

  w.UsagePage(commandUsagePage).Usage(kVendorUsage).Collection(kApplication);
  CommandFields(w, commandUsagePage);
  w.EndCollection();
  return w.Take();
}

std::vector<uint8_t> HeadsetDescriptor(uint16_t collectionUsagePage) {
  DescriptorWriter w;
  w.UsagePage(collectionUsagePage).Usage(0x01).Collection(kApplication);
  // One collection carries both the consumer field and the command fields under 0xFF00.
  w.ReportId(kHeadsetConsumerReportId);
  ConsumerField(w);
  CommandFields(w, 0xFF00);
  // Light report: target, command, zero, then colour values.
  w.ReportId(kHubLightReportId).Usage(0x03).ReportCount(16).Output(kDataVariable);
  w.EndCollection();
  return w.Take();
}

}  // namespace zodez::emulated
