/*
 * Implements the JSON file helpers: capped reading, parsing with comments and a depth limit,
 * rendering with atomic writes, file stamps, time-stamp identifiers, UTF-8/wide conversion and
 * accessors that tolerate wrong types. Both readjsonFile and wirtejsonFile call FlushPendingSave
 * on the path first, so a deferred save for that file is settled before it is read or replaced.
 * Identifiers come from one process-wide TimeStampIdSource, whose mutex serialises Next. The read
 * accessors hand back a shared static null for anything absent or of the wrong type instead of
 * throwing.
 */
#include "profile/json_file.h"

#include "profile/pending_saves.h"

#include <json/reader.h>
#include <json/writer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

namespace zodez {
namespace {

// Closes a descriptor on scope exit.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int get() const { return fd_; }
  // The descriptor is set to -1 whatever close returns, so the destructor never closes it a second
  // time; the result lets a caller check an explicit close.
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

const Json::Value& NullValue() {
  // One static null is returned by reference, so JsonMember and JsonElement can hand back a const
  // reference that stays valid after they return.
  static const Json::Value null_value;
  return null_value;
}

// Encodes one code point as 1 to 4 bytes, e.g. U+00E9 becomes 0xC3 0xA9 (0xC0 | 3, 0x80 | 0x29);
// NarrowText passes only scalar values here.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view bytes, std::size_t i, char32_t& out) {
  // The lead byte selects the length, the payload bits and the smallest value that length may
  // encode; e.g. 0xC0 0x80 decodes to 0, below min 0x80, so this overlong form is rejected.
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid, so no byte past the end is read.
  if (i + len > bytes.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return len;
}

}  // namespace

std::string readjsonFile(const std::filesystem::path& path) {
  FlushPendingSave(path);
  // O_NONBLOCK keeps open from waiting on a FIFO or device, which fstat below then refuses as not
  // a regular file; O_CLOEXEC keeps the descriptor out of child processes.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return {};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // The size is checked before reading and again at each read, because the file can grow between
  // fstat and the reads.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxJsonFileBytes) return {};
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried; any other error gives the empty string, the
      // same as a missing file.
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxJsonFileBytes) return {};
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string RenderJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  builder["commentStyle"] = "All";
  return Json::writeString(builder, value);
}

int wirtejsonFile(const std::filesystem::path& path, const Json::Value& value) {
  FlushPendingSave(path);  // an older save must not land over this file later
  std::string text = RenderJson(value);
  text += '\n';
  return WriteFileAtomic(path, text) ? kJsonWritten : kJsonWriteFailed;
}

Json::Value ParseJsonText(std::string_view text) {
  // Empty text, which readjsonFile returns on every failure, gives null without building a reader.
  if (text.empty() || text.size() > kMaxJsonFileBytes) return Json::Value();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  // Trailing text after the first value fails the parse, e.g. "{} {}" gives null.
  builder["failIfExtra"] = true;
  builder["stackLimit"] = kMaxJsonDepth;
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // A fresh null is returned on failure, so whatever the reader partly filled into root is
    // dropped.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return Json::Value();
    return root;
  } catch (const std::exception&) {
    return Json::Value();  // nesting beyond the stack limit
  }
}

Json::Value ReadJsonDocument(const std::filesystem::path& path) {
  return ParseJsonText(readjsonFile(path));
}

std::optional<FileStamp> StampOfFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  constexpr std::int64_t kNsPerSecond = 1000000000;
  // The modification time becomes a single nanosecond count, e.g. tv_sec 10 and tv_nsec 5 give
  // 10000000005.
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec};
}

std::string FormatTimeStampId(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // For times before the epoch the count is negative and so is its remainder; adding 1000 brings
  // it into 0..999, e.g. -1 becomes 999.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return text;
}

TimeStampIdSource::TimeStampIdSource() : TimeStampIdSource(Clock(&std::chrono::system_clock::now)) {}

TimeStampIdSource::TimeStampIdSource(Clock clock) : clock_(std::move(clock)) {}

