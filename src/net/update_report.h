// The update check as a one-shot report, for front ends without a window
// (zodezctl's "update check"): runs the whole check on the calling thread and
// returns one row per target plus the overall state.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "net/update_check.h"

namespace zodez {

struct UpdateReportRow {
  std::string target;          // the table's display name
  std::string local_version;   // as the list shows it, e.g. "V0100" or "V104"
  std::string server_version;  // empty when the server gave no usable answer
  int32_t status = 0;          // kUpdateStatusNewer or kUpdateStatusCurrent
};

struct UpdateReport {
  std::vector<UpdateReportRow> rows;  // in target order
  int state = kUpdateStateChecking;   // kUpdateStateUpdateAvailable, ...NoServer or ...UpToDate
};

// Checks TARGETS (already carrying their local versions, see
// SelectUpdateTargets) against SERVER. Nothing is written to disk. An empty
// host sends nothing and gives state 2.
UpdateReport RunUpdateReport(const UpdateServer& server, const std::vector<UpdateTarget>& targets,
                             std::stop_token stop = {});

// Short words for a row's status and the overall state.
std::string UpdateStatusName(const UpdateReportRow& row);
std::string UpdateStateName(int state);

// The report as an aligned text table with a closing state line.
std::string FormatUpdateReport(const UpdateReport& report);

}  // namespace zodez
