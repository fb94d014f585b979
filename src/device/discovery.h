#pragma once
// The discovery thread: finds the HID interfaces of supported devices,
// claims free slots of the slot list for them and notices when a claimed
// interface disappears.
//
// It sleeps until something may have changed: it blocks on the node source's
// change events (udev monitor, the virtual bus) and its own stop event, so an
// idle machine pays nothing. A source without change events is polled every
// 100 ms instead. A probe that fails right after a change is retried a few
// times with a short back-off, because a node announced by udev may not be
// openable yet.
//
// Each wake first gives back the slots of interfaces that have gone, then
// claims free slots for new ones, so an identical device waiting behind a
// removed one takes its place in the same pass. Arrivals of one pass are
// announced in slot order: a device's command interface before its
// notification interface.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/device_tables.h"
#include "device/hid_transport.h"
#include "device/worker_thread.h"

namespace zodez {

// Receives the slot changes; implemented by the main window.
class IDiscoveryTarget {
 public:
  virtual ~IDiscoveryTarget() = default;
  // Synchronous: returns when handled. The slot is already present and
  // carries its path.
  virtual void SlotArrived(int slot) = 0;
  // Synchronous. The slot is already free.
  virtual void SlotRemoved(int slot) = 0;
  // Once, after the first complete scan, even if nothing was found (queued
  // by the window layer; here it may also be handled at once).
  virtual void FirstScanDone() = 0;
};

class Discovery {
 public:
  static constexpr int kPollIntervalMs = 100;      // without change events
  static constexpr int kStopWaitMs = 1000;
  static constexpr int kProbeRetries = 5;
  static constexpr int kFirstRetryDelayMs = 10;    // doubled on each retry

  // The slot list belongs to the caller. Only the discovery thread changes a
  // slot's presence and path, and it announces every change synchronously,
  // so the target reads slots only while the thread waits for it.
  Discovery(std::vector<DeviceSlot>& slots, IDiscoveryTarget& target);
  // Stops and joins the thread. A target whose messages are handled on the
  // destroying thread (a window's send) must go on handling them until
  // Stop() has returned true, or the join waits for ever.
  ~Discovery();
  Discovery(const Discovery&) = delete;
  Discovery& operator=(const Discovery&) = delete;

  // Starts the thread; false when it is running already or could not start.
  bool Start();
  // Sets the stop event and waits at most kStopWaitMs for the thread to end.
  // False when it did not end in time (it is still joined on destruction).
  bool Stop() { return worker_.Stop(std::chrono::milliseconds(kStopWaitMs)); }
  // False once the thread has ended (stopped, or an enumeration failed).
  bool Running() const { return worker_.Running(); }

 private:
  enum class WakeReason { Stop, Change, Timeout };

  void Run();
  // Claims free slots for new interfaces; false when the enumeration failed.
  // Sets `probeFailed` when a candidate interface could not be opened.
  bool ScanForArrivals(HidDeviceRecord& probe, bool& probeFailed);
  void CheckPresence();
  bool AnySlotFree() const;
  bool Claimed(const std::wstring& path) const;
  // First free, unreserved slot with the candidate's vendor, product,
  // collection and interface number (and usage page and usage if asked).
  int FreeSlotFor(const DeviceSlot& candidate, const std::vector<bool>& reserved,
                  bool compareUsage) const;
  // Waits for a change, the stop event or the timeout. Clears `changeFd`
  // when the source's events fail, so the caller falls back to polling.
  WakeReason Wait(int& changeFd, int timeoutMs);

  std::vector<DeviceSlot>& slots_;
  IDiscoveryTarget& target_;
  // The first complete scan is announced once per object, also across restarts.
  bool firstScanAnnounced_ = false;
  WorkerThread worker_;  // last: joined before the fields above go
};

}  // namespace zodez
