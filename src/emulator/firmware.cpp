/*
 * Turns the host's output reports into device behaviour. Receive logs each report, then sends
 * command-ID reports on the command interface to ReceiveCommand and light reports to
 * ReceiveHubLights. ReceiveCommand reads the header, lets TakeFault pick an injected fault, checks
 * size, length and checksum, and then finds a handler in kCommandTable. Each handler reads or
 * writes one memory area through ReadInto or WriteFrom, and BuildAnswer packs the result. Receive
 * holds mutex_ for the whole call, so the private helpers never lock; the public accessors each
 * lock it themselves.
 */
#include "emulator/firmware.h"

#include <algorithm>

#include "emulator/report_descriptors.h"

namespace zodez::emulated {

namespace packet {

uint16_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // Sums from the command byte to byte 63, or to the end of a shorter span. The report ID and the
  // two checksum bytes are left out, so the checksum can be written into the packet after summing.
  // Example: bytes 3..5 = 0x05, 0x10, 0x00 and the rest zero gives 0x0015.
  for (size_t i = kCommandAt; i < bytes.size() && i < kSize; ++i) sum += bytes[i];
  // Sixty-one bytes of 0xFF sum to 15555 (0x3CC3), so for a 64-byte packet the mask never drops
  // bits.
  return static_cast<uint16_t>(sum & 0xFFFF);
}

}  // namespace packet

std::vector<uint8_t> BuildAnswer(uint8_t command, uint8_t length, uint16_t offset, uint8_t status,
                                 std::span<const uint8_t> payload) {
  // Zero-filled, so payload bytes past the copied data stay zero.
  std::vector<uint8_t> answer(packet::kSize, 0);
  answer[0] = kCommandReportId;
  answer[packet::kCommandAt] = command;
  answer[packet::kLengthAt] = length;
  answer[packet::kOffsetAt] = static_cast<uint8_t>(offset & 0xFF);
  answer[packet::kOffsetAt + 1] = static_cast<uint8_t>(offset >> 8);
  answer[packet::kStatusAt] = status;
  // The length byte echoes the request whatever the payload holds; fault answers pass an empty
  // payload, so their payload stays zero.
  std::copy_n(payload.begin(), std::min(payload.size(), packet::kMaxPayload), answer.begin() + packet::kPayloadAt);
  // Must come after every other byte is set, since they are all summed.
  const uint16_t sum = packet::Checksum(answer);
  answer[packet::kChecksumAt] = static_cast<uint8_t>(sum & 0xFF);
  answer[packet::kChecksumAt + 1] = static_cast<uint8_t>(sum >> 8);
  return answer;
}

// Execute scans this table linearly; a command byte missing from it is answered with the failed
// status.
const Firmware::CommandEntry Firmware::kCommandTable[] = {
    {DeviceCommand::BeginTransfer, &Firmware::OnBeginTransfer},
    {DeviceCommand::EndTransfer, &Firmware::OnEndTransfer},
    {DeviceCommand::ReadDeviceInfo, &Firmware::OnReadDeviceInfo},
    {DeviceCommand::ReadMemory, &Firmware::OnReadMemory},
    {DeviceCommand::WriteMemory, &Firmware::OnWriteMemory},
    {DeviceCommand::ReadKeyTable, &Firmware::OnReadKeyTable},
    {DeviceCommand::WriteKeyTable, &Firmware::OnWriteKeyTable},
    {DeviceCommand::WriteLightMemory, &Firmware::OnWriteLightMemory},
    {DeviceCommand::StreamLightData, &Firmware::OnStreamLightData},
    {DeviceCommand::WriteMacroData, &Firmware::OnWriteMacroData},
    {DeviceCommand::ReadStatusMemory, &Firmware::OnReadStatusMemory},
    {DeviceCommand::ReadKeyLedMap, &Firmware::OnReadKeyLedMap},
    {DeviceCommand::CheckWirelessLink, &Firmware::OnCheckWirelessLink},
};

