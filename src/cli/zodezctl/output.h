#pragma once
// What commands print: aligned text tables for people, one JSON document
// for scripts (--json).

#include <json/value.h>

#include <ostream>
#include <string>
#include <vector>

namespace zodez::ctl {

struct Table {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
};

// Columns padded to their widest cell (counted in UTF-8 characters), two
// spaces apart, trailing blanks removed.
std::string FormatTable(const Table& table);

class Output {
 public:
  Output(std::ostream& stream, bool json) : stream_(stream), json_(json) {}

  bool JsonMode() const { return json_; }
  std::ostream& Stream() { return stream_; }

  void PrintJson(const Json::Value& value);
  void PrintTable(const Table& table) { stream_ << FormatTable(table); }
  // A change done: the sentence for people, or the document for scripts.
  void Report(const std::string& sentence, const Json::Value& document);

 private:
  std::ostream& stream_;
  bool json_;
};

}  // namespace zodez::ctl
