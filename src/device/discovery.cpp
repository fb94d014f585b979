/*
 * Runs a worker thread that keeps the shared slot list in step with the HID interfaces present.
 * Each pass first frees slots whose interface is gone. Then, while any slot is free, it enumerates
 * interfaces, pre-matches each path, opens the interface to read its IDs and usage, and claims a
 * slot. Arrivals and removals are reported to the target. Between passes it waits on the stop
 * descriptor and the source's change descriptor, or on a timer when there is no change descriptor.
 */
#include "device/discovery.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "discovery";

// A slot chosen during a scan; it is held until every interface has been seen, so slots are
// written and announced together.
struct Claim {
  int slot;
  std::wstring path;
  uint16_t versionNumber;
};

}  // namespace

Discovery::Discovery(std::vector<DeviceSlot>& slots, IDiscoveryTarget& target)
    : slots_(slots), target_(target) {}

Discovery::~Discovery() { Stop(); }

bool Discovery::Start() { return worker_.Start([this] { Run(); }); }

void Discovery::Run() {
  const std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
  int changeFd = source ? source->ChangeEventFd() : -1;
  HidDeviceRecord probe;
  int retriesLeft = kProbeRetries;
  int retryDelayMs = kFirstRetryDelayMs;

  for (;;) {
    // Removals first: a slot freed now is at once open to an identical
    // interface that was waiting for it, without another change event.
    CheckPresence();
    bool probeFailed = false;
    // An enumeration failure ends the thread; while no slot is free, no scan is made.
    if (AnySlotFree() && !ScanForArrivals(probe, probeFailed)) {
      LogTrace(kTraceCategory, "HID enumeration failed; discovery ends");
      break;
    }
    // FirstScanDone fires once, after the first pass, even if nothing arrived.
    if (!firstScanAnnounced_) {
      firstScanAnnounced_ = true;
      target_.FirstScanDone();
    }

    int timeoutMs = -1;  // sleep until something changes
    // Without a change descriptor it polls on a fixed interval. After a failed open it retries
    // with a doubling delay, kProbeRetries times. Otherwise it waits only for a change or a stop.
    if (changeFd < 0) {
      timeoutMs = kPollIntervalMs;
    } else if (probeFailed && retriesLeft > 0) {
      timeoutMs = retryDelayMs;
      retryDelayMs *= 2;
      --retriesLeft;
    }
    const WakeReason reason = Wait(changeFd, timeoutMs);
    if (reason == WakeReason::Stop) {
      LogTrace(kTraceCategory, "抓取设备线程设定退出");
      break;
    }
    if (reason == WakeReason::Change) {
      source->AcknowledgeChanges();
      // A change event restores the full retry count and the first delay.
      retriesLeft = kProbeRetries;
      retryDelayMs = kFirstRetryDelayMs;
    }
  }
}

Discovery::WakeReason Discovery::Wait(int& changeFd, int timeoutMs) {
  pollfd fds[2] = {{worker_.StopFd(), POLLIN, 0}, {changeFd, POLLIN, 0}};
  const nfds_t count = changeFd >= 0 ? 2 : 1;
  int ready;
  do {
    ready = ::poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A poll error other than EINTR is treated as a stop, which ends the loop.
  if (ready < 0 || fds[0].revents != 0) return WakeReason::Stop;
  if (count == 2 && fds[1].revents != 0) {
    // An error or hang-up on the change descriptor sets it to -1 through the reference, so Run
    // polls on a timer from the next pass on. This wake still counts as a change.
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      // The source's events broke down: fall back to polling.
      changeFd = -1;
    }
    return WakeReason::Change;
  }
  return WakeReason::Timeout;
}

bool Discovery::AnySlotFree() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const DeviceSlot& s) { return s.IsFree(); });
}

bool Discovery::Claimed(const std::wstring& path) const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const DeviceSlot& s) { return s.present != 0 && s.path == path; });
}

int Discovery::FreeSlotFor(const DeviceSlot& candidate, const std::vector<bool>& reserved,
                           bool compareUsage) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& s = slots_[i];
    // Slots are written only after the scan loop, so reserved stops two interfaces from picking
    // the same slot within one scan.
    if (!s.IsFree() || reserved[i]) continue;
    if (!SlotPathKeyMatches(s, candidate.vendorId, candidate.productId, candidate.interfaceNumber,
                            candidate.collectionNumber)) {
      continue;
    }
    if (!compareUsage || SlotUsageMatches(s, candidate.usagePage, candidate.usage)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Discovery::ScanForArrivals(HidDeviceRecord& probe, bool& probeFailed) {
  if (!EnumerateHidInterfaces(probe)) return false;
  std::vector<bool> reserved(slots_.size(), false);
  std::vector<Claim> claims;
  while (const wchar_t* next = NextHidInterfacePath(probe)) {
    const std::wstring path = next;
    DeviceSlot candidate;
    candidate.vendorId = ParseVendorId(path);
    candidate.productId = ParseProductId(path);
    candidate.collectionNumber = ParseCollectionNumber(path);
    candidate.interfaceNumber = ParseInterfaceNumber(path);
    // Pre-match on the path alone; only then is the interface opened.
    if (FreeSlotFor(candidate, reserved, false) < 0 || Claimed(path)) continue;
    if (!OpenHidDevice(probe, path, true, false, true, false)) {
      probeFailed = true;
      continue;
    }
    // IDs read from the opened device replace those parsed from the path before the usage check.
    candidate.vendorId = probe.attributes.vendorId;
    candidate.productId = probe.attributes.productId;
    candidate.usagePage = probe.capabilities.usagePage;
    candidate.usage = probe.capabilities.usage;
    candidate.versionNumber = probe.attributes.versionNumber;
    CloseHidDevice(probe);
    const int slot = FreeSlotFor(candidate, reserved, true);
    if (slot < 0) continue;  // another usage page, or no slot left
    reserved[static_cast<size_t>(slot)] = true;
    claims.push_back({slot, path, candidate.versionNumber});
  }
  FreeHidInterfaceList(probe);

  // Announced in slot order, so a device's command interface comes before
  // its notification interface.
  std::sort(claims.begin(), claims.end(),
            [](const Claim& a, const Claim& b) { return a.slot < b.slot; });
  for (Claim& claim : claims) {
    DeviceSlot& slot = slots_[static_cast<size_t>(claim.slot)];
    slot.present = 1;
    slot.path = std::move(claim.path);
    slot.versionNumber = claim.versionNumber;
    target_.SlotArrived(claim.slot);
  }
  return true;
}

void Discovery::CheckPresence() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    // A slot is freed only when its stored path is no longer present. Its fields are cleared
    // before SlotRemoved, so the target already sees the slot free.
    if (slot.present == 0 || HidInterfacePresent(slot.path)) continue;
    slot.present = 0;
    slot.path.clear();
    slot.versionNumber = 0;
    target_.SlotRemoved(static_cast<int>(i));
  }
}

}  // namespace zodez