Firmware::Firmware(const EmulatedModel& model) : model_(model), areas_(model.factoryAreas) {
  // The map's operator[] adds an empty vector for any area the model lacks, so areas_.at() in
  // ReadInto and WriteFrom never throws. Any non-empty access to such an area fails its bounds
  // check.
  for (DeviceArea area : kAllDeviceAreas) areas_[area];  // every area exists, maybe empty
}

FirmwareOutcome Firmware::Receive(int interfaceNumber, std::span<const uint8_t> report) {
  // Held through the handlers, which is why TakeFault, Execute and the handlers do not lock;
  // std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  // Every report is logged before any filtering, including empty ones and those on other
  // interfaces; the oldest are dropped past the limit.
  received_.push_back(ReceivedReport{interfaceNumber, std::vector<uint8_t>(report.begin(), report.end())});
  while (received_.size() > EmulatedDevice::kReceivedLimit) received_.pop_front();

  // An empty outcome means no answer and no unplug.
  if (report.empty() || interfaceNumber != model_.commandInterface) return {};
  if (report[0] == kCommandReportId) return ReceiveCommand(report);
  // Light reports never produce an answer.
  if (report[0] == kHubLightReportId && model_.takesHubLightReports) ReceiveHubLights(report);
  return {};
}

FirmwareOutcome Firmware::ReceiveCommand(std::span<const uint8_t> report) {
  // Bytes past the end of a short report read as zero, so a truncated command still gets an answer
  // echoing what it carried.
  auto header = [&](size_t at) -> uint8_t { return at < report.size() ? report[at] : 0; };
  Request request;
  request.command = header(packet::kCommandAt);
  request.length = header(packet::kLengthAt);
  // Little-endian offset: bytes 0x10, 0x02 give 0x0210 (528).
  request.offset = static_cast<uint16_t>(header(packet::kOffsetAt) | header(packet::kOffsetAt + 1) << 8);

  FirmwareOutcome outcome;
  EmulatedFault fault;
  // The fault is taken before any validation, so malformed packets also count toward a fault's
  // afterPackets and can be struck.
  const bool struck = TakeFault(request.command, fault);
  if (struck) {
    switch (fault.kind) {
      // NoAnswer and UnplugMidTransfer run nothing and send nothing; the status faults answer
      // without running the command.
      case FaultKind::NoAnswer: return outcome;
      case FaultKind::UnplugMidTransfer: outcome.unplug = true; return outcome;
      case FaultKind::StatusFailed:
      case FaultKind::StatusRejected: {
        uint8_t status = fault.kind == FaultKind::StatusFailed ? kEmulatedStatusFailed : kEmulatedStatusRejected;
        outcome.answers.push_back({BuildAnswer(request.command, request.length, request.offset, status, {}), 0});
        return outcome;
      }
      default: break;  // the others change the answer, not the work
    }
  }

  std::vector<uint8_t> payload(packet::kMaxPayload, 0);
  // Stays rejected when the packet is malformed.
  uint8_t status = kEmulatedStatusRejected;
  // Well formed means exactly 64 bytes, a length of at most 56, and a matching checksum, low byte
  // first.
  const bool wellFormed = report.size() == packet::kSize && request.length <= packet::kMaxPayload &&
                          packet::Checksum(report) == (report[packet::kChecksumAt] | report[packet::kChecksumAt + 1] << 8);
  if (wellFormed) {
    // Cannot run past the report: 8 + 56 = 64.
    request.payload = report.subspan(packet::kPayloadAt, request.length);
    status = Execute(request, payload);
  }
  // The answer always carries all 56 payload bytes, whatever the requested length.
  FirmwareAnswer answer{BuildAnswer(request.command, request.length, request.offset, status, payload), 0};

  if (struck && fault.kind == FaultKind::StaleEcho) {
    // The command has already run. The stale answers (staleCommand, status OK, length and offset
    // zero) go out before the real one.
    for (uint32_t i = 0; i < fault.staleCount; ++i) {
      outcome.answers.push_back({BuildAnswer(fault.staleCommand, 0, 0, kEmulatedStatusOk, {}), 0});
    }
  } else if (struck && fault.kind == FaultKind::LateAnswer) {
    answer.delayMs = fault.delayMs;
  } else if (struck && fault.kind == FaultKind::ShortReport) {
    // Only shortens: a shortLength above 64 leaves the report whole.
    answer.report.resize(std::min<size_t>(fault.shortLength, answer.report.size()));
  }
  outcome.answers.push_back(std::move(answer));
  return outcome;
}

