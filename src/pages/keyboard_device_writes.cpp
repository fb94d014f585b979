/*
 * Turns the keyboard page's write requests into protocol calls, and puts the desktop key-repeat
 * service behind a worker. MergeKeyboardWrites folds a waiting request into the one that replaces
 * it, so every area either request carried is kept, with the later request's values winning.
 * PerformKeyboardWrite then runs the carried areas in a fixed order and keeps the first failure.
 * QueuedKeyRepeat reads the service directly but applies timings on its worker; both paths take
 * serviceLock_, so the service is never used by two threads at once.
 */
#include "pages/keyboard_device_writes.h"

namespace zodez {
namespace {

// The bound handed to the worker's Stop when the wrapper is destroyed.
constexpr std::chrono::milliseconds kRepeatStopBound{1000};

bool Carries(const KeyboardDeviceWrite& write, unsigned steps) { return (write.steps & steps) != 0; }

}  // namespace

// Example: earlier carries keys and settings, later carries only settings. The merge keeps later's
// light and options, takes earlier's keys, and ends with both step bits set.
KeyboardDeviceWrite MergeKeyboardWrites(KeyboardDeviceWrite earlier, KeyboardDeviceWrite later) {
  KeyboardDeviceWrite merged = std::move(later);
  if (Carries(earlier, kWriteMacros) && !Carries(merged, kWriteMacros)) merged.macros = std::move(earlier.macros);
  if (Carries(earlier, kWriteKeys) && !Carries(merged, kWriteKeys)) merged.keys = std::move(earlier.keys);
  if (Carries(earlier, kWriteSettings) && !Carries(merged, kWriteSettings)) {
    merged.light = earlier.light;
    merged.options = earlier.options;
  }
  // Either bitmap step means `bitmap` holds a current snapshot, so earlier's snapshot is taken
  // only when the later request carries neither step.
  const unsigned bitmapSteps = kWriteBitmap | kWriteBitmapBytes;
  if (Carries(earlier, bitmapSteps) && !Carries(merged, bitmapSteps)) merged.bitmap = earlier.bitmap;
  // Positions from both requests are kept, with the earlier ones appended after the later ones.
  // Duplicates stay in the list and are dropped per byte when the write is performed.
  merged.bitmapPositions.insert(merged.bitmapPositions.end(), earlier.bitmapPositions.begin(),
                                earlier.bitmapPositions.end());
  // When the union holds both kWriteBitmap and kWriteBitmapBytes, PerformKeyboardWrite sends the
  // full bitmap and ignores the positions.
  merged.steps |= earlier.steps;
  return merged;
}

int PerformKeyboardWrite(KeyboardDeviceProtocol& protocol, const KeyboardDeviceWrite& write) {
  int result = kResultOk;
  // Only the first non-OK result is kept. The later steps still run after a failure.
  const auto keep = [&](int r) {
    if (result == kResultOk && r != kResultOk) result = r;
  };
  if (Carries(write, kWriteMacros)) keep(protocol.WriteKeyboardMacros(write.macros));
  if (Carries(write, kWriteKeys)) keep(protocol.WriteKeyboardKeys(write.keys));
  if (Carries(write, kWriteSettings)) keep(protocol.WriteKeyboardSettings(write.light, write.options));
  if (Carries(write, kWriteBitmap)) {
    keep(protocol.WriteLedBitmap(write.bitmap));
  } else if (Carries(write, kWriteBitmapBytes)) {
    // Keys in the same byte share one write.
    std::array<bool, keyboard_layout::kLedBitmapLength> sent{};
    for (std::size_t position : write.bitmapPositions) {
      // Positions past the layout are skipped, and a byte already sent is not sent again. For
      // example, two keys whose ByteOf is the same give a single WriteLedBitmapByte call.
      if (position >= keyboard_layout::kKeyPositions || sent[KeyLedBitmap::ByteOf(position)]) continue;
      sent[KeyLedBitmap::ByteOf(position)] = true;
      keep(protocol.WriteLedBitmapByte(write.bitmap, position));
    }
  }
  return result;
}

// Where() is read once here, so Where and Available never touch the service or its lock. worker_
// is declared last, so the service, the lock and the cached name exist before it is built.
QueuedKeyRepeat::QueuedKeyRepeat(std::unique_ptr<IKeyRepeatService> service, std::function<void(bool)> applied)
    : service_(std::move(service)),
      where_(service_->Where()),
      worker_(
          [this](const KeyRepeatTiming& timing) {
            const std::lock_guard lock(serviceLock_);
            // A refused apply is reported to the outcome handler as kResultNoAnswer.
            return service_->Apply(timing) ? kResultOk : kResultNoAnswer;
          },
              [applied = std::move(applied)](const WriteOutcome& outcome) {
                // The callback may be empty. When it is set, it runs on the worker's thread, not
                // the UI thread.
                if (applied) applied(outcome.result == kResultOk);
              }) {}

// Stopped in the destructor body, before service_ and the lock are destroyed, because the worker's
// apply function uses both.
QueuedKeyRepeat::~QueuedKeyRepeat() { worker_.Stop(kRepeatStopBound); }

std::optional<KeyRepeatTiming> QueuedKeyRepeat::Read() const {
  const std::lock_guard lock(serviceLock_);
  return service_->Read();
}

// False without queuing when the desktop has no setting. True means the timing was queued, not
// that it was applied; the result arrives later through the callback.
bool QueuedKeyRepeat::Apply(const KeyRepeatTiming& timing) {
  if (!Available()) return false;
  worker_.Submit(timing);
  return true;
}

}  // namespace zodez
