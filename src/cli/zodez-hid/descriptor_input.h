#pragma once
// Where `zodez-hid describe` gets a report descriptor from: a file of raw
// descriptor bytes, a file with a hex text dump of them, or a hidraw node.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

// Hex text: bytes as pairs of hex digits, optionally "0x"-prefixed,
// separated by white space, commas or semicolons; "#" and "//" start a
// comment that runs to the end of the line. Runs of pairs ("05010902") are
// split into bytes. False with a message naming the line on anything else.
bool ParseHexDump(std::string_view text, std::vector<uint8_t>& bytes, std::string& error);

// True when the content looks like text (printable ASCII and white space
// only), so it is read as a hex dump rather than as raw bytes.
bool LooksLikeText(const std::vector<uint8_t>& content);

// Reads a descriptor file, raw or hex text. False with a message when the
// file cannot be read, is empty or too large, or its text is not hex.
bool LoadDescriptorFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Reads a hidraw node's descriptor with HIDIOCGRDESC. False with a message
// (permission denied, not a hidraw node ...).
bool ReadHidrawDescriptor(const std::string& devnode, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace zodez
