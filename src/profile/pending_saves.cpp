#include "profile/pending_saves.h"

#include <vector>

#include "platform/atomic_file.h"
#include "profile/profile_paths.h"

namespace zodez {
namespace {

std::filesystem::path Key(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

}  // namespace

PendingSaves& PendingSaves::Instance() {
  static PendingSaves saves;
  return saves;
}

void PendingSaves::Put(const std::filesystem::path& path, std::string text) {
  std::lock_guard lock(mutex_);
  waiting_[Key(path)] = std::move(text);
  CountOutstanding();
}

PendingSaveResult PendingSaves::Write(const std::filesystem::path& given) {
  const std::filesystem::path path = Key(given);
  // Held across the write: a flush that finds nothing waiting must still
  // wait for a save already taken, or it would read the older file.
  std::lock_guard writing(write_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(path);
    if (it == waiting_.end()) return PendingSaveResult::kNothing;
    text = std::move(it->second);
    waiting_.erase(it);
    writing_ = true;
    CountOutstanding();
  }
  SweepProfileFolder(path.parent_path());  // as every profile write does
  const bool written = WriteFileAtomic(path, text);
  std::lock_guard lock(mutex_);
  writing_ = false;
  if (!written) waiting_.try_emplace(path, std::move(text));  // a newer text, if one came, wins
  CountOutstanding();
  if (!written) return PendingSaveResult::kFailed;
  if (const std::optional<FileStamp> stamp = StampOfFile(path))
    written_[path] = *stamp;
  else
    written_.erase(path);
  return PendingSaveResult::kWritten;
}

bool PendingSaves::FlushAll() {
  std::vector<std::filesystem::path> paths;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [path, text] : waiting_) paths.push_back(path);
  }
  bool all = true;
  for (const std::filesystem::path& path : paths) all = Write(path) != PendingSaveResult::kFailed && all;
  // A save taken by a worker just before the look above is finished too.
  std::lock_guard writing(write_mutex_);
  return all;
}

bool PendingSaves::WroteStamp(const std::filesystem::path& path, const FileStamp& stamp) const {
  std::lock_guard lock(mutex_);
  auto it = written_.find(Key(path));
  return it != written_.end() && it->second == stamp;
}

}  // namespace zodez
