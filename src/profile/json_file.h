#pragma once
// File helpers shared by every JSON file of the program (profiles, profile
// list, macro and light libraries), the time-stamp identifiers that name
// profiles and library entries, the UTF-8 <-> wide text conversions, and a
// small set of accessors that never throw on a value of the wrong type.

#include <json/value.h>

#include "platform/atomic_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zodez {

// Files larger than this are not read (a profile is a few kilobytes).
inline constexpr std::uintmax_t kMaxJsonFileBytes = 16u * 1024u * 1024u;
// Nesting deeper than this is refused by the parser instead of recursing.
inline constexpr int kMaxJsonDepth = 64;

// The whole file, or an empty string when it is missing, not a regular file,
// unreadable or larger than kMaxJsonFileBytes.
std::string readjsonFile(const std::filesystem::path& path);

inline constexpr int kJsonWritten = 0;
inline constexpr int kJsonWriteFailed = 1;
// Renders value as indented UTF-8 JSON followed by "\n" and writes it with
// WriteFileAtomic (platform/atomic_file.h). Returns kJsonWritten or kJsonWriteFailed.
[[nodiscard]] int wirtejsonFile(const std::filesystem::path& path, const Json::Value& value);

// The indented text wirtejsonFile writes (without the final "\n").
std::string RenderJson(const Json::Value& value);

// Parses text (comments allowed and kept); null when it is not one complete
// JSON value, nests deeper than kMaxJsonDepth or is too large. Never throws.
Json::Value ParseJsonText(std::string_view text);

// The parsed file, or null when it is missing, unreadable or not JSON.
Json::Value ReadJsonDocument(const std::filesystem::path& path);

// What tells one version of a file from another without reading it: the
// inode (every atomic write makes a new one), size and modification time. Two equal
// stamps mean the file was not replaced or rewritten in between.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// None when the file is missing or cannot be looked at.
std::optional<FileStamp> StampOfFile(const std::filesystem::path& path);

// --- time-stamp identifiers ("2019_03_07_14_05_09_042") ---

// Formats the local time of t as "%d_%02d_%02d_%02d_%02d_%02d_%03d".
std::string FormatTimeStampId(std::chrono::system_clock::time_point t);

// Hands out time-stamp identifiers that never repeat for one source and never
// name a file that already exists in the given folder. The clock is
// replaceable so tests can freeze time.
class TimeStampIdSource {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  TimeStampIdSource();
  explicit TimeStampIdSource(Clock clock);

  // A new identifier; when folder is not empty, folder / (id + extension)
  // does not exist yet.
  std::string Next(const std::filesystem::path& folder = {}, std::string_view extension = {});

 private:
  Clock clock_;
  std::mutex mutex_;
  std::chrono::system_clock::time_point last_{};
  std::set<std::string> issued_;
};

// Identifiers from the process-wide source.
std::string MakeTimeStampId();
std::string MakeTimeStampId(const std::filesystem::path& folder, std::string_view extension);

// --- text ---

// Wide text to UTF-8; code points that are not Unicode scalars become U+FFFD.
std::string NarrowText(std::wstring_view text);
// UTF-8 to wide text; every byte that does not start a valid UTF-8 sequence
// is read as the Latin-1 character of that byte.
std::wstring WidenText(std::string_view bytes);

// --- accessors: a value of the wrong type reads as absent ---

// The member of an object, or a null value when v is not an object.
const Json::Value& JsonMember(const Json::Value& v, const char* key);
// Element i of an array, or a null value.
const Json::Value& JsonElement(const Json::Value& v, Json::ArrayIndex i);
// Number of elements when v is an array, else 0.
Json::ArrayIndex JsonArraySize(const Json::Value& v);
// An integral number (an integral double included) or fallback.
std::int64_t JsonInt(const Json::Value& v, std::int64_t fallback = 0);
// The low byte, or the low 16 bits, of an integral member (0 when absent):
// profiles keep a device's bytes and words as plain JSON numbers.
std::uint8_t JsonByteMember(const Json::Value& object, const char* key);
std::uint16_t JsonWordMember(const Json::Value& object, const char* key);
// A boolean, or a number read as "not zero", or fallback.
bool JsonBool(const Json::Value& v, bool fallback = false);
// A string or fallback.
std::string JsonString(const Json::Value& v, std::string_view fallback = {});

// Member key of v for writing; v becomes an object first when it is not one.
Json::Value& JsonObjectMember(Json::Value& v, const char* key);
// Element i of v for writing; v becomes an array first when it is not one.
Json::Value& JsonArrayElement(Json::Value& v, Json::ArrayIndex i);

}  // namespace zodez
