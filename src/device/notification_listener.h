#pragma once
// A device page's notification listener: reads the input reports of the
// page's notification channel (the consumer-control collection) and reports
// the few usages a device sends. 0x0401 says "changed on the device: read my
// state again"; keyboards also send key events as 0x0500-0x05FF and
// 0x0600-0x06FF.
//
// The handler runs on the listener's thread and must only hand the
// notification over (post it to the main window, which starts the page's
// sync timer); it never touches a window or the command channel.
//
// A failed read (the device was just unplugged) is retried after a pause
// that doubles up to kMaxRetryDelay, so a read that fails at once never
// makes a busy loop. The listener ends by itself once the channel is closed;
// the owner closing the channel calls Stop() first, which ends a blocked
// read at once. The channel must outlive this object.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "device/worker_thread.h"

namespace zodez {

class DeviceCommandChannel;
struct HidCollection;

struct DeviceNotification {
  enum class Kind { DeviceChanged, KeyEvent };
  Kind kind = Kind::DeviceChanged;
  uint8_t key = 0;     // KeyEvent: usage minus the range's first usage
  uint8_t action = 0;  // KeyEvent: 1 for 0x05xx, 2 for 0x06xx
  friend bool operator==(const DeviceNotification&, const DeviceNotification&) = default;
};

inline constexpr uint16_t kDeviceChangedUsage = 0x0401;

// What a notification usage means on a page; key events only on keyboard
// pages. Nothing for usages a page ignores.
std::optional<DeviceNotification> RecogniseNotification(uint16_t usage, bool keyboardPage);

// How long after a "changed" notification the page re-reads its state.
std::chrono::milliseconds SyncRequestDelay(uint16_t deviceType);

class NotificationListener {
 public:
  using Handler = std::function<void(const DeviceNotification&)>;
  static constexpr std::chrono::milliseconds kFirstRetryDelay{10};
  static constexpr std::chrono::milliseconds kMaxRetryDelay{500};

  NotificationListener(DeviceCommandChannel& channel, bool keyboardPage, Handler handler);
  ~NotificationListener();
  NotificationListener(const NotificationListener&) = delete;
  NotificationListener& operator=(const NotificationListener&) = delete;

  // Starts reading the open channel. False when the channel is closed, the
  // listener runs already or the thread could not start.
  bool Start();
  // Ends the thread, waking a blocked read; false when it did not end
  // within WorkerThread::kStopWait (it is then joined on destruction).
  bool Stop();
  // False once the thread has ended (stopped, or the channel closed).
  bool Running() const { return worker_.Running(); }

  // Reads that failed since the last Start, for tests.
  uint64_t FailedReads() const { return failedReads_.load(); }

 private:
  // What the thread reads with: taken from the open channel on Start, so
  // the thread never touches the record's own buffers, which Close frees.
  struct ReportShape {
    std::shared_ptr<const HidCollection> collection;
    uint32_t inputLength = 0;
  };
  void Run(const ReportShape& shape);
  // Decodes one report and hands a recognised usage to the handler.
  void Dispatch(const ReportShape& shape, const uint8_t* report, uint32_t length);

  DeviceCommandChannel& channel_;
  const bool keyboardPage_;
  Handler handler_;
  std::atomic<uint64_t> failedReads_{0};
  WorkerThread worker_;  // last: joined before the fields above go
};

}  // namespace zodez
