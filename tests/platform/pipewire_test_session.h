#pragma once
// What the PipeWire tests read of the private session's graph, through
// pw-dump, and the session's own tools (pw-cli) for stand-in nodes.

#include <json/json.h>

#include "platform/audio_control.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zodez::pwtest {

// Why the session cannot be used ("" when it can): the tests run only inside
// scripts/pipewire-session.sh.
std::string SessionUnavailableReason();

// The session's objects as pw-dump prints them (an array); null on failure.
Json::Value Dump();
// The node called name in dump; null when there is none.
Json::Value NodeNamed(const Json::Value& dump, const std::string& name);
// The ids of the nodes fed by node id (its output links' input nodes).
std::vector<int> NodesFedBy(const Json::Value& dump, int nodeId);
// The filter-chain controls a node reports in its Props ("band1:Gain" → 7).
std::vector<std::pair<std::string, double>> Controls(const Json::Value& node);
// The controls of the node called nodeName, by name.
std::map<std::string, double> ControlsOf(const std::string& nodeName);
// The equaliser node's ten band gains are these.
bool EqualizerGainsAre(const AudioEqCurve& expected);
// True when the node called from feeds exactly the node called to.
bool FeedsOnly(const std::string& from, const std::string& to);

// Polls check until it holds or timeout passes; true when it held.
bool WaitFor(const std::function<bool()>& check, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs a command, returning its standard output (nullopt when it failed).
std::optional<std::string> Run(const std::string& command);

// A null sink made at run time carrying the given USB ids, destroyed with
// Destroy() or at the end of the scope.
class StandInSink {
 public:
  StandInSink(std::string name, const std::string& vendorId, const std::string& productId);
  ~StandInSink() { Destroy(); }
  StandInSink(const StandInSink&) = delete;
  StandInSink& operator=(const StandInSink&) = delete;
  bool Exists() const;
  void Destroy();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  bool destroyed_ = false;
};

}  // namespace zodez::pwtest