// Light report: 0xFF, target, command, 0, then seven values (red, green or
// blue of entries 0-6 for 0xAA-0xAC) or six (entries 7-12 for 0xAD-0xAF).
void Firmware::ReceiveHubLights(std::span<const uint8_t> report) {
  constexpr size_t kValuesAt = 4;
  // Needs 11 bytes even for 0xAD-0xAF, which carry only six values.
  if (report.size() < kValuesAt + 7) return;
  const uint8_t target = report[1];
  const uint8_t command = report[2];
  if (command < 0xAA || command > 0xAF) return;
  // Example: 0xAE gives colour (0xAE - 0xAA) % 3 = 1 for entries 7..12; 0xAD gives colour 0.
  const int colour = (command - 0xAA) % 3;
  const size_t first = command >= 0xAD ? 7 : 0;
  const size_t count = command >= 0xAD ? 6 : 7;
  std::vector<uint8_t>& memory = areas_[DeviceArea::LightMemory];
  for (size_t i = 0; i < count; ++i) {
    int at = HubLightMemoryOffset(target, colour, first + i);
    // A negative offset counts as no place. Values written before the first bad offset stay
    // written.
    if (at < 0 || static_cast<size_t>(at) >= memory.size()) return;
    memory[static_cast<size_t>(at)] = report[kValuesAt + i];
  }
}

bool Firmware::TakeFault(uint8_t command, EmulatedFault& fault) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // A fault with command 0 matches every command. Faults are tried in the order they were added,
    // and at most one strikes per packet.
    if (it->fault.command != 0 && it->fault.command != command) continue;
    // matched counts every matching packet. Example: afterPackets 2 lets the first two through and
    // strikes on the third.
    if (++it->matched <= it->fault.afterPackets) continue;
    fault = it->fault;
    ++it->hits;
    // A times of 0 means the fault never expires. The erase is followed at once by return, so the
    // invalidated iterator is never used.
    if (it->fault.times != 0 && it->hits >= it->fault.times) faults_.erase(it);
    return true;
  }
  return false;
}

uint8_t Firmware::Execute(const Request& request, std::span<uint8_t> answerPayload) {
  for (const CommandEntry& entry : kCommandTable) {
    if (static_cast<uint8_t>(entry.command) == request.command) return (this->*entry.handler)(request, answerPayload);
  }
  return kEmulatedStatusFailed;  // a command this firmware does not know
}

uint8_t Firmware::ReadInto(DeviceArea area, const Request& request, std::span<uint8_t> answerPayload) const {
  const std::vector<uint8_t>& bytes = areas_.at(area);
  // The sum is done in size_t. Example: a 128-byte area with offset 120 and length 10 reaches 130
  // > 128 and fails. length ≤ 56 was checked earlier, so the copy fits the answer payload.
  if (size_t{request.offset} + request.length > bytes.size()) return kEmulatedStatusFailed;
  std::copy_n(bytes.begin() + request.offset, request.length, answerPayload.begin());
  return kEmulatedStatusOk;
}

uint8_t Firmware::WriteFrom(DeviceArea area, const Request& request) {
  std::vector<uint8_t>& bytes = areas_.at(area);
  if (size_t{request.offset} + request.length > bytes.size()) return kEmulatedStatusFailed;
  // The payload holds exactly `length` bytes, so the copy matches the checked range.
  std::copy(request.payload.begin(), request.payload.end(), bytes.begin() + request.offset);
  return kEmulatedStatusOk;
}

