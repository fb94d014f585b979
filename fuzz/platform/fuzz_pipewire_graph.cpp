// The sound server's registry is outside input: devices and nodes with any
// properties, in any order, removed at any time. Each line of the input is
// one event: "D id props", "N id props" or "R id", props as key=value pairs
// split by ';'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/hex_id.h"
#include "platform/pipewire_headset_graph.h"

namespace {

zodez::PipeWireProps ParseProps(std::string_view text) {
  zodez::PipeWireProps props;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view pair = text.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) {
      props[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
      zodez::ParseHexId16(pair.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return props;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  zodez::HeadsetGraph graph;
  const zodez::AudioDeviceId headset{0x0D8C, 0x01DA};
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (line.size() < 3) continue;
    const char kind = line[0];
    line.remove_prefix(2);
    const std::size_t space = line.find(' ');
    uint32_t id = 0;
    for (char c : line.substr(0, space)) id = id * 10 + static_cast<uint32_t>(static_cast<unsigned char>(c) % 10);
    const std::string_view props = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (kind == 'D') graph.AddDevice(id, ParseProps(props));
    if (kind == 'N') graph.AddNode(id, ParseProps(props));
    if (kind == 'R') graph.Remove(id);
    const std::string sink = graph.HeadsetNodeName(headset, "Audio/Sink");
    graph.NodeNamed(sink);
    graph.HeadsetNodeName(headset, "Audio/Source");
  }
  return 0;
}
