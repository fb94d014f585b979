#pragma once
// The run-time copy of the device tables, with the keyboard rows given the
// vendor and product IDs the user names. The built-in keyboard rows carry
// vendor 0, which no device reports, so a keyboard is reachable only once
// the settings file names its IDs:
//
//   [Devices]
//   Keyboard=320F:5088       ; slots 0-1 and the "keyboard" page
//   Keyboard8250=320F:5089   ; slots 7-8 and the "keyboard8250" page
//
// Values are hexadecimal "VVVV:PPPP" (an "0x" before either is allowed).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_tables.h"

namespace zodez {

class SettingsStore;

struct UsbId {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  friend bool operator==(const UsbId&, const UsbId&) = default;
};

// Nothing unless the text is "VVVV:PPPP" with a vendor other than 0.
std::optional<UsbId> ParseUsbId(std::string_view text);
std::string FormatUsbId(UsbId id);

struct KeyboardIds {
  std::optional<UsbId> keyboard;      // the "keyboard" rows
  std::optional<UsbId> keyboard8250;  // the "keyboard8250" rows
};

inline constexpr std::string_view kDevicesSection = "Devices";
inline constexpr std::string_view kKeyboardIdKey = "Keyboard";
inline constexpr std::string_view kKeyboard8250IdKey = "Keyboard8250";

// Reads [Devices]. A value that is not an ID is left out; each one left out
// is traced and described in `problems`.
KeyboardIds ReadKeyboardIds(const SettingsStore& settings, std::vector<std::string>* problems = nullptr);

struct DeviceTables {
  std::vector<DeviceSlot> slots;  // the slot list discovery works on
  std::array<DeviceKindEntry, kDeviceKindCount> kinds;
};

// The built-in tables with the keyboard rows given these IDs. IDs that
// another row already has, or both keyboards given the same IDs, would make
// two rows claim the same interfaces: such IDs are left out (traced and
// described in `problems`) and their rows keep vendor 0.
DeviceTables BuildDeviceTables(const KeyboardIds& ids, std::vector<std::string>* problems = nullptr);

}  // namespace zodez
