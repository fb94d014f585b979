#pragma once
// Keys are named by their PC scan code (set 1) and extended flag, as the
// keyboard key table holds them. Linux numbers keys by evdev code; X servers
// and Wayland compositors by that code + 8 (the xkb keycode). This table turns
// either into the scan code the keyboard key table recognises.

#include <cstdint>
#include <optional>

namespace zodez {

struct PcScanCode {
  uint8_t code = 0;
  bool extended = false;  // sent with the E0 prefix

  friend constexpr bool operator==(const PcScanCode&, const PcScanCode&) = default;
};

// Exactly the keys the keyboard key table can name (its rows with a scan
// code); every other key gives none.
std::optional<PcScanCode> ScanCodeForEvdevKey(uint32_t evdevCode);

// The same for an X11 / xkb keycode (evdev code + 8), as raw X input events,
// Qt's native scan codes under xcb and Wayland carry them.
std::optional<PcScanCode> ScanCodeForXkbKeycode(uint32_t keycode);

}  // namespace zodez
