/*
 * Helpers for tests that inspect a private PipeWire session by running pw-dump and pw-cli through
 * Run, which captures a command's standard output with popen. Dump turns pw-dump's output into one
 * JSON array. NodeNamed, NodesFedBy and Controls pick nodes, link targets and Props parameters out
 * of a dump they are given. ControlsOf, EqualizerGainsAre and FeedsOnly take a fresh dump on every
 * call, so WaitFor can poll them until the graph matches or the timeout passes. StandInSink
 * creates a null audio sink with pw-cli and destroys it at most once, finding its id in a new
 * dump.
 */
#include "pipewire_test_session.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/pipewire_filter_config.h"

namespace zodez::pwtest {

// The checks run from cheapest to costliest: the marker variable, then the server socket under
// PIPEWIRE_RUNTIME_DIR, then the tools. The first check that fails gives the reason, and an empty
// string means the session can be used.
std::string SessionUnavailableReason() {
  if (std::getenv("ZODEZ_PIPEWIRE_SESSION") == nullptr)
    return "no private PipeWire session: run inside scripts/pipewire-session.sh";
  const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
  // The error_code overload makes a folder that is missing or cannot be read count as "does not
  // exist" instead of throwing.
  std::error_code error;
  if (folder == nullptr || !std::filesystem::exists(std::filesystem::path(folder) / "pipewire-0", error))
    return "the private PipeWire server's socket is missing";
  // The output of `command -v` is discarded. Its non-zero exit when either tool is absent makes
  // Run return nullopt.
  if (!Run("command -v pw-dump && command -v pw-cli"))
    return "pw-dump and pw-cli are missing (package pipewire-bin)";
  return {};
}

std::optional<std::string> Run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  // Reads to end of file in 4096-byte chunks. Appending exactly n bytes keeps a short last chunk
  // and any embedded NUL bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // A non-zero exit status, or a failed pclose, discards everything read, so callers only ever see
  // the output of commands that succeeded.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

// pw-dump prints, before the dump itself, an array for each object removed
// while it was reading: the dump is the longest of the arrays.
Json::Value Dump() {
  // Standard error is discarded so that only pw-dump's JSON reaches the bracket scanner below.
  const auto text = Run("pw-dump 2>/dev/null");
  if (!text) return Json::Value();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value dump;
  int depth = 0;
  bool inString = false;
  size_t start = 0;
  // depth counts brackets and braces that lie outside strings. Each time it returns to zero, the
  // text from start through i is one complete top-level value, and that value is parsed on its
  // own. With arrays of 1 and 3 elements, the 3-element one is kept; on equal sizes, the later one
  // wins because of >=.
  for (size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote inside a string does not end
      // the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') {
      if (depth++ == 0) start = i;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      Json::Value array;
      std::string errors;
      // Values that fail to parse are ignored. dump starts out null with size 0, so the first
      // array that parses replaces it.
      if (reader->parse(text->data() + start, text->data() + i + 1, &array, &errors) && array.size() >= dump.size())
        dump = array;
    }
  }
  return dump;
}

Json::Value NodeNamed(const Json::Value& dump, const std::string& name) {
  // Iterating a null dump, as returned after a failed Dump, visits nothing, so the result is null.
  for (const Json::Value& object : dump)
    if (object["type"].asString() == "PipeWire:Interface:Node" &&
        object["info"]["props"]["node.name"].asString() == name)
      return object;
  return Json::Value();
}

std::vector<int> NodesFedBy(const Json::Value& dump, int nodeId) {
  std::vector<int> fed;
  // Every link whose output side is nodeId adds its input node, so two links to the same node add
  // that id twice.
  for (const Json::Value& object : dump)
    if (object["type"].asString() == "PipeWire:Interface:Link" && object["info"]["output-node-id"].asInt() == nodeId)
      fed.push_back(object["info"]["input-node-id"].asInt());
  return fed;
}

std::vector<std::pair<std::string, double>> Controls(const Json::Value& node) {
  std::vector<std::pair<std::string, double>> controls;
  // Each Props entry's "params" is a flat array of alternating names and values, read two at a
  // time. A pair whose name is not a string or whose value is not a number is skipped. An odd
  // trailing element is never read, because of the i + 1 bound.
  for (const Json::Value& props : node["info"]["params"]["Props"]) {
    const Json::Value& params = props["params"];
    for (Json::ArrayIndex i = 0; i + 1 < params.size(); i += 2)
      if (params[i].isString() && params[i + 1].isNumeric())
        controls.emplace_back(params[i].asString(), params[i + 1].asDouble());
  }
  return controls;
}

bool WaitFor(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline is tested only after a failed check, so check runs at least once even with a zero
  // timeout. Checks are spaced 100 ms apart.
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

StandInSink::StandInSink(std::string name, const std::string& vendorId, const std::string& productId)
    : name_(std::move(name)) {
  // object.linger keeps the node alive after pw-cli exits. Both ids go inside double quotes in the
  // property string. Output and failure are both discarded; Exists tells whether the node was
  // made.
  Run("pw-cli create-node adapter '{ factory.name = support.null-audio-sink node.name = " + name_ +
      " media.class = Audio/Sink object.linger = true audio.position = [ FL FR ] device.vendor.id = \"" + vendorId +
      "\" device.product.id = \"" + productId + "\" }' >/dev/null 2>&1");
}

bool StandInSink::Exists() const { return !NodeNamed(Dump(), name_).isNull(); }

void StandInSink::Destroy() {
  // The flag is set before the lookup, so the destructor does nothing after an explicit Destroy,
  // even if that lookup or the destroy command failed.
  if (destroyed_) return;
  destroyed_ = true;
  const Json::Value node = NodeNamed(Dump(), name_);
  if (!node.isNull()) Run("pw-cli destroy " + std::to_string(node["id"].asInt()) + " >/dev/null 2>&1");
}

std::map<std::string, double> ControlsOf(const std::string& nodeName) {
  std::map<std::string, double> controls;
  // When a name appears more than once, the later value overwrites the earlier one.
  for (const auto& [name, value] : Controls(NodeNamed(Dump(), nodeName))) controls[name] = value;
  return controls;
}

bool EqualizerGainsAre(const AudioEqCurve& expected) {
  const auto controls = ControlsOf(std::string(kEqualizerNodeName));
  // Band names count from 1: expected[0] is compared with "band1:Gain". A missing band, or one
  // more than 0.01 away, fails the match. Controls beyond expected.size() are not looked at.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto it = controls.find("band" + std::to_string(i + 1) + ":Gain");
    if (it == controls.end() || std::abs(it->second - expected[i]) > 0.01) return false;
  }
  return true;
}

bool FeedsOnly(const std::string& from, const std::string& to) {
  const Json::Value dump = Dump();
  const Json::Value source = NodeNamed(dump, from);
  const Json::Value target = NodeNamed(dump, to);
  if (source.isNull() || target.isNull()) return false;
  const std::vector<int> fed = NodesFedBy(dump, source["id"].asInt());
  // A source with no links fails. Several links that all reach the target still pass.
  return !fed.empty() && std::all_of(fed.begin(), fed.end(), [&](int id) { return id == target["id"].asInt(); });
}

}  // namespace zodez::pwtest