uint8_t Firmware::OnBeginTransfer(const Request&, std::span<uint8_t>) {
  // The flag only shows through InTransfer; no handler looks at it.
  inTransfer_ = true;
  return kEmulatedStatusOk;
}
uint8_t Firmware::OnEndTransfer(const Request&, std::span<uint8_t>) {
  inTransfer_ = false;
  return kEmulatedStatusOk;
}
uint8_t Firmware::OnReadDeviceInfo(const Request& r, std::span<uint8_t> out) {
  return ReadInto(DeviceArea::DeviceInfo, r, out);
}
uint8_t Firmware::OnReadMemory(const Request& r, std::span<uint8_t> out) {
  return ReadInto(DeviceArea::Settings, r, out);
}
uint8_t Firmware::OnWriteMemory(const Request& r, std::span<uint8_t>) { return WriteFrom(DeviceArea::Settings, r); }
uint8_t Firmware::OnReadKeyTable(const Request& r, std::span<uint8_t> out) {
  return ReadInto(DeviceArea::KeyTable, r, out);
}
uint8_t Firmware::OnWriteKeyTable(const Request& r, std::span<uint8_t>) { return WriteFrom(DeviceArea::KeyTable, r); }
uint8_t Firmware::OnWriteLightMemory(const Request& r, std::span<uint8_t>) {
  return WriteFrom(DeviceArea::LightMemory, r);
}
uint8_t Firmware::OnStreamLightData(const Request& r, std::span<uint8_t>) {
  return WriteFrom(DeviceArea::LightStream, r);
}
uint8_t Firmware::OnWriteMacroData(const Request& r, std::span<uint8_t>) { return WriteFrom(DeviceArea::Macro, r); }
uint8_t Firmware::OnReadStatusMemory(const Request& r, std::span<uint8_t> out) {
  return ReadInto(DeviceArea::Status, r, out);
}
uint8_t Firmware::OnReadKeyLedMap(const Request& r, std::span<uint8_t> out) {
  return ReadInto(DeviceArea::KeyLedMap, r, out);
}
uint8_t Firmware::OnCheckWirelessLink(const Request&, std::span<uint8_t> out) {
  // wirelessLinked_ starts true.
  out[0] = wirelessLinked_ ? 0xFF : 0x00;
  return kEmulatedStatusOk;
}

size_t Firmware::AreaSize(DeviceArea area) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = areas_.find(area);
  return found == areas_.end() ? 0 : found->second.size();
}

std::vector<uint8_t> Firmware::ReadArea(DeviceArea area, size_t offset, size_t length) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = areas_.find(area);
  // Checking offset first and then comparing length with size - offset avoids overflow in offset +
  // length. An out-of-range request returns empty, just like a zero-length read.
  if (found == areas_.end() || offset > found->second.size() || length > found->second.size() - offset) return {};
  auto begin = found->second.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(length));
}

bool Firmware::WriteArea(DeviceArea area, size_t offset, std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = areas_.find(area);
  // Same overflow-free bounds check as ReadArea.
  if (found == areas_.end() || offset > found->second.size() || bytes.size() > found->second.size() - offset) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), found->second.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

bool Firmware::RestoreAreas(const std::map<DeviceArea, std::vector<uint8_t>>& areas) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A first pass checks every area before anything is assigned, so a failed call changes nothing.
  for (const auto& [area, bytes] : areas) {
    auto found = areas_.find(area);
    if (found == areas_.end() || found->second.size() != bytes.size()) return false;
  }
  for (const auto& [area, bytes] : areas) areas_[area] = bytes;
  return true;
}

std::map<DeviceArea, std::vector<uint8_t>> Firmware::Areas() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return areas_;
}

void Firmware::ResetToFactory() {
  std::lock_guard<std::mutex> lock(mutex_);
  areas_ = model_.factoryAreas;
  // Re-adds the empty areas the constructor adds. The wireless link, the received log and the
  // faults are kept.
  for (DeviceArea area : kAllDeviceAreas) areas_[area];
  inTransfer_ = false;
}

bool Firmware::InTransfer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inTransfer_;
}

void Firmware::SetWirelessLink(bool linked) {
  std::lock_guard<std::mutex> lock(mutex_);
  wirelessLinked_ = linked;
}

std::vector<ReceivedReport> Firmware::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<ReceivedReport>(received_.begin(), received_.end());
}

void Firmware::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

void Firmware::AddFault(const EmulatedFault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Both counters start at zero, so afterPackets counts from when the fault was added.
  faults_.push_back(ActiveFault{fault, 0, 0});
}

void Firmware::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

}  // namespace zodez::emulated
