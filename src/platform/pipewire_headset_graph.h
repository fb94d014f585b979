#pragma once
// Which nodes of the PipeWire graph belong to the headset: a Device global
// whose properties carry the headset's USB ids, and the nodes whose
// "device.id" names that device. A node carrying the USB ids itself (a null
// sink standing in for the card) belongs to it as well.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_control.h"

namespace zodez {

using PipeWireProps = std::map<std::string, std::string, std::less<>>;

// True when props carry "device.vendor.id" and "device.product.id" equal to the headset's.
bool PropsNameHeadset(const PipeWireProps& props, const AudioDeviceId& headset);

// The registry's devices and nodes, kept as globals come and go.
class HeadsetGraph {
 public:
  void AddDevice(uint32_t id, PipeWireProps props);
  void AddNode(uint32_t id, PipeWireProps props);
  // Forgets a global of either kind; false when it was neither.
  bool Remove(uint32_t id);
  void Clear();

  // The node.name of the headset's node of mediaClass ("Audio/Sink",
  // "Audio/Source"), the one with the lowest id when there are several;
  // empty when the headset has none.
  std::string HeadsetNodeName(const AudioDeviceId& headset, std::string_view mediaClass) const;
  // The id of the node called nodeName; nullopt when there is none.
  std::optional<uint32_t> NodeNamed(std::string_view nodeName) const;
  const PipeWireProps* NodeProps(uint32_t id) const;

 private:
  bool NodeBelongsToHeadset(const PipeWireProps& node, const AudioDeviceId& headset) const;

  std::map<uint32_t, PipeWireProps> devices_;
  std::map<uint32_t, PipeWireProps> nodes_;
};

}  // namespace zodez
