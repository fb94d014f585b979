#pragma once
// Entry point to the emulated devices: a virtual HID bus with devices plugged
// by kind name. Front ends take "--emulate mouse,pad,headset,keyboard" and
// install the bus as the transport's node source:
//
//   std::string error;
//   auto bus = CreateEmulatedBus("mouse,pad", error);
//   if (!bus) { print error; }
//   SetHidNodeSource(bus);
//   auto mouse = bus->FindDevice(EmulatedKind::Mouse);
//   mouse->ReadArea(DeviceArea::KeyTable);

#include <memory>
#include <string>

#include "emulator/emulated_device.h"
#include "emulator/virtual_bus.h"

namespace zodez {

// A bus with one device per name of the comma-separated list, plugged in list
// order ("" gives an empty bus). An unknown or empty name gives null and a
// message naming it.
std::shared_ptr<EmulatedBus> CreateEmulatedBus(const std::string& kindList, std::string& error);

// The path of the emulated mouse's command interface, as discovery finds it
// through the node source in use; empty when no mouse is plugged.
std::wstring EmulatedMouseCommandPath();

}  // namespace zodez
