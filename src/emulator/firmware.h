#pragma once
// The firmware core shared by every emulated model: it reads the host's
// output reports with its own packet code, answers command packets from a
// table of handlers (command byte -> handler) over the device's memory areas,
// applies injected faults, and logs every report it receives. All state is
// behind one mutex; the bus thread calls Receive while tests read memory.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "emulator/device_model.h"
#include "emulator/emulated_device.h"

namespace zodez::emulated {

// The command packet as the device sees it. Requests and answers share the
// layout: report ID, 16-bit checksum over bytes 3..63 (low byte first),
// command, payload length, 16-bit offset (low byte first), status, payload.
namespace packet {
inline constexpr size_t kSize = 64;
inline constexpr size_t kChecksumAt = 1;
inline constexpr size_t kCommandAt = 3;
inline constexpr size_t kLengthAt = 4;
inline constexpr size_t kOffsetAt = 5;
inline constexpr size_t kStatusAt = 7;
inline constexpr size_t kPayloadAt = 8;
inline constexpr size_t kMaxPayload = kSize - kPayloadAt;
// Sum of bytes 3..63 as 16 bits.
uint16_t Checksum(std::span<const uint8_t> packet);
}  // namespace packet

// Command bytes the firmware answers.
enum class DeviceCommand : uint8_t {
  BeginTransfer = 0x01,
  EndTransfer = 0x02,
  ReadDeviceInfo = 0x03,
  ReadMemory = 0x05,
  WriteMemory = 0x06,
  ReadKeyTable = 0x07,
  WriteKeyTable = 0x09,
  WriteLightMemory = 0x0B,
  StreamLightData = 0x12,
  WriteMacroData = 0x15,
  ReadStatusMemory = 0x1A,
  ReadKeyLedMap = 0x1B,
  CheckWirelessLink = 0xAA,
};

struct FirmwareAnswer {
  std::vector<uint8_t> report;
  uint32_t delayMs = 0;
};

// What the device does in response to one received report.
struct FirmwareOutcome {
  std::vector<FirmwareAnswer> answers;  // input reports on the same interface, in order
  bool unplug = false;                  // the device leaves the bus instead
};

class Firmware {
 public:
  explicit Firmware(const EmulatedModel& model);

  FirmwareOutcome Receive(int interfaceNumber, std::span<const uint8_t> report);

  size_t AreaSize(DeviceArea area) const;
  std::vector<uint8_t> ReadArea(DeviceArea area, size_t offset, size_t length) const;
  bool WriteArea(DeviceArea area, size_t offset, std::span<const uint8_t> bytes);
  // Replaces whole areas at once; false (nothing changed) when a size differs.
  bool RestoreAreas(const std::map<DeviceArea, std::vector<uint8_t>>& areas);
  std::map<DeviceArea, std::vector<uint8_t>> Areas() const;
  void ResetToFactory();

  bool InTransfer() const;
  void SetWirelessLink(bool linked);

  std::vector<ReceivedReport> Received() const;
  void ClearReceived();

  void AddFault(const EmulatedFault& fault);
  void ClearFaults();

 private:
  struct Request {
    uint8_t command = 0;
    uint8_t length = 0;
    uint16_t offset = 0;
    std::span<const uint8_t> payload;  // `length` bytes
  };
  using Handler = uint8_t (Firmware::*)(const Request&, std::span<uint8_t> answerPayload);
  struct CommandEntry {
    DeviceCommand command;
    Handler handler;
  };
  struct ActiveFault {
    EmulatedFault fault;
    uint32_t matched = 0;
    uint32_t hits = 0;
  };

  static const CommandEntry kCommandTable[];

  FirmwareOutcome ReceiveCommand(std::span<const uint8_t> report);
  void ReceiveHubLights(std::span<const uint8_t> report);
  // The fault that strikes this command packet, if any (counted as struck).
  bool TakeFault(uint8_t command, EmulatedFault& fault);
  // Runs the command table; the answer's status.
  uint8_t Execute(const Request& request, std::span<uint8_t> answerPayload);

  uint8_t ReadInto(DeviceArea area, const Request& request, std::span<uint8_t> answerPayload) const;
  uint8_t WriteFrom(DeviceArea area, const Request& request);

  uint8_t OnBeginTransfer(const Request&, std::span<uint8_t>);
  uint8_t OnEndTransfer(const Request&, std::span<uint8_t>);
  uint8_t OnReadDeviceInfo(const Request&, std::span<uint8_t>);
  uint8_t OnReadMemory(const Request&, std::span<uint8_t>);
  uint8_t OnWriteMemory(const Request&, std::span<uint8_t>);
  uint8_t OnReadKeyTable(const Request&, std::span<uint8_t>);
  uint8_t OnWriteKeyTable(const Request&, std::span<uint8_t>);
  uint8_t OnWriteLightMemory(const Request&, std::span<uint8_t>);
  uint8_t OnStreamLightData(const Request&, std::span<uint8_t>);
  uint8_t OnWriteMacroData(const Request&, std::span<uint8_t>);
  uint8_t OnReadStatusMemory(const Request&, std::span<uint8_t>);
  uint8_t OnReadKeyLedMap(const Request&, std::span<uint8_t>);
  uint8_t OnCheckWirelessLink(const Request&, std::span<uint8_t>);

  const EmulatedModel model_;
  mutable std::mutex mutex_;
  std::map<DeviceArea, std::vector<uint8_t>> areas_;
  bool inTransfer_ = false;
  bool wirelessLinked_ = true;
  std::deque<ReceivedReport> received_;
  std::vector<ActiveFault> faults_;
};

// An answer packet: the request's header echoed with `status` and `payload`,
// checksum set.
std::vector<uint8_t> BuildAnswer(uint8_t command, uint8_t length, uint16_t offset, uint8_t status,
                                 std::span<const uint8_t> payload);

}  // namespace zodez::emulated
