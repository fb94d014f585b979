/*
 * Loads the device tables from the given settings folder, or from the application's config folder
 * when the path is empty, and repackages them as RunTables.
 */
#include "app/run_tables.h"

#include "emulator/run_device_tables.h"
#include "platform/app_paths.h"

namespace zodez {

RunTables LoadRunTables(const std::filesystem::path& settingsFolder, const EmulatedBus* bus) {
  const std::filesystem::path folder = settingsFolder.empty() ? AppPaths::Current().ConfigFolder() : settingsFolder;
  DeviceTables tables = RunDeviceTables(folder, bus);
  return RunTables{std::move(tables.slots), tables.kinds};
}

}  // namespace zodez
