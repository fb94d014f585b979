/*
 * Keeps one process-wide trace switch, read from ZODEZ_LOG at first use and overridable by
 * SetLogEnabled, and writes each trace under a mutex as a single line to standard error.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zodez {
namespace {

bool EnabledByEnvironment() {
  const char* value = std::getenv("ZODEZ_LOG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& EnabledFlag() {
  // A function-local static, so the environment is read only once, at the first call of any of the
  // three functions.
  static std::atomic<bool> enabled{EnabledByEnvironment()};
  return enabled;
}

}  // namespace

bool LogEnabled() { return EnabledFlag().load(std::memory_order_relaxed); }

void SetLogEnabled(bool enabled) { EnabledFlag().store(enabled, std::memory_order_relaxed); }

void LogTrace(std::string_view category, std::string_view text) {
  if (!LogEnabled()) return;
  std::string line;
  line.reserve(category.size() + text.size() + 4);
  line.append("[").append(category).append("] ").append(text).append("\n");
  static std::mutex writeLock;
  // The line is built before locking, so only the write itself is serialised.
  std::lock_guard<std::mutex> lock(writeLock);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace zodez
