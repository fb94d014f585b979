#pragma once
// The device tables the main window runs with. Kept apart from the Qt
// headers, whose "slots" keyword would clash with the tables' member name.

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/device_tables.h"

namespace zodez {

class EmulatedBus;

struct RunTables {
  std::vector<DeviceSlot> slotList;
  std::array<DeviceKindEntry, kDeviceKindCount> kinds{};
};

// The keyboard IDs of the settings file in SETTINGS_FOLDER (empty: the
// default folder), and an emulated keyboard's for this run (BUS may be null).
RunTables LoadRunTables(const std::filesystem::path& settingsFolder, const EmulatedBus* bus);

}  // namespace zodez
