#pragma once
// One emulated USB device on the virtual HID bus: its HID nodes (one per USB
// interface, each with its own report descriptor), the firmware that answers
// 64-byte command packets out of the device's memory areas, a record of every
// report the device received, and injectable faults. Every accessor is
// thread-safe: tests read and change memory while the bus thread serves the
// host.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

enum class EmulatedKind { Mouse, Pad, Headset, Keyboard };

// "mouse", "pad", "headset", "keyboard".
std::string_view EmulatedKindName(EmulatedKind kind);
std::optional<EmulatedKind> ParseEmulatedKind(std::string_view name);

// The memory areas of a device, as the command set addresses them.
enum class DeviceArea : uint8_t {
  Settings = 1,     // settings memory: one record per slot (ReadMemory/WriteMemory)
  KeyTable = 2,     // three bytes per key slot (ReadKeyTable/WriteKeyTable)
  DeviceInfo = 3,   // the 34-byte device information record (ReadDeviceInfo)
  Macro = 4,        // the macro area (WriteMacroData); 128 x info byte 6 bytes
  Status = 5,       // the 6-byte status block (ReadStatusMemory)
  LightMemory = 6,  // light memory (WriteLightMemory; the headset's 0xFF light reports)
  KeyLedMap = 7,    // one light index per key slot (ReadKeyLedMap)
  LightStream = 8,  // the last streamed light buffer (StreamLightData)
  AudioProperties = 9,  // the headset's audio property table (emulated_audio.h); empty elsewhere
};
inline constexpr DeviceArea kAllDeviceAreas[] = {
    DeviceArea::Settings, DeviceArea::KeyTable,    DeviceArea::DeviceInfo, DeviceArea::Macro,
    DeviceArea::Status,   DeviceArea::LightMemory, DeviceArea::KeyLedMap,  DeviceArea::LightStream,
    DeviceArea::AudioProperties};
std::string_view DeviceAreaName(DeviceArea area);

// What a fault does to the packets it hits.
enum class FaultKind {
  NoAnswer,           // the packet is dropped: not carried out, not answered
  LateAnswer,         // carried out at once, answered after delayMs
  StaleEcho,          // staleCount answers echoing staleCommand come first, then the real one
  StatusFailed,       // answered with status 0xFF, not carried out
  StatusRejected,     // answered with status 0xFE, not carried out
  ShortReport,        // carried out, answered with only the first shortLength bytes
  UnplugMidTransfer,  // the device is unplugged instead of answering
  ForeignUsagePage,   // at once: the vendor collection reports usagePage instead (re-plug)
  OpenDenied,         // at once: opens with access rights fail with EACCES (presence still shows)
};

struct EmulatedFault {
  FaultKind kind = FaultKind::NoAnswer;
  uint8_t command = 0;        // command byte the fault watches; 0 = every command packet
  uint32_t afterPackets = 0;  // matching packets served normally before the fault strikes
  uint32_t times = 1;         // matching packets it hits; 0 = until ClearFaults()
  uint32_t delayMs = 0;       // LateAnswer
  uint8_t staleCommand = 0x12;  // StaleEcho: the command byte of the stale answers
  uint32_t staleCount = 1;      // StaleEcho
  uint32_t shortLength = 8;     // ShortReport: bytes of the answer, report ID included
  uint16_t usagePage = 0xFF00;  // ForeignUsagePage
};

// One report as the device received it (report ID first).
struct ReceivedReport {
  int interfaceNumber = -1;
  std::vector<uint8_t> bytes;
};

// Status bytes the firmware answers with.
inline constexpr uint8_t kEmulatedStatusOk = 0x00;
inline constexpr uint8_t kEmulatedStatusFailed = 0xFF;    // out of range, unknown command
inline constexpr uint8_t kEmulatedStatusRejected = 0xFE;  // bad checksum, length above 56

class EmulatedFirmware;
struct EmulatedModel;
class EmulatedBus;

class EmulatedDevice : public std::enable_shared_from_this<EmulatedDevice> {
 public:
  ~EmulatedDevice();
  EmulatedDevice(const EmulatedDevice&) = delete;
  EmulatedDevice& operator=(const EmulatedDevice&) = delete;

  EmulatedKind Kind() const;
  uint16_t VendorId() const;
  uint16_t ProductId() const;
  // The HID version number (bcdDevice) the host reads from the node.
  uint16_t HidVersion() const;
  void SetHidVersion(uint16_t version);

  bool Plugged() const;
  // "virtual/N" of each interface while plugged, in interface order.
  std::vector<std::string> NodeIds() const;
  // The report descriptor of one USB interface as the host currently sees it;
  // empty for an interface the device does not have.
  std::vector<uint8_t> ReportDescriptor(int interfaceNumber) const;
  std::vector<int> InterfaceNumbers() const;

  // Memory areas.
  size_t AreaSize(DeviceArea area) const;
  std::vector<uint8_t> ReadArea(DeviceArea area) const;
  // Empty when the range does not lie inside the area.
  std::vector<uint8_t> ReadArea(DeviceArea area, size_t offset, size_t length) const;
  bool WriteArea(DeviceArea area, size_t offset, std::span<const uint8_t> bytes);
  // Every area back to what the device left the factory with.
  void ResetToFactory();
  // True between a BeginTransfer and an EndTransfer packet.
  bool InTransfer() const;
  // The answer to CheckWirelessLink (payload byte 0 is 0xFF while linked).
  void SetWirelessLink(bool linked);

  // Every report received since plug-in or the last ClearReceived(), oldest
  // first; the oldest are dropped beyond kReceivedLimit.
  static constexpr size_t kReceivedLimit = 20000;
  std::vector<ReceivedReport> ReceivedPackets() const;
  void ClearReceived();

  // Packet faults queue up; ForeignUsagePage and OpenDenied act at once and
  // last until ClearFaults().
  void InjectFault(const EmulatedFault& fault);
  void ClearFaults();

  // Sends an input report (report ID first) to every reader of an interface.
  // False when unplugged, the interface is unknown or nobody could take it.
  bool SendInput(int interfaceNumber, std::span<const uint8_t> report);
  // Sends one consumer-control usage press on the notification interface
  // (0x0401 "changed on the device"; keyboards 0x0500-0x06FF), then its release.
  bool SendConsumerUsage(uint16_t usage);

  // Internal: the bus creates devices and reaches their firmware.
  struct Internal;
  explicit EmulatedDevice(std::unique_ptr<Internal> internal);
  Internal& internal() { return *internal_; }
  const Internal& internal() const { return *internal_; }

 private:
  std::unique_ptr<Internal> internal_;
};

}  // namespace zodez
