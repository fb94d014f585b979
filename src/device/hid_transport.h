#pragma once
// The HID transport: a plain record for one opened HID interface (one
// top-level collection of a node) plus free functions that list interfaces,
// read identifiers out of an interface path, open an interface and move whole
// reports with a timeout and an abort signal. No vendor protocol here.
//
// Interface paths carry the node and the markers the device tables match on:
//   "/dev/hidraw3#vid_320f&pid_221f&mi_01&col04"
// "&col" counts top-level collections from 1 in descriptor order and is left
// out when the node has a single collection.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_node_source.h"
#include "device/hid_report_descriptor.h"

namespace zodez {

// One decoded field of a report.
struct HidDataItem {
  bool isButton = false;
  uint16_t usagePage = 0;
  uint32_t status = 0;            // 0 = success of the last decode
  uint32_t reportId = 0;
  bool isSet = false;
  // button items
  uint32_t usageMin = 0;
  uint32_t usageMax = 0;
  uint32_t maxUsageListLength = 0;
  std::vector<uint16_t> usageList;  // usages present in the last report, 0-terminated when shorter
  // value items
  uint16_t usage = 0;
  uint32_t value = 0;
  int32_t scaledValue = 0;
};

struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

struct HidCapabilities {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t inputReportLength = 0;    // bytes, report ID byte included
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
  uint16_t numberInputButtonCaps = 0;
  uint16_t numberInputValueCaps = 0;
  uint16_t numberOutputButtonCaps = 0;
  uint16_t numberOutputValueCaps = 0;
  uint16_t numberFeatureButtonCaps = 0;
  uint16_t numberFeatureValueCaps = 0;
};

// Why the last open failed, for messages such as "install the udev rule".
enum class HidOpenError { None, NotFound, PermissionDenied, BadDescriptor, Other };

struct HidOpenNode;  // the opened node shared with reads and writes in flight

class HidDeviceRecord {
 public:
  HidDeviceRecord();
  ~HidDeviceRecord();
  HidDeviceRecord(const HidDeviceRecord&) = delete;
  HidDeviceRecord& operator=(const HidDeviceRecord&) = delete;

  // enumeration
  std::vector<std::wstring> pathList;
  uint32_t pathCount = 0;
  uint32_t pathCursor = 0;

  // open request
  bool openForRead = false;
  bool openForWrite = false;
  bool overlapped = true;
  bool exclusive = false;

  int handle = -1;                       // node file descriptor, -1 when closed
  std::wstring devicePath;
  std::shared_ptr<const HidCollection> parsedDescriptor;  // the top-level collection opened
  HidCapabilities capabilities;
  HidAttributes attributes;

  std::vector<uint8_t> inputReportBuffer;
  std::vector<HidDataItem> inputData;
  std::vector<uint8_t> outputReportBuffer;
  std::vector<HidDataItem> outputData;
  std::vector<uint8_t> featureReportBuffer;
  std::vector<HidDataItem> featureData;

  uint32_t interfaceNumber = 0;
  uint32_t collectionNumber = 0;

  int abortEvent = -1;                   // eventfd; signalled to end a wait early
  std::atomic<bool> readPending{false};
  std::atomic<bool> writePending{false};

  HidOpenError lastOpenError = HidOpenError::None;

  // Transport internals. Reads and writes hold a reference to the open node,
  // so a Close from another thread never closes a descriptor under a poll();
  // Close marks the node aborted, wakes them and waits (bounded) until they
  // have left before it frees the record's buffers.
  std::mutex ioMutex;
  std::condition_variable ioLeft;
  std::shared_ptr<HidOpenNode> openNode;
};

// One interface of the machine as the transport sees it: its path, the node
// facts and its collection, or why the node's descriptor could not be used.
struct HidInterfaceInfo {
  std::wstring path;
  HidNodeInfo node;
  uint32_t collectionNumber = 0;                 // 1-based; 0 when the node has one collection
  std::shared_ptr<const HidCollection> collection;  // null when the descriptor did not parse
  std::string descriptorError;
};

// Every interface of every node of the current source. False when the source
// could not enumerate.
bool ListHidInterfaces(std::vector<HidInterfaceInfo>& interfaces);

// Builds the interface path of one collection of a node.
std::wstring MakeHidInterfacePath(const HidNodeInfo& node, uint32_t collectionNumber);
// The node part of an interface path (before '#').
std::string HidNodeIdFromPath(const std::wstring& path);

// The data items of one report type of a collection: one per button field,
// one per value usage.
std::vector<HidDataItem> BuildHidDataItems(const HidCollection& collection, HidReportType type);

bool EnumerateHidInterfaces(HidDeviceRecord& record);
const wchar_t* NextHidInterfacePath(HidDeviceRecord& record);
void FreeHidInterfaceList(HidDeviceRecord& record);

uint16_t ParseVendorId(const std::wstring& path);
uint16_t ParseProductId(const std::wstring& path);
uint16_t ParseInterfaceNumber(const std::wstring& path);
uint16_t ParseCollectionNumber(const std::wstring& path);

bool OpenHidDevice(HidDeviceRecord& record, const std::wstring& path, bool forRead, bool forWrite,
                   bool overlapped, bool exclusive);
void CloseHidDevice(HidDeviceRecord& record);

// A timeout of -1 waits without limit. A read returns only input reports
// whose report ID belongs to the opened collection.
bool ReadHidReport(HidDeviceRecord& record, uint8_t* buffer, uint32_t length, int timeoutMs,
                   uint32_t* bytesRead);
bool WriteHidReport(HidDeviceRecord& record, const uint8_t* buffer, uint32_t length, int timeoutMs,
                    uint32_t* bytesWritten);
// Writes an output report whose ID need not belong to the opened collection
// (the headset's 17-byte light reports, ID 0xFF).
bool WriteRawHidReport(HidDeviceRecord& record, const uint8_t* buffer, uint32_t length,
                       int timeoutMs, uint32_t* bytesWritten);

bool UnpackHidReport(std::vector<HidDataItem>& items, const uint8_t* report, uint32_t reportLength,
                     HidReportType reportType, const HidCollection& parsedDescriptor);

// Presence check without access rights: true when the path's node exists.
bool HidInterfacePresent(const std::wstring& path);

}  // namespace zodez
