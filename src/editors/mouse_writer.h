#pragma once
// Where the mouse editor's device writes go. zodezctl writes at once on its
// own thread (DirectMouseWriter); the mouse page hands each write to its
// write worker (QueuedMouseWriter) so that a mouse that stops answering
// never holds the window.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/screen_info.h"
#include "protocol/zodez_protocol.h"

namespace zodez {

// One device write: the areas in the order they are sent and the whole
// profile they are built from, with the screen size the record carries.
struct MouseDeviceWrite {
  std::vector<ZodezWriteStep> steps;
  ZodezProfileValues values;
  ScreenSize screen;
  // Profile files whose waiting save (PendingSaves) the writer's thread
  // writes right after the send, so the mouse never waits for the disk.
  std::vector<std::filesystem::path> saves;
};

// Two writes not yet sent, as one: the later write's steps, then every area
// of the earlier one the later does not send. Every write carries the whole
// profile, so the later values serve both (a write that sends no macros
// carries no macro image: the earlier one's is kept); the saves of both are
// made.
MouseDeviceWrite MergeMouseWrites(MouseDeviceWrite earlier, MouseDeviceWrite later);

// The result of a write that was queued rather than sent; its outcome is
// reported later.
constexpr int kMouseWriteQueued = 2;
// The result of a write the mouse took whose profile save then failed (the
// save waits on and is tried again by the next save or reader of the file).
constexpr int kMouseSaveFailed = -900;

// Writes the saves `write` carries; kResultOk, or kMouseSaveFailed.
int WriteSaves(const MouseDeviceWrite& write);

class IMouseDeviceWriter {
 public:
  virtual ~IMouseDeviceWriter() = default;
  // The macro area size the macro image must fit (0: unknown).
  virtual std::size_t MacroCapacity() const = 0;
  // 1 when every step was written, kMouseWriteQueued when the write went
  // to a worker, otherwise the device result of the first failing step.
  virtual int Write(MouseDeviceWrite write) = 0;
  // True when Write hands the write to another thread, which then also
  // writes the profile saves it carries (saves).
  virtual bool WritesElsewhere() const { return false; }
};

// Writes on the caller's thread through the protocol object.
class DirectMouseWriter : public IMouseDeviceWriter {
 public:
  explicit DirectMouseWriter(ZodezDeviceProtocol& protocol) : protocol_(protocol) {}
  std::size_t MacroCapacity() const override { return protocol_.DeviceInfo().macroAreaSize(); }
  int Write(MouseDeviceWrite write) override {
    return protocol_.Run(write.steps, write.values, write.screen);
  }

 private:
  ZodezDeviceProtocol& protocol_;
};

}  // namespace zodez
