#include "device/command_channel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "device";
constexpr uint32_t kPacketSize = CommandPacket::kSize;
// Offsets are 16-bit: a transfer must end within the first 64 KiB of its area.
constexpr size_t kAreaLimit = 0x10000;
// TransactNoEcho found a transaction running and sent nothing.
constexpr int kStoodBack = 2;
// More queued answers than a device could owe us means it is chattering;
// the next request goes out anyway.
constexpr int kMaxLateAnswers = 32;

// Traces a label followed by the packet as two lines of 32 bytes. Formats
// into a stack buffer, and only when tracing is on.
void TracePacket(const char* label, const uint8_t* packet) {
  if (!LogEnabled()) return;
  char lines[kPacketTraceSize];
  FormatPacketTrace(packet, lines);
  char text[kPacketTraceSize + 32];
  std::snprintf(text, sizeof text, "%s\n%s", label, lines);
  LogTrace(kTraceCategory, text);
}

bool FitsArea(size_t length, uint16_t offset) { return offset + length <= kAreaLimit; }

}  // namespace

DeviceCommandChannel::DeviceCommandChannel() = default;

DeviceCommandChannel::~DeviceCommandChannel() { Close(); }

bool DeviceCommandChannel::Open(const std::wstring& path, bool wireless) {
  std::lock_guard<std::mutex> io(ioLock_);
  const bool opened = OpenHidDevice(record_, path, true, true, true, false);
  open_.store(opened);
  wireless_.store(opened && wireless);
  return opened;
}

void DeviceCommandChannel::Close() {
  // Not under the I/O lock: a transaction waiting for an answer holds it, and
  // closing the record is what wakes that wait (the record's abort event).
  open_.store(false);
  CloseHidDevice(record_);
}

bool DeviceCommandChannel::WriteLocked(const uint8_t* packet, int timeoutMs) {
  std::lock_guard<std::mutex> io(ioLock_);
  return WriteHeld(packet, timeoutMs);
}

// The caller holds the I/O lock. Answers still queued belong to requests
// that gave up waiting for them; they are dropped first, or a late answer to
// an earlier chunk of the same command would be taken for this request's.
bool DeviceCommandChannel::WriteHeld(const uint8_t* packet, int timeoutMs) {
  if (!open_.load()) return false;
  uint8_t late[kPacketSize];
  uint32_t lateLength = 0;
  for (int i = 0; i < kMaxLateAnswers && ReadHidReport(record_, late, kPacketSize, 0, &lateLength);
       ++i) {
  }
  uint32_t written = 0;
  return WriteHidReport(record_, packet, kPacketSize, timeoutMs, &written) && written == kPacketSize;
}

// One answer read; the caller holds the I/O lock. An answer too short to
// carry the echoed command and the status counts as a failed read.
bool DeviceCommandChannel::ReadLocked(uint8_t* response, uint32_t length, int timeoutMs,
                                      uint32_t* bytesRead) {
  std::memset(response, 0, length);
  *bytesRead = 0;
  if (!open_.load()) return false;
  const bool ok = ReadHidReport(record_, response, length, timeoutMs, bytesRead);
  return ok && *bytesRead >= CommandPacket::kPayloadAt;
}

int DeviceCommandChannel::Transact(const uint8_t* request, uint32_t requestLength,
                                   uint8_t* response, uint32_t responseLength,
                                   uint32_t* bytesRead) {
  busy_.store(true);
  *bytesRead = 0;
  int result = kResultNoAnswer;
  if (open_.load()) {
    uint8_t packet[kPacketSize] = {};
    std::memcpy(packet, request, std::min(requestLength, kPacketSize));
    TracePacket("命令", packet);
    const int timeoutMs = TimeoutMs();
    if (!WriteLocked(packet, timeoutMs)) {
      result = kResultWriteFailed;
    } else {
      {
        // A stale answer (to a light-stream packet of another thread) is
        // skipped once; the second answer is taken whatever it echoes.
        std::lock_guard<std::mutex> io(ioLock_);
        for (int read = 0; read < 2; ++read) {
          const bool ok = ReadLocked(response, responseLength, timeoutMs, bytesRead);
          result = ok ? kResultOk : kResultNoAnswer;
          if (ok && response[CommandPacket::kCommandAt] == packet[CommandPacket::kCommandAt]) break;
        }
      }
      if (responseLength >= kPacketSize) TracePacket("返回", response);
    }
  }
  busy_.store(false);
  return result;
}

