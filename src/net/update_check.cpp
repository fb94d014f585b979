/*
 * Checks an update server for newer versions of a fixed table of targets. The built-in table is
 * overridden row by row from settings sections, then filtered to rows with a non-zero version, the
 * last row taking the installed application version. Each target's key goes as a form body in a
 * POST to the server's /api/updates, and the JSON answer is compared with the local version in
 * decimal or hex. The day of the last check is kept in a small JSON file in the data folder.
 */
#include "net/update_check.h"

#include <json/json.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/atomic_file.h"
#include "net/http_client.h"
#include "platform/settings_store.h"

namespace zodez {
namespace {

// HttpRequest writes at most one byte less than this, so the answer stays zero-terminated for the
// strlen in CheckForUpdate.
constexpr size_t kResponseBufferBytes = 102400;
constexpr const char* kKeySection = "UpdateTarget";

// Formats one value into a 32-byte stack buffer; longer output is cut by snprintf.
std::string Format(const char* format, auto value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Leading digits of TEXT in BASE, saturating at the largest 32-bit value.
uint32_t LeadingNumber(std::string_view text, int base) {
  // Accumulates in 64 bits and clamps after every digit, so nothing overflows: in base 10,
  // "4294967296" gives 4294967295.
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      // Reading stops at the first non-digit, so "12a" in base 10 gives 12, and text starting with
      // a non-digit gives 0.
      break;
    }
    value = std::min<uint64_t>(value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit),
                               std::numeric_limits<uint32_t>::max());
  }
  return static_cast<uint32_t>(value);
}

// A string member: missing or null reads as empty; other types are refused.
bool ReadText(const Json::Value& root, const char* name, std::string& out) {
  const Json::Value& member = root[name];
  if (member.isNull()) {
    out.clear();
    return true;
  }
  if (!member.isString()) return false;
  out = member.asString();
  return true;
}

// "version" may also be an integer, read as its decimal text.
bool ReadVersionText(const Json::Value& root, std::string& out) {
  const Json::Value& member = root["version"];
  if (member.isInt64()) {
    // An integer such as 12 becomes the text "12"; a negative one keeps its minus sign.
    out = std::to_string(member.asInt64());
    return true;
  }
  if (member.isUInt64()) {
    out = std::to_string(member.asUInt64());
    return true;
  }
  return ReadText(root, "version", out);
}

bool ReadDeviceId(const Json::Value& root, int32_t& out) {
  const Json::Value& member = root["device_id"];
  if (member.isNull()) {
    out = 0;
    return true;
  }
  if (!member.isInt()) return false;  // not a number, or not an int
  out = member.asInt();
  return true;
}

bool ParseJson(std::string_view text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  // Comments in the answer are accepted and dropped instead of failing the parse.
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    // Errors are not collected; malformed text just yields false.
    return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
  } catch (const std::exception&) {  // nesting beyond the reader's limit
    return false;
  }
}

std::string LocalVersionText(int32_t version, bool hex_versions) {
  // Hex shows V plus at least four digits (256 gives V0100); decimal shows V plus the plain
  // number.
  return hex_versions ? Format("V%04x", static_cast<unsigned>(version)) : Format("V%d", version);
}

}  // namespace

std::vector<UpdateTarget> UpdateTargetTable() {
  // Key fields as filed on the update server; rows 0, 2 and 3 share a chip.
  const std::string maker = "Zentu";
  // V0 followed by the installed number, e.g. 123 gives V0123.
  const std::string application_version = Format("V0%d", ReadInstalledVersion());
  return {
      {2, 0, 0, maker, "ZD8161", "ZODEZ", "TZ610  Dozuzu Zodez:", "V0100"},
      {1, 0, 0, maker, "PBL50", "PB-LORA50", "QUINAX PB-LORA50 :", ""},
      {2, 1, 0, maker, "ZD8161", "8161", "8161", ""},
      {2, 2, 0, maker, "ZD8161", "8161", "8161", ""},
      {1, 0, 0, maker, "PBL30", "PB-LORA30", "QUINAX PB-LORA30 :", ""},
      {0, 0, 0, maker, "ALL", "T418", "VELQOR T418 Dozuzu Zodez:", application_version},
  };
}

