#pragma once
// The light record of the pad or the headset/hub, written and read off the
// UI thread. A page hands each record write (and the read a device's change
// report asks for) to its HubRecordWorker: a newer write replaces one still
// waiting, a read waiting is kept, and the worker's own protocol object
// talks to the device. What came of it goes to the report callback, on the
// worker's thread (the page posts it on to its UI thread).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "editors/write_worker.h"
#include "protocol/hub_light_record.h"

namespace zodez {

struct HubRecordRequest {
  struct Write {
    HubLightRecord record;
    uint8_t slot = 0;
  };
  std::optional<Write> write;
  bool read = false;  // after the write, if any
};

// What a request came to: the write's result (when one was made) and the
// record read (when asked; empty when the device did not answer). Failures
// are logged by the worker.
struct HubRecordDone {
  uint64_t request = 0;
  std::optional<int> writeResult;
  bool readAsked = false;
  std::optional<HubLightRecord> read;
};

class HubRecordWorker {
 public:
  using Report = std::function<void(const HubRecordDone&)>;

  // The thread starts with the first request.
  HubRecordWorker(DeviceCommandChannel& channel, Report report);
  // Stops with the bound below, closing the channel to end a call the
  // device does not answer.
  ~HubRecordWorker();
  HubRecordWorker(const HubRecordWorker&) = delete;
  HubRecordWorker& operator=(const HubRecordWorker&) = delete;

  // Never wait for the device; the request's number (0 once stopped).
  uint64_t Write(const HubLightRecord& record, uint8_t slot);
  uint64_t Read();
  // Something asked is not yet reported.
  bool Pending() const { return lastDone_.load() < lastRequest_.load(); }
  uint64_t Writes() const { return writes_.load(); }

 private:
  uint64_t Submit(HubRecordRequest request);
  int Perform(const HubRecordRequest& request);

  DeviceCommandChannel& channel_;
  HubLightProtocol protocol_;  // the worker thread's
  Report report_;
  HubRecordDone done_;  // put together on the worker thread
  std::atomic<uint64_t> lastRequest_{0};
  std::atomic<uint64_t> lastDone_{0};
  std::atomic<uint64_t> writes_{0};
  WriteWorker<HubRecordRequest> worker_;  // last: ends before the rest goes
};

}  // namespace zodez