int DeviceCommandChannel::TransactNoEcho(const uint8_t* request, uint32_t requestLength,
                                         uint8_t* response, uint32_t responseLength,
                                         uint32_t* bytesRead) {
  *bytesRead = 0;
  if (!open_.load()) return kResultNoAnswer;
  uint8_t packet[kPacketSize] = {};
  std::memcpy(packet, request, std::min(requestLength, kPacketSize));
  // Write and read under one hold of the I/O lock, and only while no
  // transaction runs: a transaction sets busy before its write, so its
  // answer can never be taken by this read, nor this answer by its read.
  std::lock_guard<std::mutex> io(ioLock_);
  if (busy_.load()) return kStoodBack;
  if (!open_.load()) return kResultNoAnswer;
  if (!WriteHeld(packet, kWiredTimeoutMs)) return kResultWriteFailed;
  return ReadLocked(response, responseLength, kWiredTimeoutMs, bytesRead) ? kResultOk
                                                                          : kResultNoAnswer;
}

int DeviceCommandChannel::SendCommand(CommandPacket& request, CommandPacket& response,
                                      uint32_t* bytesRead) {
  int result;
  {
    std::lock_guard<std::mutex> command(commandLock_);
    result = Transact(request.data(), kPacketSize, response.data(), kPacketSize, bytesRead);
  }
  if (result != kResultOk) return result;
  return StatusResult(response.status());
}

int DeviceCommandChannel::SimpleCommand(CommandCode command) {
  CommandPacket request;
  request.Start(command, 0, 0);
  request.Seal();
  CommandPacket response;
  uint32_t bytesRead = 0;
  return SendCommand(request, response, &bytesRead);
}

int DeviceCommandChannel::ChunkedRead(CommandCode command, std::span<uint8_t> out,
                                      uint16_t offset) {
  if (!FitsArea(out.size(), offset)) return kResultBadArgument;
  CommandPacket request;
  request.Start(command, 0, 0);
  CommandPacket response;
  for (size_t position = 0; position < out.size(); position += kChunkSize) {
    const uint8_t length = ChunkLength(out.size(), position);
    request.SetChunk(length, static_cast<uint16_t>(offset + position));
    request.Seal();
    uint32_t bytesRead = 0;
    const int result = SendCommand(request, response, &bytesRead);
    if (result != kResultOk) return result;
    // An answer cut short cannot supply the chunk: nothing is copied.
    if (bytesRead < CommandPacket::kPayloadAt + length) return kResultNoAnswer;
    std::memcpy(out.data() + position, response.data() + CommandPacket::kPayloadAt, length);
  }
  return kResultOk;
}

