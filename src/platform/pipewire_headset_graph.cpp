/*
 * Keeps the props of the registry's Device and Node globals by global id and answers from them
 * which nodes belong to a headset. AddDevice, AddNode, Remove and Clear follow globals as they
 * come and go, and the queries read the two maps. A node matches by its own USB ids first, then by
 * a device.id naming a stored device with those ids, so matching through device.id needs that
 * device stored when the query runs.
 */
#include "platform/pipewire_headset_graph.h"

#include "platform/hex_id.h"

namespace zodez {
namespace {

std::string_view Prop(const PipeWireProps& props, std::string_view key) {
  const auto it = props.find(key);
  return it == props.end() ? std::string_view() : std::string_view(it->second);
}

}  // namespace

// A missing key hands an empty view to ParseHexId16; the result is true only when both ids parse
// and equal the headset's.
bool PropsNameHeadset(const PipeWireProps& props, const AudioDeviceId& headset) {
  const auto vendor = ParseHexId16(Prop(props, "device.vendor.id"));
  const auto product = ParseHexId16(Prop(props, "device.product.id"));
  return vendor && product && *vendor == headset.vendorId && *product == headset.productId;
}

// Adding an id again replaces its props.
void HeadsetGraph::AddDevice(uint32_t id, PipeWireProps props) { devices_[id] = std::move(props); }

void HeadsetGraph::AddNode(uint32_t id, PipeWireProps props) { nodes_[id] = std::move(props); }

// The id is erased from both maps, so the caller need not know its kind.
bool HeadsetGraph::Remove(uint32_t id) { return devices_.erase(id) + nodes_.erase(id) > 0; }

void HeadsetGraph::Clear() {
  devices_.clear();
  nodes_.clear();
}

bool HeadsetGraph::NodeBelongsToHeadset(const PipeWireProps& node, const AudioDeviceId& headset) const {
  if (PropsNameHeadset(node, headset)) return true;
  const std::string_view deviceText = Prop(node, "device.id");
  uint32_t deviceId = 0;
  // device.id must be all digits fitting in uint32_t: "42" looks up device 42, while "42x", "" or
  // "-1" give false.
  const auto [end, error] = std::from_chars(deviceText.data(), deviceText.data() + deviceText.size(), deviceId);
  if (deviceText.empty() || error != std::errc() || end != deviceText.data() + deviceText.size()) return false;
  const auto device = devices_.find(deviceId);
  return device != devices_.end() && PropsNameHeadset(device->second, headset);
}

std::string HeadsetGraph::HeadsetNodeName(const AudioDeviceId& headset, std::string_view mediaClass) const {
  // nodes_ is ordered by id, so the first match is the lowest; a match without node.name is passed
  // over for the next.
  for (const auto& [id, props] : nodes_) {
    if (Prop(props, "media.class") != mediaClass || !NodeBelongsToHeadset(props, headset)) continue;
    const std::string_view name = Prop(props, "node.name");
    if (!name.empty()) return std::string(name);
  }
  return {};
}

std::optional<uint32_t> HeadsetGraph::NodeNamed(std::string_view nodeName) const {
  // With duplicate names the lowest id is returned.
  for (const auto& [id, props] : nodes_)
    if (Prop(props, "node.name") == nodeName) return id;
  return std::nullopt;
}

// The pointer stays valid until that id is removed or the graph is cleared.
const PipeWireProps* HeadsetGraph::NodeProps(uint32_t id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

}  // namespace zodez