void ApplyUpdateKeyConfiguration(std::vector<UpdateTarget>& table, const SettingsStore& settings) {
  // Each row reads the section named by kKeySection plus its index; absent keys keep the built-in
  // values.
  for (size_t row = 0; row < table.size(); ++row) {
    const std::string section = kKeySection + std::to_string(row);
    UpdateTarget& target = table[row];
    target.maker_name = settings.ReadOr(section, "MakerName", target.maker_name);
    target.chip_code = settings.ReadOr(section, "ChipCode", target.chip_code);
    target.product_key = settings.ReadOr(section, "ProductKey", target.product_key);
    if (const auto sub_kind = settings.Read(section, "SubKind")) {
      const std::string& text = *sub_kind;
      // Only one to nine plain digits are taken, so stoi cannot overflow or throw; a sign or
      // anything else leaves the built-in value.
      if (!text.empty() && text.size() < 10 &&
          text.find_first_not_of("0123456789") == std::string::npos) {
        target.sub_kind = std::stoi(text);
      }
    }
  }
}

std::vector<UpdateTarget> SelectUpdateTargets(std::vector<UpdateTarget> table,
                                              std::span<const int32_t> device_versions,
                                              int32_t installed_version) {
  std::vector<UpdateTarget> selected;
  for (size_t row = 0; row < table.size(); ++row) {
    UpdateTarget& target = table[row];
    // The last row takes the installed version; earlier rows take the device version at the same
    // index, or 0 when the span is shorter.
    if (row + 1 == table.size()) {
      target.version = installed_version;
    } else {
      target.version = row < device_versions.size() ? device_versions[row] : 0;
    }
    // Rows with version 0 are dropped: six rows with device versions {5, 0} select row 0, plus the
    // last row when installed_version is non-zero.
    if (target.version != 0) selected.push_back(std::move(target));
  }
  return selected;
}

int32_t ParseInstalledVersion(std::string_view display_version) {
  std::string digits;
  // Dots are removed first, so "1.2.3" reads as 123 and "1.10" as 110.
  for (char c : display_version) {
    if (c != '.') digits += c;
  }
  // The 32-bit saturation is clamped again to INT32_MAX so the result fits a non-negative int32_t.
  return static_cast<int32_t>(std::min<uint32_t>(LeadingNumber(digits, 10), INT32_MAX));
}

// The version text is ZODEZ_VERSION, a macro, so the number is fixed when the program is built.
int32_t ReadInstalledVersion() { return ParseInstalledVersion(ZODEZ_VERSION); }

std::string BuildUpdateKey(const UpdateTarget& target) {
  // Joined by underscores in field order: maker M, kind 2, chip C, product P and sub_kind 1 give
  // M_2_C_P_1.
  return target.maker_name + "_" + std::to_string(target.kind) + "_" + target.chip_code + "_" +
         target.product_key + "_" + std::to_string(target.sub_kind);
}

bool ParseUpdateAnswer(std::string_view answer, int32_t local_version, bool hex_versions,
                       UpdateInfo& info) {
  // Only the text before the first NUL is parsed, so the zero-filled tail of a response buffer is
  // ignored.
  answer = answer.substr(0, answer.find('\0'));
  Json::Value root;
  if (!ParseJson(answer, root) || !root.isObject()) return false;
  // Fields are parsed into a copy, so INFO keeps its previous contents whenever any field is
  // refused.
  UpdateInfo parsed = info;
  std::string version;
  if (!ReadText(root, "path", parsed.download_path) || !ReadText(root, "name", parsed.title) ||
      !ReadText(root, "version_name", parsed.version_name) || !ReadVersionText(root, version) ||
      !ReadDeviceId(root, parsed.device_id)) {
    return false;
  }
  parsed.server_version_text = "V" + version;
  // Read in the same base as the local version; in hex, "1a" gives 26.
  const uint32_t server_version = LeadingNumber(version, hex_versions ? 16 : 10);
  parsed.local_version_text = LocalVersionText(local_version, hex_versions);
  // In decimal mode the displayed server version is the version_name text, not V plus the number.
  if (!hex_versions) parsed.server_version_text = parsed.version_name;
  // Compared as signed numbers, as the server files them.
  parsed.status = static_cast<int32_t>(server_version) > local_version ? kUpdateStatusNewer
                                                                        : kUpdateStatusCurrent;
  info = std::move(parsed);
  return true;
}

