/*
 * Renders command output. FormatTable measures every header and row cell in UTF-8 characters, then
 * pads each cell except the last to its column width plus two spaces. Output sends either that
 * text or an indented JSON document to one stream, chosen by the json flag fixed at construction.
 */
#include "output.h"

#include <json/writer.h>

#include <algorithm>

namespace zodez::ctl {
namespace {

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t DisplayWidth(const std::string& text) {
  // Counts bytes whose top two bits are not 10; for example, "é" is the two bytes C3 A9 and counts
  // as one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void AppendRow(std::string& out, const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    // widths[i] was widened with this very row, so it is never below the cell's width; a width-3
    // column holding "ab" gets 3 spaces.
    if (i + 1 < cells.size()) line.append(widths[i] - DisplayWidth(cells[i]) + 2, ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line + "\n";
}

}  // namespace

std::string FormatTable(const Table& table) {
  std::vector<std::size_t> widths(table.headers.size(), 0);
  auto widen = [&](const std::vector<std::string>& cells) {
    // Rows longer than the headers grow the width list, so their extra cells still align.
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
  };
  widen(table.headers);
  for (const auto& row : table.rows) widen(row);
  std::string out;
  if (!table.headers.empty()) AppendRow(out, table.headers, widths);
  for (const auto& row : table.rows) AppendRow(out, row, widths);
  return out;
}

void Output::PrintJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  // emitUTF8 writes non-ASCII names as raw UTF-8 rather than escape sequences.
  builder["emitUTF8"] = true;
  stream_ << Json::writeString(builder, value) << "\n";
}

void Output::Report(const std::string& sentence, const Json::Value& document) {
  if (json_) {
    PrintJson(document);
  } else {
    stream_ << sentence << "\n";
  }
}

}  // namespace zodez::ctl