int DeviceCommandChannel::ChunkedWrite(CommandCode command, std::span<const uint8_t> data,
                                       uint16_t offset) {
  if (!FitsArea(data.size(), offset)) return kResultBadArgument;
  // The packet is cleared once: payload bytes past a short last chunk keep
  // what the chunk before it carried.
  CommandPacket request;
  request.Start(command, 0, 0);
  CommandPacket response;
  for (size_t position = 0; position < data.size(); position += kChunkSize) {
    const uint8_t length = ChunkLength(data.size(), position);
    request.SetChunk(length, static_cast<uint16_t>(offset + position));
    request.SetPayload(data.subspan(position, length));
    request.Seal();
    uint32_t bytesRead = 0;
    const int result = SendCommand(request, response, &bytesRead);
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

int DeviceCommandChannel::BeginTransfer() { return SimpleCommand(CommandCode::BeginTransfer); }

namespace {
thread_local DuringTransferPause* t_pauseWork = nullptr;
}  // namespace

DuringTransferPause::DuringTransferPause(std::function<void()> work) : work_(std::move(work)), outer_(t_pauseWork) {
  t_pauseWork = this;
}

DuringTransferPause::~DuringTransferPause() { t_pauseWork = outer_; }

void DuringTransferPause::RunForThisThread() {
  DuringTransferPause* pause = t_pauseWork;
  if (pause == nullptr || !pause->work_) return;
  std::function<void()> work = std::exchange(pause->work_, nullptr);
  work();
}

int DeviceCommandChannel::EndTransfer(int /*unused*/) {
  // Gives the device a moment to finish storing what the transfer wrote.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndTransferDelayMs);
  DuringTransferPause::RunForThisThread();
  std::this_thread::sleep_until(until);
  return SimpleCommand(CommandCode::EndTransfer);
}

int DeviceCommandChannel::ReadDeviceInfo(DeviceInfoRecord& info) {
  std::array<uint8_t, DeviceInfoRecord::kSize> bytes{};
  const int result = ChunkedRead(CommandCode::ReadDeviceInfo, bytes, 0);
  if (result == kResultOk) info.bytes = bytes;
  return result;
}

int DeviceCommandChannel::ReadMemory(std::span<uint8_t> out, uint16_t offset) {
  return ChunkedRead(CommandCode::ReadMemory, out, offset);
}

int DeviceCommandChannel::WriteMemory(std::span<const uint8_t> data, uint16_t offset) {
  return ChunkedWrite(CommandCode::WriteMemory, data, offset);
}

int DeviceCommandChannel::ReadKeyTable(std::span<uint8_t> out) {
  if (out.size() < blockLength_) return kResultBadArgument;
  return ChunkedRead(CommandCode::ReadKeyTable, out.first(blockLength_), 0);
}

int DeviceCommandChannel::WriteKeyTable(std::span<const uint8_t> data, int bank) {
  if (bank != 0) return kResultBadBank;
  if (data.size() < blockLength_) return kResultBadArgument;
  return ChunkedWrite(CommandCode::WriteKeyTable, data.first(blockLength_), 0);
}

int DeviceCommandChannel::WriteLightMemory(std::span<const uint8_t> data, uint16_t offset) {
  if (data.size() > kChunkSize) return kResultBadArgument;
  CommandPacket request;
  request.Start(CommandCode::WriteLightMemory, static_cast<uint8_t>(data.size()), offset);
  request.SetPayload(data);
  request.Seal();
  CommandPacket response;
  uint32_t bytesRead = 0;
  return SendCommand(request, response, &bytesRead);
}

int DeviceCommandChannel::WriteLightReport(std::span<const uint8_t> report, int timeoutMs) {
  if (!open_.load()) return kResultNoAnswer;
  std::lock_guard<std::mutex> stream(lightStreamLock_);
  std::lock_guard<std::mutex> io(ioLock_);
  uint32_t written = 0;
  const bool ok = WriteRawHidReport(record_, report.data(), static_cast<uint32_t>(report.size()), timeoutMs,
                                    &written);
  return ok ? kResultOk : kResultWriteFailed;
}

int DeviceCommandChannel::StreamLightData(std::span<const uint8_t> data) {
  if (!FitsArea(data.size(), 0)) return kResultBadArgument;
  CommandPacket request;
  request.Start(CommandCode::StreamLightData, 0, 0);
  CommandPacket response;
  for (size_t position = 0; position < data.size(); position += kChunkSize) {
    const uint8_t length = ChunkLength(data.size(), position);
    request.SetChunk(length, static_cast<uint16_t>(position));
    request.SetPayload(data.subspan(position, length));
    request.Seal();
    // Best effort: a frame chunk that would delay a command is dropped, and
    // a receiver link is too slow for animation.
    if (busy_.load()) {
      LogTrace(kTraceCategory, "放弃灯光数据");
      continue;
    }
    if (wireless_.load()) continue;
    int result;
    uint32_t bytesRead = 0;
    {
      std::lock_guard<std::mutex> stream(lightStreamLock_);
      result = TransactNoEcho(request.data(), kPacketSize, response.data(), kPacketSize,
                              &bytesRead);
    }
    if (result == kStoodBack) {
      LogTrace(kTraceCategory, "放弃灯光数据");
      continue;
    }
    if (result != kResultOk) return result;
    result = StatusResult(response.status());
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

int DeviceCommandChannel::WriteMacroData(std::span<const uint8_t> data) {
  return ChunkedWrite(CommandCode::WriteMacroData, data, 0);
}

int DeviceCommandChannel::ReadStatusMemory(std::span<uint8_t> out, uint16_t offset) {
  if (out.size() > kChunkSize) return kResultBadArgument;
  const uint8_t length = static_cast<uint8_t>(out.size());
  CommandPacket request;
  request.Start(CommandCode::ReadStatusMemory, length, offset);
  request.Seal();
  CommandPacket response;
  uint32_t bytesRead = 0;
  const int result = SendCommand(request, response, &bytesRead);
  if (result != kResultOk) return result;
  if (bytesRead < CommandPacket::kPayloadAt + length) return kResultNoAnswer;
  if (length > 0) std::memcpy(out.data(), response.data() + CommandPacket::kPayloadAt, length);
  return kResultOk;
}

int DeviceCommandChannel::ReadKeyLedMap(std::span<uint8_t> out) {
  const size_t length = blockLength_ / DeviceInfoRecord::kKeyEntrySize;
  if (out.size() < length) return kResultBadArgument;
  return ChunkedRead(CommandCode::ReadKeyLedMap, out.first(length), 0);
}

bool DeviceCommandChannel::CheckWirelessLink() {
  CommandPacket request;
  request.Start(CommandCode::CheckWirelessLink, 0, 0);
  request.Seal();
  CommandPacket response;
  uint32_t bytesRead = 0;
  if (SendCommand(request, response, &bytesRead) != kResultOk) return false;
  return bytesRead > CommandPacket::kPayloadAt &&
         response.bytes[CommandPacket::kPayloadAt] == CommandPacket::kWirelessLinked;
}

int DeviceCommandChannel::SetBlockLength(uint32_t length) {
  if (length > kMaxBlockLength) return kResultNoAnswer;
  blockLength_ = static_cast<uint16_t>(length);
  return kResultOk;
}

}  // namespace zodez
