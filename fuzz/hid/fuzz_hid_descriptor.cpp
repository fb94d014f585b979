// Feeds arbitrary bytes to the report-descriptor parser. When they parse,
// every collection's data items are built and the same bytes are unpacked as
// one report of each of its report IDs, so the bit-field decoding sees
// reports of every length against layouts of every shape.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/hid_report_descriptor.h"
#include "device/hid_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zodez::HidDescriptorParse parse = zodez::ParseHidReportDescriptor(data, size);
  if (!parse.ok()) return 0;
  std::vector<uint8_t> report(data, data + size);
  for (const zodez::HidCollection& collection : parse.collections) {
    for (zodez::HidReportType type :
         {zodez::HidReportType::Input, zodez::HidReportType::Output, zodez::HidReportType::Feature}) {
      std::vector<zodez::HidDataItem> items = zodez::BuildHidDataItems(collection, type);
      for (uint8_t id : collection.ReportIds(type)) {
        report[0] = id;
        (void)zodez::UnpackHidReport(items, report.data(), static_cast<uint32_t>(report.size()), type, collection);
      }
    }
  }
  return 0;
}
