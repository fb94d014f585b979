// evdev key code -> PC scan code (set 1) and extended flag.
#include "platform/scan_codes.h"

#include <array>
#include <cstddef>

namespace zodez {
namespace {

struct Entry {
  uint16_t evdev;
  uint8_t scan;
  bool extended;
};

constexpr Entry Key(uint16_t evdev, uint8_t scan) { return {evdev, scan, false}; }
constexpr Entry KeyE(uint16_t evdev, uint8_t scan) { return {evdev, scan, true}; }

// The main block (evdev 1-88) is numbered like set 1 itself; the keys that
// differ are the ones this table exists for. Where the keyboard key table
// and a PC keyboard disagree the key table wins, since it is what recognises
// a key: right Shift is extended there, and Num Lock is the extended 0x45
// while Pause is the plain one.
constexpr std::array kEntries{
    Key(1, 0x01),    // Esc
    Key(2, 0x02),  Key(3, 0x03),  Key(4, 0x04),  Key(5, 0x05),  Key(6, 0x06),  // 1-5
    Key(7, 0x07),  Key(8, 0x08),  Key(9, 0x09),  Key(10, 0x0A), Key(11, 0x0B), // 6-0
    Key(12, 0x0C),   // -
    Key(13, 0x0D),   // =
    Key(14, 0x0E),   // Backspace
    Key(15, 0x0F),   // Tab
    Key(16, 0x10), Key(17, 0x11), Key(18, 0x12), Key(19, 0x13), Key(20, 0x14),  // Q W E R T
    Key(21, 0x15), Key(22, 0x16), Key(23, 0x17), Key(24, 0x18), Key(25, 0x19),  // Y U I O P
    Key(26, 0x1A), Key(27, 0x1B),  // [ ]
    Key(28, 0x1C),   // Enter
    Key(29, 0x1D),   // left Ctrl
    Key(30, 0x1E), Key(31, 0x1F), Key(32, 0x20), Key(33, 0x21), Key(34, 0x22),  // A S D F G
    Key(35, 0x23), Key(36, 0x24), Key(37, 0x25), Key(38, 0x26),                 // H J K L
    Key(39, 0x27), Key(40, 0x28), Key(41, 0x29),  // ; ' `
    Key(42, 0x2A),   // left Shift
    Key(43, 0x2B),   // backslash
    Key(44, 0x2C), Key(45, 0x2D), Key(46, 0x2E), Key(47, 0x2F), Key(48, 0x30),  // Z X C V B
    Key(49, 0x31), Key(50, 0x32),                                               // N M
    Key(51, 0x33), Key(52, 0x34), Key(53, 0x35),  // , . /
    KeyE(54, 0x36),  // right Shift
    Key(55, 0x37),   // keypad *
    Key(56, 0x38),   // left Alt
    Key(57, 0x39),   // Space
    Key(58, 0x3A),   // Caps Lock
    Key(59, 0x3B), Key(60, 0x3C), Key(61, 0x3D), Key(62, 0x3E), Key(63, 0x3F),  // F1-F5
    Key(64, 0x40), Key(65, 0x41), Key(66, 0x42), Key(67, 0x43), Key(68, 0x44),  // F6-F10
    KeyE(69, 0x45),  // Num Lock
    Key(70, 0x46),   // Scroll Lock
    Key(71, 0x47), Key(72, 0x48), Key(73, 0x49),  // keypad 7 8 9
    Key(74, 0x4A),                                // keypad -
    Key(75, 0x4B), Key(76, 0x4C), Key(77, 0x4D),  // keypad 4 5 6
    Key(78, 0x4E),                                // keypad +
    Key(79, 0x4F), Key(80, 0x50), Key(81, 0x51),  // keypad 1 2 3
    Key(82, 0x52), Key(83, 0x53),                 // keypad 0 .
    Key(86, 0x56),   // the key between left Shift and Z on ISO keyboards
    Key(87, 0x57), Key(88, 0x58),  // F11 F12
    Key(89, 0x73),   // Ro (JIS)
    Key(92, 0x79),   // Henkan (JIS)
    Key(93, 0x70),   // Katakana/Hiragana (JIS)
    Key(94, 0x7B),   // Muhenkan (JIS)
    KeyE(96, 0x1C),  // keypad Enter
    KeyE(97, 0x1D),  // right Ctrl
    KeyE(98, 0x35),  // keypad /
    KeyE(99, 0x37),  // Print Screen
    KeyE(100, 0x38), // right Alt
    KeyE(102, 0x47), // Home
    KeyE(103, 0x48), // Up
    KeyE(104, 0x49), // Page Up
    KeyE(105, 0x4B), // Left
    KeyE(106, 0x4D), // Right
    KeyE(107, 0x4F), // End
    KeyE(108, 0x50), // Down
    KeyE(109, 0x51), // Page Down
    KeyE(110, 0x52), // Insert
    KeyE(111, 0x53), // Delete
    Key(119, 0x45),  // Pause
    Key(121, 0x7E),  // keypad comma (Brazilian keypad)
    Key(122, 0x72),  // Hangul/English (Korean)
    Key(123, 0x71),  // Hanja (Korean)
    Key(124, 0x7D),  // Yen (JIS)
    KeyE(125, 0x5B), // left Windows
    KeyE(126, 0x5C), // right Windows
    KeyE(127, 0x5D), // Menu
};

constexpr uint32_t kTableSize = 128;

// Slot 0 (evdev "reserved") marks "no key": no entry uses scan code 0.
constexpr std::array<Entry, kTableSize> BuildLookup() {
  std::array<Entry, kTableSize> lookup{};
  for (const Entry& e : kEntries) {
    if (e.evdev >= kTableSize) throw "evdev code beyond the table";  // fails the constant evaluation
    lookup[e.evdev] = e;
  }
  return lookup;
}
constexpr std::array<Entry, kTableSize> kLookup = BuildLookup();

constexpr bool EachKeyOnce() {
  std::size_t filled = 0;
  for (const Entry& e : kLookup) filled += e.scan != 0 ? 1 : 0;
  return filled == kEntries.size();
}
static_assert(EachKeyOnce(), "an evdev code is listed twice");

constexpr uint32_t kXkbKeycodeOffset = 8;

}  // namespace

std::optional<PcScanCode> ScanCodeForEvdevKey(uint32_t evdevCode) {
  if (evdevCode >= kTableSize) return std::nullopt;
  const Entry& e = kLookup[evdevCode];
  if (e.scan == 0) return std::nullopt;
  return PcScanCode{e.scan, e.extended};
}

std::optional<PcScanCode> ScanCodeForXkbKeycode(uint32_t keycode) {
  if (keycode < kXkbKeycodeOffset) return std::nullopt;
  return ScanCodeForEvdevKey(keycode - kXkbKeycodeOffset);
}

}  // namespace zodez
