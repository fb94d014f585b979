#pragma once
// One opened HID interface of one device, carrying 64-byte command packets:
// builds and checksums them, splits long transfers into 56-byte chunks,
// matches each answer to its request and maps the status byte to a result.
//
// Three locks, always taken outer first: the command lock (held around each
// packet of a command operation) or the light-stream lock (each packet of
// StreamLightData), then the I/O lock. A transaction holds the I/O lock
// around its write and again around its answer reads, and sets the busy flag
// for its whole length; a light-stream packet holds the I/O lock around its
// write and its read together and is dropped while busy is set, so neither
// can take the other's answer. A stale answer that still arrives is skipped
// by the echo match, and answers left queued by a request that gave up
// waiting are dropped before the next request is written.
//
// Each device page owns two: the command channel on the vendor collection
// and the notification channel on the consumer-control collection, whose
// record only the page's listener reads.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "device/command_packet.h"
#include "device/hid_transport.h"

namespace zodez {

// The device information record read by ReadDeviceInfo.
struct DeviceInfoRecord {
  static constexpr size_t kSize = 34;
  static constexpr size_t kKeyCountAt = 5;
  static constexpr size_t kMacroBlocksAt = 6;
  static constexpr size_t kMacroBlockSize = 128;
  static constexpr size_t kKeyEntrySize = 3;

  std::array<uint8_t, kSize> bytes{};

  uint8_t keyCount() const { return bytes[kKeyCountAt]; }
  size_t keyTableLength() const { return kKeyEntrySize * keyCount(); }
  size_t macroAreaSize() const { return kMacroBlockSize * bytes[kMacroBlocksAt]; }
};

// Work the calling thread does in the pause before its next transfer's end
// (the device is storing what it was sent; the thread would only sleep),
// once, for as long as the guard lives. Other threads' transfers do not
// run it. The pause still lasts its full time when the work is shorter.
class DuringTransferPause {
 public:
  explicit DuringTransferPause(std::function<void()> work);
  ~DuringTransferPause();
  DuringTransferPause(const DuringTransferPause&) = delete;
  DuringTransferPause& operator=(const DuringTransferPause&) = delete;
  // The work ran (else the caller does it itself after the transfer).
  bool Ran() const { return !work_; }
  // Runs the calling thread's pause work, if any (the channel's end).
  static void RunForThisThread();

 private:
  std::function<void()> work_;
  DuringTransferPause* outer_;
};

class DeviceCommandChannel {
 public:
  static constexpr uint16_t kMaxBlockLength = 512;
  static constexpr int kWiredTimeoutMs = 1000;
  static constexpr int kWirelessTimeoutMs = 5000;
  static constexpr int kEndTransferDelayMs = 10;

  DeviceCommandChannel();
  ~DeviceCommandChannel();
  DeviceCommandChannel(const DeviceCommandChannel&) = delete;
  DeviceCommandChannel& operator=(const DeviceCommandChannel&) = delete;

  // For the owner: opens the interface for reading and writing, shared,
  // under the I/O lock, and marks the channel open (and wireless for a
  // device behind a receiver). False when the open failed.
  bool Open(const std::wstring& path, bool wireless);
  // Marks the channel closed and closes the record; a read blocked on the
  // record is woken by its abort event.
  void Close();

  bool IsOpen() const { return open_.load(); }
  bool IsBusy() const { return busy_.load(); }
  bool IsWireless() const { return wireless_.load(); }
  uint16_t BlockLength() const { return blockLength_; }
  bool IsLightingSynchronised() const { return lightingSynchronised_.load(); }
  void SetLightingSynchronised(bool on) { lightingSynchronised_.store(on); }
  // The record itself, for the notification listener's reads.
  HidDeviceRecord& Record() { return record_; }

  int BeginTransfer();
  int EndTransfer(int unused = 1);
  int ReadDeviceInfo(DeviceInfoRecord& info);
  int ReadMemory(std::span<uint8_t> out, uint16_t offset);
  int WriteMemory(std::span<const uint8_t> data, uint16_t offset);
  // The key table is BlockLength() bytes; the buffer must hold that many.
  int ReadKeyTable(std::span<uint8_t> out);
  int WriteKeyTable(std::span<const uint8_t> data, int bank);
  int WriteLightMemory(std::span<const uint8_t> data, uint16_t offset);  // at most 56 bytes
  int StreamLightData(std::span<const uint8_t> data);
  // One output report of any report ID (the headset's light reports), under
  // the light-stream and I/O locks so it never splits a transaction.
  // kResultOk, kResultNoAnswer on a closed channel, kResultWriteFailed.
  int WriteLightReport(std::span<const uint8_t> report, int timeoutMs);
  int WriteMacroData(std::span<const uint8_t> data);
  int ReadStatusMemory(std::span<uint8_t> out, uint16_t offset);  // at most 56 bytes
  // One byte per key: BlockLength() / 3 bytes; the buffer must hold that many.
  int ReadKeyLedMap(std::span<uint8_t> out);
  bool CheckWirelessLink();
  // Accepts key tables up to 512 bytes: 1, else 0 and nothing changes.
  int SetBlockLength(uint32_t length);

 private:
  int Transact(const uint8_t* request, uint32_t requestLength, uint8_t* response,
               uint32_t responseLength, uint32_t* bytesRead);
  int TransactNoEcho(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                     uint32_t responseLength, uint32_t* bytesRead);
  bool WriteLocked(const uint8_t* packet, int timeoutMs);
  bool WriteHeld(const uint8_t* packet, int timeoutMs);
  bool ReadLocked(uint8_t* response, uint32_t length, int timeoutMs, uint32_t* bytesRead);

  // One packet under the command lock; result mapped with the status byte.
  int SendCommand(CommandPacket& request, CommandPacket& response, uint32_t* bytesRead);
  int SimpleCommand(CommandCode command);
  int ChunkedRead(CommandCode command, std::span<uint8_t> out, uint16_t offset);
  int ChunkedWrite(CommandCode command, std::span<const uint8_t> data, uint16_t offset);
  int TimeoutMs() const { return wireless_.load() ? kWirelessTimeoutMs : kWiredTimeoutMs; }

  uint16_t blockLength_ = kMaxBlockLength;
  // Read without a lock by the light stream; the echo match covers the races.
  std::atomic<bool> busy_{false};
  std::atomic<bool> open_{false};
  // Set and cleared by the main window and the page; the channel never reads it.
  std::atomic<bool> lightingSynchronised_{false};
  HidDeviceRecord record_;
  std::mutex ioLock_;
  std::mutex commandLock_;
  std::mutex lightStreamLock_;
  std::atomic<bool> wireless_{false};
  static constexpr uint8_t kChunkSize = CommandPacket::kMaxPayload;
};

}  // namespace zodez
