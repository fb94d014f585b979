/*
 * Builds an emulated bus from a comma-separated list of kind names and finds the emulated mouse's
 * command interface through HID discovery.
 */
#include "emulator/emulated_devices.h"

#include <sstream>
#include <vector>

#include "device/device_tables.h"
#include "device/hid_transport.h"

namespace zodez {

std::shared_ptr<EmulatedBus> CreateEmulatedBus(const std::string& kindList, std::string& error) {
  std::vector<EmulatedKind> kinds;
  if (!kindList.empty()) {
    std::istringstream names(kindList);
    std::string name;
    // An empty name at the start or in the middle, as in "mouse,,pad", reaches ParseEmulatedKind
    // as "" and is reported as unknown; getline yields no token after a trailing comma, hence the
    // check below.
    while (std::getline(names, name, ',')) {
      std::optional<EmulatedKind> kind = ParseEmulatedKind(name);
      if (!kind) {
        error = "unknown emulated device \"" + name + "\" (known: mouse, pad, headset, keyboard)";
        return nullptr;
      }
      kinds.push_back(*kind);
    }
    // kindList is not empty here, so back() is valid.
    if (kindList.back() == ',') {
      error = "empty name in the emulated device list \"" + kindList + "\"";
      return nullptr;
    }
  }
  auto bus = std::make_shared<EmulatedBus>();
  for (EmulatedKind kind : kinds) {
    if (!bus->Plug(kind)) {
      error = "cannot plug the emulated " + std::string(EmulatedKindName(kind));
      return nullptr;
    }
  }
  return bus;
}

std::wstring EmulatedMouseCommandPath() {
  // The slot-table row for this mouse's command role; negative when the table has none.
  const int row = FindSlot(0x320F, 0x221F, kDeviceMouse, kRoleCommand);
  if (row < 0) return {};
  const DeviceSlot& slot = InterfaceSlotTable()[static_cast<std::size_t>(row)];
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return {};
  // The first interface whose collection has the slot's usage page and usage wins; interfaces
  // without a collection are skipped.
  for (const HidInterfaceInfo& i : interfaces)
    if (i.collection && i.collection->usagePage == slot.usagePage && i.collection->usage == slot.usage) return i.path;
  return {};
}

}  // namespace zodez
