#pragma once
// The device tables a front end runs with: the keyboard IDs named in the
// settings file, and on an emulated bus with a keyboard, that keyboard's
// IDs on the "keyboard" rows for this run only (nothing is written to the
// settings). zodezctl and the application both start from here.

#include <filesystem>
#include <string>
#include <vector>

#include "device/device_ids.h"

namespace zodez {

class EmulatedBus;

// The emulated keyboard's IDs take the "keyboard" rows when the bus has one.
KeyboardIds WithEmulatedKeyboard(KeyboardIds ids, const EmulatedBus& bus);

// Reads "settings.ini" in configFolder; bus is null on hardware. Settings
// values left out are traced and described in `problems`.
DeviceTables RunDeviceTables(const std::filesystem::path& configFolder, const EmulatedBus* bus,
                             std::vector<std::string>* problems = nullptr);

}  // namespace zodez
