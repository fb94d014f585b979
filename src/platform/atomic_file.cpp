/*
 * Replaces a file's contents all at once. The bytes go to a temporary file in the same folder,
 * which is synced, closed and renamed over the target, and then the folder is synced. A test hook
 * can fail any step. SweepStaleTempFiles removes old temporary files left by writes that never
 * reached the rename, recognising them by name.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <mutex>
#include <string>
#include <utility>

namespace zodez {
namespace {

std::mutex g_fault_mutex;
WriteFaultHook g_fault_hook;

// The hook is called while the mutex is held; with no hook set, no step fails.
bool FaultAt(WriteStep step) {
  std::lock_guard lock(g_fault_mutex);
  return g_fault_hook && g_fault_hook(step);
}

// write may take fewer bytes than offered, so the loop sends the rest; an interrupted call is
// retried.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  // A path with no folder part, such as "a.json", has an empty parent, which means the current
  // folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool synced = ::fsync(dir) == 0;
  ::close(dir);
  return synced;
}

bool IsTempLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void SetWriteFaultHookForTesting(WriteFaultHook hook) {
  std::lock_guard lock(g_fault_mutex);
  g_fault_hook = std::move(hook);
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp_name = path.string() + std::string(kAtomicTempInfix) + "XXXXXX";
  if (FaultAt(WriteStep::CreateTemp)) return false;
  // mkostemp fills in the trailing XXXXXX. The temporary file sits beside the target, so the
  // rename stays within one filesystem.
  const int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  bool ok = !FaultAt(WriteStep::Write) && WriteAll(fd, bytes);
  ok = ok && !FaultAt(WriteStep::SyncFile) && ::fsync(fd) == 0;
  // close runs even after an earlier failure, and a failed close also fails the write.
  ok = (::close(fd) == 0) && ok;
  ok = ok && !FaultAt(WriteStep::Rename) && ::rename(temp_name.c_str(), path.c_str()) == 0;
  // On any failure the temporary file is removed, and the target still holds its old contents.
  if (!ok) {
    ::unlink(temp_name.c_str());
    return false;
  }
  // The new file is in place; a failed folder sync means it may not survive
  // a power loss, which the caller should hear about.
  return !FaultAt(WriteStep::SyncFolder) && SyncFolder(path.parent_path());
}

bool IsAtomicTempName(std::string_view fileName) {
  const std::size_t suffix = kAtomicTempInfix.size() + kAtomicTempRandomChars;
  if (fileName.size() <= suffix) return false;  // the target's own name is not empty
  const std::string_view tail = fileName.substr(fileName.size() - suffix);
  if (tail.substr(0, kAtomicTempInfix.size()) != kAtomicTempInfix) return false;
  for (char c : tail.substr(kAtomicTempInfix.size())) {
    if (!IsTempLetter(c)) return false;
  }
  return true;
}

std::size_t SweepStaleTempFiles(const std::filesystem::path& folder, std::chrono::seconds minAge) {
  namespace fs = std::filesystem;
  std::size_t removed = 0;
  std::error_code error;
  const auto cutoff = fs::file_time_type::clock::now() - minAge;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    if (!IsAtomicTempName(it->path().filename().string())) continue;
    // is_regular_file follows symbolic links, so links are excluded separately.
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    const auto changed = fs::last_write_time(it->path(), entryError);
    // Files changed after the cutoff are kept, since they may belong to a write still in progress.
    if (entryError || changed > cutoff) continue;
    if (fs::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

}  // namespace zodez
