/*
 * Runs light record writes and reads on a WriteWorker's thread, with a protocol object of its own
 * on the shared command channel. Write and Read submit requests and note the newest id, while
 * requests still waiting merge through MergeRecordRequests. Perform fills done_ on the worker
 * thread. The completion callback then stamps done_ with its id, marks it done for Pending and
 * passes it to the report callback.
 */
#include "editors/hub_record_worker.h"

#include <thread>

#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "hub-record";

// How long a page's end waits for the last record write to reach the
// device, then for a call the device does not answer.
constexpr std::chrono::milliseconds kFinishBound{1000};
constexpr std::chrono::milliseconds kStopBound{1500};

// A newer write replaces an earlier one, and a read asked by either is kept: {write A, read}
// merged with {write B} gives {write B, read}.
HubRecordRequest MergeRecordRequests(HubRecordRequest earlier, HubRecordRequest later) {
  if (later.write) earlier.write = std::move(later.write);
  earlier.read = earlier.read || later.read;
  return earlier;
}

}  // namespace

HubRecordWorker::HubRecordWorker(DeviceCommandChannel& channel, Report report)
    : channel_(channel),
      protocol_(channel),
      report_(std::move(report)),
      worker_([this](const HubRecordRequest& request) { return Perform(request); },
              [this](const WriteOutcome& outcome) {
                done_.request = outcome.request;
                lastDone_.store(outcome.request);
                if (report_) report_(done_);
              },
              MergeRecordRequests) {}

HubRecordWorker::~HubRecordWorker() {
  // The user's last change still reaches a device that answers.
  const auto until = std::chrono::steady_clock::now() + kFinishBound;
  // Polls every 5 ms for at most kFinishBound, and only while the channel is still open.
  while (Pending() && channel_.IsOpen() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Closing the channel is the stop callback, run for a call still blocked past kStopBound.
  if (!worker_.Stop(kStopBound, [this] { channel_.Close(); }))
    LogTrace(kTrace, "a light record call did not end in time; waiting for it");
}

uint64_t HubRecordWorker::Write(const HubLightRecord& record, uint8_t slot) {
  HubRecordRequest request;
  request.write = HubRecordRequest::Write{record, slot};
  return Submit(std::move(request));
}

uint64_t HubRecordWorker::Read() {
  HubRecordRequest request;
  request.read = true;
  return Submit(std::move(request));
}

uint64_t HubRecordWorker::Submit(HubRecordRequest request) {
  const uint64_t id = worker_.Submit(std::move(request));
  // Id 0 means the worker is stopped, so lastRequest_ is left alone and Pending does not wait on
  // it.
  if (id != 0) lastRequest_.store(id);
  return id;
}

int HubRecordWorker::Perform(const HubRecordRequest& request) {
  // Reset so that a read-only request reports no write result.
  done_ = {};
  if (request.write) {
    protocol_.Record() = request.write->record;
    done_.writeResult = protocol_.WriteHubLightRecord(request.write->slot);
    writes_.fetch_add(1);
  }
  if (done_.writeResult && *done_.writeResult != kResultOk) LogTrace(kTrace, "the light record was not taken");
  done_.readAsked = request.read;
  if (request.read) {
    done_.read = protocol_.ReadHubLightRecord();
    if (!done_.read) LogTrace(kTrace, "the light record could not be read");
  }
  // A read-only request returns kResultOk; a failed read is only logged and shows as an empty
  // read.
  return done_.writeResult.value_or(kResultOk);
}

}  // namespace zodez
