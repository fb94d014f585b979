#include "device/notification_listener.h"

#include <algorithm>
#include <vector>

#include "device/command_channel.h"
#include "device/device_tables.h"
#include "device/hid_transport.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "listener";

constexpr uint16_t kKeyPressFirst = 0x0500;
constexpr uint16_t kKeyReleaseFirst = 0x0600;
constexpr uint16_t kKeyRangeEnd = 0x0700;

constexpr std::chrono::milliseconds kSyncDelay{500};
constexpr std::chrono::milliseconds kKeyboardSyncDelay{100};

}  // namespace

std::optional<DeviceNotification> RecogniseNotification(uint16_t usage, bool keyboardPage) {
  if (usage == kDeviceChangedUsage) return DeviceNotification{};
  if (!keyboardPage || usage < kKeyPressFirst || usage >= kKeyRangeEnd) return std::nullopt;
  const bool press = usage < kKeyReleaseFirst;
  const uint16_t first = press ? kKeyPressFirst : kKeyReleaseFirst;
  return DeviceNotification{DeviceNotification::Kind::KeyEvent, static_cast<uint8_t>(usage - first),
                            static_cast<uint8_t>(press ? 1 : 2)};
}

std::chrono::milliseconds SyncRequestDelay(uint16_t deviceType) {
  return deviceType == kDeviceKeyboard ? kKeyboardSyncDelay : kSyncDelay;
}

NotificationListener::NotificationListener(DeviceCommandChannel& channel, bool keyboardPage,
                                           Handler handler)
    : channel_(channel), keyboardPage_(keyboardPage), handler_(std::move(handler)) {}

NotificationListener::~NotificationListener() { Stop(); }

bool NotificationListener::Start() {
  if (!handler_ || !channel_.IsOpen() || worker_.Running()) return false;
  // Snapshot on the owner's thread, before the thread exists.
  HidDeviceRecord& record = channel_.Record();
  ReportShape shape{record.parsedDescriptor, record.capabilities.inputReportLength};
  if (!shape.collection || shape.inputLength == 0) return false;
  failedReads_.store(0);
  return worker_.Start([this, shape = std::move(shape)] { Run(shape); });
}

bool NotificationListener::Stop() {
  if (!worker_.Running()) {
    worker_.Join();  // a run that ended by itself
    return true;
  }
  // The abort event ends a read that waits without a time limit.
  const int abortEvent = channel_.Record().abortEvent;
  if (abortEvent >= 0) SignalEventFd(abortEvent);
  const bool ended = worker_.Stop();
  // An abort that no read took would end the next listener's first read.
  if (ended && abortEvent >= 0) DrainEventFd(abortEvent);
  return ended;
}

void NotificationListener::Run(const ReportShape& shape) {
  HidDeviceRecord& record = channel_.Record();
  std::vector<uint8_t> report(shape.inputLength);
  std::chrono::milliseconds retryDelay = kFirstRetryDelay;
  for (;;) {
    if (WaitReadable({worker_.StopFd()}, std::chrono::nanoseconds::zero()) == 0) break;
    if (!channel_.IsOpen()) break;
    uint32_t got = 0;
    if (ReadHidReport(record, report.data(), shape.inputLength, -1, &got)) {
      retryDelay = kFirstRetryDelay;
      Dispatch(shape, report.data(), got);
      continue;
    }
    failedReads_.fetch_add(1);
    if (!channel_.IsOpen()) break;
    // Failed at once (device gone, channel about to close): pause before
    // the next read, unless asked to stop.
    if (WaitReadable({worker_.StopFd()}, retryDelay) == 0) break;
    retryDelay = std::min(retryDelay * 2, kMaxRetryDelay);
  }
  LogTrace(kTraceCategory, "notification listener stopped");
}

void NotificationListener::Dispatch(const ReportShape& shape, const uint8_t* report, uint32_t length) {
  std::vector<HidDataItem> items = BuildHidDataItems(*shape.collection, HidReportType::Input);
  if (!UnpackHidReport(items, report, length, HidReportType::Input, *shape.collection)) return;
  // The notification usage: the first usage of the first input item.
  if (items.empty() || items.front().usageList.empty()) return;
  const uint16_t usage = items.front().usageList.front();
  if (const std::optional<DeviceNotification> notification = RecogniseNotification(usage, keyboardPage_)) {
    handler_(*notification);
  }
}

}  // namespace zodez
