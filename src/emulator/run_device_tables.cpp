/*
 * Builds this run's device tables from the keyboard IDs in the config folder's settings store. On
 * an emulated bus, ReadKeyboardIds' result first passes through WithEmulatedKeyboard.
 */
#include "emulator/run_device_tables.h"

#include "emulator/virtual_bus.h"
#include "platform/settings_store.h"

namespace zodez {

KeyboardIds WithEmulatedKeyboard(KeyboardIds ids, const EmulatedBus& bus) {
  // With no keyboard on the bus, the IDs read from the settings come back unchanged.
  if (const std::shared_ptr<EmulatedDevice> keyboard = bus.FindDevice(EmulatedKind::Keyboard)) {
    ids.keyboard = UsbId{keyboard->VendorId(), keyboard->ProductId()};
  }
  return ids;
}

DeviceTables RunDeviceTables(const std::filesystem::path& configFolder, const EmulatedBus* bus,
                             std::vector<std::string>* problems) {
  KeyboardIds ids = ReadKeyboardIds(SettingsStore(configFolder), problems);
  if (bus) ids = WithEmulatedKeyboard(ids, *bus);
  return BuildDeviceTables(ids, problems);
}

}  // namespace zodez
