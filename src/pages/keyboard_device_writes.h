#pragma once
// The keyboard page's device work off the UI thread.
//
// Device writes: a request carries the areas to write and a snapshot of what
// the profile holds for them; the page's write worker keeps only the latest
// waiting request, merged with the one it replaces so no area is lost, and
// performs it on the page's keyboard protocol.
//
// Key repeat: the desktop's setting is applied by a worker of its own that
// keeps the latest timing, so a slow settings daemon never holds the UI.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "editors/write_worker.h"
#include "platform/key_repeat.h"
#include "protocol/keyboard_protocol.h"

namespace zodez {

enum KeyboardWriteStep : unsigned {
  kWriteMacros = 1u << 0,
  kWriteKeys = 1u << 1,
  kWriteSettings = 1u << 2,
  kWriteBitmap = 1u << 3,       // the 21 bitmap bytes
  kWriteBitmapBytes = 1u << 4,  // the bitmap bytes of `bitmapPositions`
};

struct KeyboardDeviceWrite {
  unsigned steps = 0;
  MacroImage macros;
  std::vector<KeyListEntry> keys;  // entry k for position k
  LightSettings light;
  KeyboardOptions options;
  KeyLedBitmap bitmap;
  std::vector<std::size_t> bitmapPositions;
};

// The areas of both; the values of the later where it carries them.
KeyboardDeviceWrite MergeKeyboardWrites(KeyboardDeviceWrite earlier, KeyboardDeviceWrite later);
// Macros, keys, settings, then the bitmap; every step is tried, the result
// is 1 or the first failure.
int PerformKeyboardWrite(KeyboardDeviceProtocol& protocol, const KeyboardDeviceWrite& write);

// The key repeat service behind a worker: Read asks the service directly
// (reading a setting does not wait on a device), Apply hands the timing to
// the worker and says only whether the desktop has a setting to take it.
// The service is used by one thread at a time (an X connection is not
// shared between threads): a Read waits for an apply under way.
class QueuedKeyRepeat : public IKeyRepeatService {
 public:
  // `applied` gets each outcome (true applied) on the worker's thread.
  QueuedKeyRepeat(std::unique_ptr<IKeyRepeatService> service, std::function<void(bool)> applied);
  ~QueuedKeyRepeat() override;

  std::optional<KeyRepeatTiming> Read() const override;
  bool Apply(const KeyRepeatTiming& timing) override;
  std::string Where() const override { return where_; }
  bool Available() const { return where_ != "nowhere"; }

 private:
  std::unique_ptr<IKeyRepeatService> service_;
  mutable std::mutex serviceLock_;
  std::string where_;
  WriteWorker<KeyRepeatTiming> worker_;
};

}  // namespace zodez