std::string TimeStampIdSource::Next(const std::filesystem::path& folder, std::string_view extension) {
  std::lock_guard lock(mutex_);
  // Later than every identifier handed out before; a taken name moves the
  // candidate on by one millisecond.
  auto candidate = std::chrono::time_point_cast<std::chrono::milliseconds>(clock_());
  // Truncated to milliseconds; a clock that returns the same or an earlier time, frozen or set
  // back, still yields a candidate later than last_.
  if (candidate <= last_) candidate = std::chrono::time_point_cast<std::chrono::milliseconds>(last_) +
                                      std::chrono::milliseconds(1);
  for (;; candidate += std::chrono::milliseconds(1)) {
    std::string id = FormatTimeStampId(candidate);
    // Local-time text can repeat for two instants when clocks go back, so already issued text is
    // skipped as well.
    if (issued_.count(id) != 0) continue;
    if (!folder.empty()) {
      std::error_code ec;
      // An error from exists reads as false, and the name is then used.
      if (std::filesystem::exists(folder / (id + std::string(extension)), ec)) continue;
    }
    // last_ and issued_ change only when an identifier is handed out; issued_ keeps every
    // identifier for the life of the source.
    last_ = candidate;
    issued_.insert(id);
    return id;
  }
}

namespace {
TimeStampIdSource& ProcessIdSource() {
  // A function-local static is built once, even with concurrent first calls, so every caller
  // shares one history of issued identifiers.
  static TimeStampIdSource source;
  return source;
}
}  // namespace

std::string MakeTimeStampId() { return ProcessIdSource().Next(); }

std::string MakeTimeStampId(const std::filesystem::path& folder, std::string_view extension) {
  return ProcessIdSource().Next(folder, extension);
}

std::string NarrowText(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t wc : text) {
    // The cast through the unsigned type turns a negative wchar_t into a large value, which the
    // check below replaces with U+FFFD.
    auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring WidenText(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    const std::size_t len = DecodeUtf8(bytes, i, c);
    if (len == 0) {
      // An invalid byte is taken as its Latin-1 character, e.g. a lone 0xE9 becomes U+00E9; only
      // one byte is consumed, so decoding resumes at the very next byte.
      out += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += len;
    }
  }
  return out;
}

const Json::Value& JsonMember(const Json::Value& v, const char* key) {
  if (!v.isObject()) return NullValue();
  // find takes the key's length, never inserts, and works on a const value.
  const Json::Value* found = v.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : NullValue();
}

const Json::Value& JsonElement(const Json::Value& v, Json::ArrayIndex i) {
  if (!v.isArray() || i >= v.size()) return NullValue();
  return v[i];
}

Json::ArrayIndex JsonArraySize(const Json::Value& v) { return v.isArray() ? v.size() : 0; }

std::int64_t JsonInt(const Json::Value& v, std::int64_t fallback) {
  // isInt64 is tested first, so every value that fits int64 comes back unchanged; only larger
  // unsigned values reach the cast below.
  if (v.isInt64()) return v.asInt64();
  if (v.isUInt64()) return static_cast<std::int64_t>(v.asUInt64());
  if (v.isDouble()) {
    const double d = v.asDouble();
    // 9.2e18 lies inside the int64 range, so the cast is defined; 3.0 gives 3, while 3.5, NaN or
    // 1e19 give fallback.
    constexpr double kLimit = 9.2e18;
    if (std::isfinite(d) && d == std::floor(d) && d > -kLimit && d < kLimit) return static_cast<std::int64_t>(d);
  }
  return fallback;
}

std::uint8_t JsonByteMember(const Json::Value& object, const char* key) {
  // Only the low byte is kept, e.g. 300 gives 44 and -1 gives 255; an absent member gives 0.
  return static_cast<std::uint8_t>(JsonInt(JsonMember(object, key)) & 0xFF);
}

std::uint16_t JsonWordMember(const Json::Value& object, const char* key) {
  return static_cast<std::uint16_t>(JsonInt(JsonMember(object, key)) & 0xFFFF);
}

bool JsonBool(const Json::Value& v, bool fallback) {
  if (v.isBool()) return v.asBool();
  // Any non-zero number counts as true, e.g. 0.5 is true and 0 is false.
  if (v.isNumeric()) return v.asDouble() != 0.0;
  return fallback;
}

std::string JsonString(const Json::Value& v, std::string_view fallback) {
  return v.isString() ? v.asString() : std::string(fallback);
}

Json::Value& JsonObjectMember(Json::Value& v, const char* key) {
  // A value that is not an object is replaced, and its content lost, e.g. a number becomes {}
  // before key is added.
  if (!v.isObject()) v = Json::Value(Json::objectValue);
  return v[key];
}

Json::Value& JsonArrayElement(Json::Value& v, Json::ArrayIndex i) {
  // A value that is not an array is replaced by an empty array; v[i] then grows it to i + 1
  // elements, filling with nulls.
  if (!v.isArray()) v = Json::Value(Json::arrayValue);
  return v[i];
}

}  // namespace zodez
