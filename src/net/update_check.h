// The update check: asks the vendor update server, once per known product,
// whether a newer application or firmware exists.
//
// The product list is a fixed table; the caller fills in the versions it
// knows (connected devices' HID version numbers, the installed application)
// and starts an UpdateCheckWorker, which reports placeholder items, then one
// result per target, then an overall state, through an IUpdateResultSink.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

class SettingsStore;

struct UpdateTarget {
  int32_t kind = 0;      // 0: the application (decimal versions); 1, 2: firmware (hexadecimal)
  int32_t sub_kind = 0;  // part of the key
  int32_t version = 0;   // 0: unknown (device not connected, application not installed)
  std::string maker_name;
  std::string chip_code;  // "ALL" marks the application row
  std::string product_key;
  std::string display_name;
  std::string version_text;  // shown for the application when its check fails
};

inline constexpr int kUpdateTargetRows = 6;
inline constexpr int kApplicationTargetRow = 5;

// The six products, in the order the caller's device rows use, with the key
// fields agreed with the server and version 0.
std::vector<UpdateTarget> UpdateTargetTable();

// Overrides the key fields of each row from the "UpdateTarget<row>" sections
// of the settings (MakerName, ChipCode, ProductKey, SubKind); missing or
// malformed values keep the table's.
void ApplyUpdateKeyConfiguration(std::vector<UpdateTarget>& table, const SettingsStore& settings);

// The rows to check: device row k gets DEVICE_VERSIONS[k] (0 when no device
// stands behind it; missing entries count as 0), the last row gets
// INSTALLED_VERSION; rows still at version 0 are left out.
std::vector<UpdateTarget> SelectUpdateTargets(std::vector<UpdateTarget> table,
                                              std::span<const int32_t> device_versions,
                                              int32_t installed_version);

// "1.0.4" -> 104: dots removed, then the leading decimal digits (none: 0).
int32_t ParseInstalledVersion(std::string_view display_version);

// The version compiled into the program, as ParseInstalledVersion reads it.
int32_t ReadInstalledVersion();

// maker_kind_chip_product_subkind, fields as they are.
std::string BuildUpdateKey(const UpdateTarget& target);

// Update list item statuses set by the check.
inline constexpr int32_t kUpdateStatusNewer = 1;
inline constexpr int32_t kUpdateStatusConfirmed = 3;
inline constexpr int32_t kUpdateStatusCurrent = 7;  // up to date, or the check failed

// Overall states of a check.
inline constexpr int kUpdateStateChecking = 0;
inline constexpr int kUpdateStateUpdateAvailable = 1;
inline constexpr int kUpdateStateNoServer = 2;  // some target got no answer, none offered an update
inline constexpr int kUpdateStateUpToDate = 4;

struct UpdateInfo {
  int32_t status = 0;
  int32_t device_id = 0;
  std::string title;  // carries "NO_LINK_SERVER" between request and evaluation
  std::string local_version_text;
  std::string version_name;
  std::string server_version_text;
  std::string download_path;

  bool operator==(const UpdateInfo&) const = default;
};

// Reads a server answer (the text up to its first zero byte) into INFO.
// Anything but a JSON object whose members have the expected types leaves
// INFO as it was and returns false.
bool ParseUpdateAnswer(std::string_view answer, int32_t local_version, bool hex_versions,
                       UpdateInfo& info);

// Where the check goes: the server host ("name" or "name:port"); empty means
// no server is configured and nothing is sent.
struct UpdateServer {
  std::string host;
};

// The host from the "Update" section's "Host" value of the settings.
UpdateServer UpdateServerFromSettings(const SettingsStore& settings);

// One request to the server: POST app_key=KEY&version=V (V hexadecimal when
// HEX_VERSIONS) with a terminating zero byte, then the answer read as above.
// A server that could not be reached, a request that could not start and one
// that got no answer (silence until the receive timeout, a dropped connection)
// give the title "NO_LINK_SERVER"; any complete answer, even an empty one or an
// error page, is an answer.
UpdateInfo CheckForUpdate(const UpdateServer& server, const std::string& key, int32_t version,
                          bool hex_versions, std::stop_token stop = {});

// "updatetime.config" in the per-user data folder: the day of the last check.
inline constexpr const char* kUpdateTimeFileName = "updatetime.config";

// "2019-3-7" for the local date now.
std::string TodayText();

// The stored date text; nothing when the file or the value is missing or
// unreadable.
std::optional<std::string> ReadLastCheckedDate(const std::filesystem::path& data_folder);

// Writes DATE as the day of the last check (folder created when missing,
// file replaced atomically). False when it could not be written.
bool WriteLastCheckedDate(const std::filesystem::path& data_folder, const std::string& date);

// The remembered last-checked date: the stored one, or TODAY, which is then
// stored (a failure to store it is silent).
std::string LoadOrInitLastCheckedDate(const std::filesystem::path& data_folder,
                                      const std::string& today);

}  // namespace zodez
