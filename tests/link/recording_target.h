#pragma once
// A discovery target for tests: records every message with the slot as it
// was when the message arrived, and lets the test wait for a number of them.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "device/discovery.h"

namespace zodez::testing {

enum class Kind { Arrived, Removed, FirstScanDone };

struct Event {
  Kind kind;
  int slot = -1;
  bool present = false;
  std::wstring path;
  bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
  static const char* kNames[] = {"Arrived", "Removed", "FirstScanDone"};
  out << kNames[int(e.kind)] << "(" << e.slot << (e.present ? ", present, " : ", free, ");
  for (wchar_t c : e.path) out << char(c);
  return out << ")";
}

inline Event Arrived(int slot, const std::string& nodeId, const std::string& markers) {
  const std::string path = nodeId + "#" + markers;
  return {Kind::Arrived, slot, true, std::wstring(path.begin(), path.end())};
}
inline Event Removed(int slot) { return {Kind::Removed, slot, false, L""}; }
inline const Event kFirstScanDone{Kind::FirstScanDone, -1, false, L""};

class RecordingTarget : public IDiscoveryTarget {
 public:
  explicit RecordingTarget(const std::vector<DeviceSlot>& slots) : slots_(slots) {}

  // The discovery thread waits while these run, so the slot may be read.
  void SlotArrived(int slot) override { Record(Kind::Arrived, slot); }
  void SlotRemoved(int slot) override { Record(Kind::Removed, slot); }
  void FirstScanDone() override { Record(Kind::FirstScanDone, -1); }

  // True when at least `count` events arrived within `limit`.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  void Record(Kind kind, int slot) {
    Event event{kind, slot, false, L""};
    if (slot >= 0) {
      event.present = slots_[size_t(slot)].present != 0;
      event.path = slots_[size_t(slot)].path;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  const std::vector<DeviceSlot>& slots_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace zodez::testing
