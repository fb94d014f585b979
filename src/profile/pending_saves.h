#pragma once
// Profile saves written off the UI thread. A page whose device writes go to
// a worker renders its profile and leaves the text here (Put); the worker
// writes it right after it sends to the device (Write), so neither the
// window nor the device waits for the disk. A text that cannot be written
// waits on for the next try.
//
// Whatever else reads, writes or removes a profile file first calls
// FlushPendingSave for it (the JSON file helpers do), so nobody sees a file
// older than the window or has a newer file overwritten by an older save.
// Paths are compared as absolute, lexically normal paths.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "profile/json_file.h"

namespace zodez {

enum class PendingSaveResult { kNothing, kWritten, kFailed };

class PendingSaves {
 public:
  static PendingSaves& Instance();

  // The text path is to hold; replaces a text still waiting for it.
  void Put(const std::filesystem::path& path, std::string text);
  // Writes the text waiting for path, if any. A text that could not be
  // written waits on (unless a newer one came), so a later flush retries.
  PendingSaveResult Write(const std::filesystem::path& path);
  // Writes every waiting text; false when one failed.
  bool FlushAll();
  // A text waits or is being written.
  bool AnyWaiting() const { return outstanding_.load(std::memory_order_acquire) != 0; }
  // True when the file at path is the last one written here (so a document
  // remembered by the one who put the text is still the file's).
  bool WroteStamp(const std::filesystem::path& path, const FileStamp& stamp) const;

 private:
  mutable std::mutex mutex_;  // guards the maps
  std::mutex write_mutex_;    // file writes one at a time, in the order taken
  std::map<std::filesystem::path, std::string> waiting_;
  std::map<std::filesystem::path, FileStamp> written_;
  bool writing_ = false;
  std::atomic<std::size_t> outstanding_{0};  // waiting_.size(), plus one while writing
  void CountOutstanding() { outstanding_.store(waiting_.size() + (writing_ ? 1 : 0), std::memory_order_release); }
};

// Writes the save waiting for path (and waits for one being written);
// costs one atomic load when none waits.
inline void FlushPendingSave(const std::filesystem::path& path) {
  PendingSaves& saves = PendingSaves::Instance();
  if (saves.AnyWaiting()) (void)saves.Write(path);
}

}  // namespace zodez
