/*
 * Runs the update check synchronously with a sink that records one row per refreshed target and
 * the last state set, then renders those rows as a padded text table. RunUpdateCheck drives
 * ReportSink, so rows arrive in target order and the state is whatever the final SetUpdateStatus
 * call gave. A stop before the end leaves the rows gathered so far, with the state still at
 * checking.
 */
#include "net/update_report.h"

#include <algorithm>
#include <array>

#include "net/update_worker.h"

namespace zodez {
namespace {

// Keeps the refreshed items and the last state; placeholders are not needed.
class ReportSink final : public IUpdateResultSink {
 public:
  explicit ReportSink(UpdateReport& report) : report_(report) {}
  void SetUpdateStatus(int state) override { report_.state = state; }
  void AddUpdateItem(const UpdateInfo&) override {}
  void RefreshUpdateItem(const UpdateInfo& info, int) override {
    report_.rows.push_back(
        {info.title, info.local_version_text, info.server_version_text, info.status});
  }
  void OfferUpdate(int) override {}

 private:
  UpdateReport& report_;
};

std::string PadRight(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

}  // namespace

UpdateReport RunUpdateReport(const UpdateServer& server, const std::vector<UpdateTarget>& targets,
                             std::stop_token stop) {
  UpdateReport report;
  ReportSink sink(report);
  // An empty data folder keeps the check from writing the last-checked date.
  RunUpdateCheck(targets, UpdateCheckOptions{.server = server, .data_folder = {}}, sink, stop);
  return report;
}

std::string UpdateStatusName(const UpdateReportRow& row) {
  switch (row.status) {
    case 1:
    case 2: return "update available";
    case 3: return "confirmed";
    // Status 7 covers both outcomes; an empty server version tells the unanswered case apart.
    case 7: return row.server_version.empty() ? "no answer" : "up to date";
    default: return "status " + std::to_string(row.status);
  }
}

std::string UpdateStateName(int state) {
  switch (state) {
    case kUpdateStateChecking: return "checking";
    case kUpdateStateUpdateAvailable: return "update available";
    case kUpdateStateNoServer: return "no server answered";
    case kUpdateStateUpToDate: return "up to date";
    default: return "unknown";
  }
}

std::string FormatUpdateReport(const UpdateReport& report) {
  const std::array<std::string, 4> header = {"TARGET", "LOCAL", "SERVER", "STATUS"};
  std::vector<std::array<std::string, 4>> lines = {header};
  for (const UpdateReportRow& row : report.rows) {
    lines.push_back({row.target, row.local_version, row.server_version, UpdateStatusName(row)});
  }
  // Only the first three columns are measured and padded, to two spaces past their widest cell;
  // the status column ends the line unpadded. For example, targets no longer than "TARGET" give
  // width 6, so each first cell fills 8 characters.
  std::array<size_t, 3> widths{};
  for (const auto& line : lines) {
    for (size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], line[column].size());
    }
  }
  std::string text;
  for (const auto& line : lines) {
    for (size_t column = 0; column < widths.size(); ++column) {
      text += PadRight(line[column], widths[column] + 2);
    }
    text += line[3] + "\n";
  }
  text += "state " + std::to_string(report.state) + ": " + UpdateStateName(report.state) + "\n";
  return text;
}

}  // namespace zodez
