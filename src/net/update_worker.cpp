/*
 * Runs the update check, either inline through RunUpdateCheck or on a std::jthread owned by
 * UpdateCheckWorker, and reports through a result sink. Placeholders go out first, then each
 * target is requested in turn and unanswered ones fall back to placeholder values; the offers and
 * the overall state come last. The worker's finished flag, guarded by a mutex and signalled
 * through a condition variable, lets Stop wait a bounded time before joining.
 */
#include "net/update_worker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "net/http_client.h"

namespace zodez {
namespace {

constexpr const char* kApplicationTitle = "VELQOR T418 Dozuzu Zodez:";

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string PlaceholderTitle(const UpdateTarget& target) {
  return SameTextIgnoringCase(target.chip_code, "ALL") ? kApplicationTitle : target.display_name;
}

std::string HexVersionText(int32_t version) {
  char text[16];
  // Lower-case hexadecimal, at least four digits: version 0x100 gives "V0100".
  std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(version));
  return text;
}

UpdateInfo Placeholder(const UpdateTarget& target) {
  UpdateInfo info;
  info.title = PlaceholderTitle(target);
  info.local_version_text =
      target.kind == 0 ? "V0" + std::to_string(target.version) : HexVersionText(target.version);
  info.status = kUpdateStatusCurrent;
  return info;
}

// An answer without a title is no answer: the item keeps its placeholder
// versions and shows "up to date".
void UsePlaceholderWhenUnanswered(const UpdateTarget& target, UpdateInfo& info) {
  if (!info.title.empty()) return;
  info.title = PlaceholderTitle(target);
  info.local_version_text = target.kind == 0 ? target.version_text : HexVersionText(target.version);
  info.server_version_text.clear();
  info.status = kUpdateStatusCurrent;
}

}  // namespace

void RunUpdateCheck(const std::vector<UpdateTarget>& targets, const UpdateCheckOptions& options,
                    IUpdateResultSink& sink, std::stop_token stop) {
  if (stop.stop_requested()) return;
  sink.SetUpdateStatus(kUpdateStateChecking);
  for (const UpdateTarget& target : targets) sink.AddUpdateItem(Placeholder(target));

  size_t failures = 0;
  std::vector<int32_t> statuses;
  for (size_t k = 0; k < targets.size(); ++k) {
    const UpdateTarget& target = targets[k];
    UpdateInfo info =
        CheckForUpdate(options.server, BuildUpdateKey(target), target.version, target.kind != 0, stop);
    if (stop.stop_requested()) return;
    // The marker test ignores case; clearing the title then sends the item through the placeholder
    // path below.
    const bool answered = !SameTextIgnoringCase(info.title, kNoLinkServerMarker);
    if (!answered) {
      ++failures;
      info.title.clear();
    }
    UsePlaceholderWhenUnanswered(target, info);
    // Whatever the answer's title, the refreshed item carries the table's display name.
    info.title = target.display_name;
    statuses.push_back(info.status);
    sink.RefreshUpdateItem(info, static_cast<int>(k));
    // The day of the last check is the day a server last answered.
    if (answered && !options.data_folder.empty()) {
      WriteLastCheckedDate(options.data_folder, TodayText());
    }
  }

  bool update_exists = false;
  for (size_t k = 0; k < statuses.size(); ++k) {
    // Status 0 counts as no update, as does 7; indices follow target order, so they match the
    // items the sink added.
    if (statuses[k] != kUpdateStatusCurrent && statuses[k] != 0) {
      sink.OfferUpdate(static_cast<int>(k));
      update_exists = true;
    }
  }
  // "Up to date" needs every target answered: one that stayed silent may
  // have an update nobody heard of.
  if (update_exists) {
    sink.SetUpdateStatus(kUpdateStateUpdateAvailable);
  } else if (failures > 0 || targets.empty()) {
    sink.SetUpdateStatus(kUpdateStateNoServer);
  } else {
    sink.SetUpdateStatus(kUpdateStateUpToDate);
  }
}

UpdateCheckWorker::UpdateCheckWorker(std::vector<UpdateTarget> targets, UpdateCheckOptions options,
                                     IUpdateResultSink& sink)
    : targets_(std::move(targets)), options_(std::move(options)), sink_(sink) {}

UpdateCheckWorker::~UpdateCheckWorker() { Stop(); }

void UpdateCheckWorker::Start() {
  // A running thread makes Start a no-op; after Stop has joined, Start runs the check again.
  if (thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    finished_ = false;
  }
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

bool UpdateCheckWorker::Finished() const {
  const std::lock_guard lock(mutex_);
  return finished_;
}

bool UpdateCheckWorker::Stop(std::chrono::milliseconds wait) {
  if (!thread_.joinable()) return true;
  thread_.request_stop();
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups and a run that finished before the wait. On a timeout
  // the thread stays unjoined; thread_, declared last, is destroyed first and, as a jthread,
  // requests stop and joins.
  if (!finished_changed_.wait_for(lock, wait, [this] { return finished_; })) return false;
  lock.unlock();
  thread_.join();
  return true;
}

void UpdateCheckWorker::Run(std::stop_token stop) {
  RunUpdateCheck(targets_, options_, sink_, stop);
  const std::lock_guard lock(mutex_);
  // Set under the lock so a Stop waiting on the condition variable cannot miss it.
  finished_ = true;
  finished_changed_.notify_all();
}

}  // namespace zodez
