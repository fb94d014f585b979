#pragma once
// The report descriptors the emulated devices present, written item by item
// the way device firmware declares them.

#include <cstdint>
#include <vector>

namespace zodez::emulated {

// Report IDs of the control interface (and the headset's one interface).
inline constexpr uint8_t kKeyboardReportId = 0x01;
inline constexpr uint8_t kSystemControlReportId = 0x02;
inline constexpr uint8_t kConsumerReportId = 0x03;
inline constexpr uint8_t kCommandReportId = 0x04;     // 64-byte command packets both ways
inline constexpr uint8_t kHeadsetConsumerReportId = 0x01;
inline constexpr uint8_t kHubLightReportId = 0xFF;    // 17-byte light reports to the headset

inline constexpr uint16_t kVendorUsagePage = 0xFF1C;
inline constexpr uint16_t kVendorUsage = 0x92;
inline constexpr uint16_t kConsumerUsagePage = 0x0C;
inline constexpr uint16_t kMaxConsumerUsage = 0x06FF;  // notifications go up to the keyboard's 0x06FF

// A mouse pointer (buttons 1-5, X/Y, wheel) without report IDs.
std::vector<uint8_t> PointerDescriptor();
// A boot keyboard without report IDs.
std::vector<uint8_t> BootKeyboardDescriptor();
// Four top-level collections in this order: keyboard, system control,
// consumer control, and the vendor collection (commandUsagePage, usage 0x92)
// carrying the 64-byte command report.
std::vector<uint8_t> ControlInterfaceDescriptor(uint16_t commandUsagePage);
// The headset's one collection (collectionUsagePage, normally consumer
// control, usage 1): consumer notifications, the command report and the
// 17-byte light report.
std::vector<uint8_t> HeadsetDescriptor(uint16_t collectionUsagePage);

}  // namespace zodez::emulated