UpdateServer UpdateServerFromSettings(const SettingsStore& settings) {
  // An absent Host yields an empty host, which CheckForUpdate treats as nothing configured.
  return {settings.ReadOr("Update", "Host", "")};
}

UpdateInfo CheckForUpdate(const UpdateServer& server, const std::string& key, int32_t version,
                          bool hex_versions, std::stop_token stop) {
  UpdateInfo info;
  if (server.host.empty()) {
    info.title = kNoLinkServerMarker;  // nothing configured: nothing sent
    return info;
  }
  const std::string url = "http://" + server.host + "/api/updates";
  // With hex versions the number goes in lower-case hex without a prefix, e.g. 256 as 100.
  std::string body = "app_key=" + key + "&version=" +
                     (hex_versions ? Format("%x", static_cast<unsigned>(version))
                                   : std::to_string(version));
  body.push_back('\0');  // the server reads the body as a C string

  std::vector<char> response(kResponseBufferBytes, '\0');
  // Each request starts from the default HTTP settings with the last error cleared, which the
  // silence test below relies on.
  ResetHttpClientSettings();
  const int32_t received =
      HttpRequest("POST", url,
                  std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                  response, stop);
  const std::string_view text(response.data(), std::strlen(response.data()));
  // With nothing received, the buffer text becomes the title; it holds the no-link marker when no
  // server was reached.
  if (received == 0) info.title = std::string(text);
  if (received < 0 || (received == 0 && text.empty() && HttpLastError() != 0)) {
    // Could not start, or silence: no server answered this target.
    info.title = kNoLinkServerMarker;
    return info;
  }
  // A refused answer leaves INFO as it stands here, with its default status.
  ParseUpdateAnswer(text, version, hex_versions, info);
  return info;
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Month and day carry no leading zero: month 3, day 7 end the text with -3-7.
  std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

std::optional<std::string> ReadLastCheckedDate(const std::filesystem::path& data_folder) {
  std::ifstream in(data_folder / kUpdateTimeFileName, std::ios::binary);
  // A missing file, bad JSON, or a value of another type all read as no stored date.
  if (!in) return std::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  Json::Value root;
  if (!ParseJson(content.str(), root) || !root.isObject()) return std::nullopt;
  const Json::Value& last = root["updatelasttime"];
  if (!last.isObject() || !last["value"].isString()) return std::nullopt;
  return last["value"].asString();
}

bool WriteLastCheckedDate(const std::filesystem::path& data_folder, const std::string& date) {
  Json::Value root(Json::objectValue);
  root["updatelasttime"]["value"] = date;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  // Three-space indentation and a final newline; the file holds only updatelasttime.value.
  std::string text = Json::writeString(builder, root) + "\n";
  std::error_code error;
  std::filesystem::create_directories(data_folder, error);
  // A folder that cannot be created fails before any write is tried.
  return !error && WriteFileAtomic(data_folder / kUpdateTimeFileName, text);
}

std::string LoadOrInitLastCheckedDate(const std::filesystem::path& data_folder,
                                      const std::string& today) {
  // Without a readable stored date, TODAY is stored and returned; a failed write is not reported,
  // and the next call tries again.
  if (auto stored = ReadLastCheckedDate(data_folder)) return *stored;
  WriteLastCheckedDate(data_folder, today);
  return today;
}

}  // namespace zodez
