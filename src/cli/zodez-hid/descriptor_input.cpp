/*
 * Turns a descriptor source into bytes. A file is read in 4096-byte chunks under a size cap. If
 * every byte is printable ASCII or tab, CR or LF, it is parsed line by line as hex text; otherwise
 * its bytes are the descriptor. A hidraw node is asked by ioctl first for the descriptor's size,
 * then for the descriptor. Every failure fills the error string and returns false.
 */
#include "descriptor_input.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zodez {

namespace {

// Far above any real descriptor (hidraw allows 4096 bytes); keeps a wrong
// file argument from being read whole.
constexpr size_t kMaxDescriptorFileBytes = 1 << 20;

// -1 for any non-hex character, which makes ParseToken reject the whole token.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';'; }

// One token of hex digit pairs, "0x" allowed in front.
bool ParseToken(std::string_view token, std::vector<uint8_t>& bytes) {
  // The prefix is stripped only when digits follow, so a bare "0x" is kept and then fails on the
  // 'x'. An odd digit count is refused: "501" fails, and "0x0501" gives 0x05 then 0x01.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) token.remove_prefix(2);
  if (token.empty() || token.size() % 2 != 0) return false;
  for (size_t i = 0; i < token.size(); i += 2) {
    int high = HexDigit(token[i]);
    int low = HexDigit(token[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

bool ParseLine(std::string_view line, std::vector<uint8_t>& bytes) {
  // npos is the largest size_t, so min picks whichever marker is found first, e.g. "05 01 # usage"
  // keeps "05 01 ".
  size_t comment = std::min(line.find('#'), line.find("//"));
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  size_t i = 0;
  while (i < line.size()) {
    if (IsSeparator(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    if (!ParseToken(line.substr(i, end - i), bytes)) return false;
    i = end;
  }
  return true;
}

}  // namespace

// Bytes are cleared at the start and again on failure, so no partial result is left. A final
// newline leaves the text empty and ends the loop. The error quotes at most 40 characters of the
// bad line.
bool ParseHexDump(std::string_view text, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  size_t lineNumber = 1;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    if (!ParseLine(line, bytes)) {
      error = "line " + std::to_string(lineNumber) + " is not hex bytes: \"" + std::string(line.substr(0, 40)) + "\"";
      bytes.clear();
      return false;
    }
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
    ++lineNumber;
  }
  return true;
}

// Empty content counts as text; LoadDescriptorFile rejects empty files before asking.
bool LooksLikeText(const std::vector<uint8_t>& content) {
  for (uint8_t c : content) {
    bool printable = c >= 0x20 && c < 0x7F;
    if (!printable && c != '\n' && c != '\r' && c != '\t') return false;
  }
  return true;
}

bool LoadDescriptorFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> content;
  char chunk[4096];
  // The read of the last, partial chunk fails but gcount still holds its bytes, so the loop also
  // runs while gcount is positive; the following read gives 0 and ends it.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    content.insert(content.end(), chunk, chunk + file.gcount());
    // Checked after each chunk, so at most one chunk past the 1 MiB cap is held before the file is
    // refused.
    if (content.size() > kMaxDescriptorFileBytes) {
      error = path + " is too large for a report descriptor";
      return false;
    }
  }
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  if (content.empty()) {
    error = path + " is empty";
    return false;
  }
  if (!LooksLikeText(content)) {
    bytes = std::move(content);
    return true;
  }
  std::string text(content.begin(), content.end());
  if (!ParseHexDump(text, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  // A text file of only comments or blank lines parses without error but yields nothing.
  if (bytes.empty()) {
    error = path + " holds no hex bytes";
    return false;
  }
  return true;
}

bool ReadHidrawDescriptor(const std::string& devnode, std::vector<uint8_t>& bytes, std::string& error) {
  int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + devnode + ": " + std::strerror(errno);
    return false;
  }
  int size = 0;
  hidraw_report_descriptor descriptor{};
  bool ok = ::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0;
  // Sizes outside 1..HID_MAX_DESCRIPTOR_SIZE are refused before HIDIOCGRDESC fills the fixed-size
  // buffer. errno is set to EINVAL so the message below has a reason.
  if (ok && (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE)) {
    ok = false;
    errno = EINVAL;
  }
  if (ok) {
    descriptor.size = static_cast<uint32_t>(size);
    ok = ::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0;
  }
  // errno is saved because close may overwrite it before the message is built.
  int savedErrno = errno;
  ::close(fd);
  if (!ok) {
    error = devnode + " gave no report descriptor (not a hidraw node?): " + std::strerror(savedErrno);
    return false;
  }
  bytes.assign(descriptor.value, descriptor.value + descriptor.size);
  return true;
}

}  // namespace zodez
