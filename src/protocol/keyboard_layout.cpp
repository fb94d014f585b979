/*
 * Turns the keyboard's byte areas into the program's views and back. A constant table gives each
 * of the 126 key positions its factory code. MatchKeySlots finds the key-table slot holding each
 * position's code. Its slot map then feeds BuildKeyLedMap, BuildKeyboardKeyTable, PositionOfSlot
 * and KeyPressOfUsage, so a new slot map must be followed by a rebuilt LED map. Settings records
 * are built and parsed with the same clamps, and speed is stored inverted both ways. Per-key light
 * leaves either as a frame indexed by LED or as the 21-byte KeyLedBitmap.
 */
#include "protocol/keyboard_layout.h"

#include <algorithm>

namespace zodez {

using namespace keyboard_layout;

namespace {

// A plain key: its usage goes in the third byte and the middle byte stays zero.
constexpr KeyboardPosition Key(uint8_t usage, std::string_view label) {
  return {{key_class::kKeyboardKey, 0x00, usage}, label};
}
// A modifier: its bit goes in the middle byte and the usage byte stays zero, so LShift becomes
// {kKeyboardKey, 0x02, 0x00}.
constexpr KeyboardPosition Modifier(uint8_t bit, std::string_view label) {
  return {{key_class::kKeyboardKey, bit, 0x00}, label};
}
// Passes all three bytes through unchanged, for positions whose code is not in the keyboard-key
// class.
constexpr KeyboardPosition Special(uint8_t c, uint8_t p1, uint8_t p2, std::string_view label) {
  return {{c, p1, p2}, label};
}
constexpr KeyboardPosition kUnused{{key_class::kKeyboardKey, 0x00, 0x00}, ""};

// Six rows of 21 positions, left to right; docs/key-codes.md lists them.
constexpr std::array<KeyboardPosition, kKeyPositions> kPositions{{
    // Row 0: 0-20.
    Key(0x29, "keyboard_key_Esc"), Key(0x3A, "keyboard_key_F1"), Key(0x3B, "keyboard_key_F2"),
    Key(0x3C, "keyboard_key_F3"), Key(0x3D, "keyboard_key_F4"), Key(0x3E, "keyboard_key_F5"),
    Key(0x3F, "keyboard_key_F6"), Key(0x40, "keyboard_key_F7"), Key(0x41, "keyboard_key_F8"),
    Key(0x42, "keyboard_key_F9"), Key(0x43, "keyboard_key_F10"), Key(0x44, "keyboard_key_F11"),
    Key(0x45, "keyboard_key_F12"), Key(0x46, "keyboard_key_Print Scr"), Key(0x47, "keyboard_key_Scroll Lock"),
    Key(0x48, "keyboard_key_Pause"), Special(0xA0, 0x1B, 0x00, "keyboard_key_GM"),
    Special(0xA0, 0x24, 0x00, "keyboard_key_COLOR"), kUnused, kUnused, kUnused,
    // Row 1: 21-41.
    Key(0x35, "keyboard_key_`"), Key(0x1E, "keyboard_key_1"), Key(0x1F, "keyboard_key_2"),
    Key(0x20, "keyboard_key_3"), Key(0x21, "keyboard_key_4"), Key(0x22, "keyboard_key_5"),
    Key(0x23, "keyboard_key_6"), Key(0x24, "keyboard_key_7"), Key(0x25, "keyboard_key_8"),
    Key(0x26, "keyboard_key_9"), Key(0x27, "keyboard_key_0"), Key(0x2D, "keyboard_key_-"),
    Key(0x2E, "keyboard_key_="), Key(0x2A, "keyboard_key_BackSpace"), Key(0x49, "keyboard_key_Insert"),
    Key(0x4A, "keyboard_key_Home"), Key(0x4B, "keyboard_key_Page Up"), Key(0x53, "keyboard_key_Num Lock"),
    Key(0x54, "keyboard_key_Num /"), Key(0x55, "keyboard_key_Num *"), Key(0x56, "keyboard_key_Num -"),
    // Row 2: 42-62.
    Key(0x2B, "keyboard_key_Tab"), Key(0x14, "keyboard_key_Q"), Key(0x1A, "keyboard_key_W"),
    Key(0x08, "keyboard_key_E"), Key(0x15, "keyboard_key_R"), Key(0x17, "keyboard_key_T"),
    Key(0x1C, "keyboard_key_Y"), Key(0x18, "keyboard_key_U"), Key(0x0C, "keyboard_key_I"),
    Key(0x12, "keyboard_key_O"), Key(0x13, "keyboard_key_P"), Key(0x2F, "keyboard_key_["),
    Key(0x30, "keyboard_key_]"), Key(0x31, "keyboard_key_xiegang"), Key(0x4C, "keyboard_key_Delete"),
    Key(0x4D, "keyboard_key_End"), Key(0x4E, "keyboard_key_Page Down"), Key(0x5F, "keyboard_key_Num 7"),
    Key(0x60, "keyboard_key_Num 8"), Key(0x61, "keyboard_key_Num 9"), kUnused,
    // Row 3: 63-83.
    Key(0x39, "keyboard_key_Caplk"), Key(0x04, "keyboard_key_A"), Key(0x16, "keyboard_key_S"),
    Key(0x07, "keyboard_key_D"), Key(0x09, "keyboard_key_F"), Key(0x0A, "keyboard_key_G"),
    Key(0x0B, "keyboard_key_H"), Key(0x0D, "keyboard_key_J"), Key(0x0E, "keyboard_key_K"),
    Key(0x0F, "keyboard_key_L"), Key(0x33, "keyboard_key_;"), Key(0x34, "keyboard_key_'"),
    Key(0x28, "keyboard_key_Enter"), Key(0x5C, "keyboard_key_Num 4"), Key(0x5D, "keyboard_key_Num 5"),
    Key(0x5E, "keyboard_key_Num 6"), Key(0x57, "keyboard_key_Num +"), Key(0x64, "keyboard_key_K45"),
    Key(0x85, "keyboard_key_K107"), Key(0x87, "keyboard_key_K56"), Key(0x88, "keyboard_key_K133"),
    // Row 4: 84-104.
    Modifier(0x02, "keyboard_key_LShift"), Key(0x1D, "keyboard_key_Z"), Key(0x1B, "keyboard_key_X"),
    Key(0x06, "keyboard_key_C"), Key(0x19, "keyboard_key_V"), Key(0x05, "keyboard_key_B"),
    Key(0x11, "keyboard_key_N"), Key(0x10, "keyboard_key_M"), Key(0x36, "keyboard_key_<"),
    Key(0x37, "keyboard_key_."), Key(0x38, "keyboard_key_/"), Modifier(0x20, "keyboard_key_RShift"),
    Key(0x52, "keyboard_key_Up"), Key(0x59, "keyboard_key_Num 1"), Key(0x5A, "keyboard_key_Num 2"),
    Key(0x5B, "keyboard_key_Num 3"), Key(0x58, "keyboard_key_Num Enter"), Key(0x89, "keyboard_key_K14"),
    Key(0x8A, "keyboard_key_K132"), Key(0x8B, "keyboard_key_K131"), kUnused,
    // Row 5: 105-125.
    Modifier(0x01, "keyboard_key_LCtrl"), Modifier(0x08, "keyboard_key_LWin"), Modifier(0x04, "keyboard_key_LAlt"),
    Key(0x2C, "keyboard_key_Space"), Modifier(0x40, "keyboard_key_RAlt"), Special(0xA0, 0x01, 0x00, "keyboard_key_FN"),
    Key(0x65, "keyboard_key_App"), Modifier(0x10, "keyboard_key_RCtrl"), Key(0x50, "keyboard_key_Left"),
    Key(0x51, "keyboard_key_Down"), Key(0x4F, "keyboard_key_Right"), Key(0x62, "keyboard_key_Num 0"),
    Key(0x63, "keyboard_key_Decimal"), Key(0x90, "keyboard_key_K151"), Key(0x91, "keyboard_key_K150"),
    Special(0xD0, 0xA2, 0x01, "keyboard_key_M1"), Special(0xD0, 0xA2, 0x02, "keyboard_key_M2"),
    Special(0xD0, 0xA2, 0x03, "keyboard_key_M3"), Special(0xD0, 0xA2, 0x04, "keyboard_key_M4"),
    Special(0xD0, 0xA2, 0x05, "keyboard_key_M5"), Modifier(0x80, "keyboard_key_RWin"),
}};

// Alpha per brightness level 0-4, indexed only through AlphaOfBrightness, which clamps first.
constexpr std::array<uint8_t, kMaxLevel + 1> kBrightnessAlpha{0x00, 0x3C, 0x87, 0xC3, 0xFF};

// Caps from above only; for example Clamp(9, 4) is 4 and Clamp(2, 4) is 2.
uint8_t Clamp(uint8_t value, uint8_t max) { return std::min(value, max); }

// Slots of a table that the loops may visit: the count the keyboard reports,
// never past the bytes actually held.
std::size_t UsableSlots(std::span<const uint8_t> keyTable, std::size_t slotCount) {
  // Each slot is three bytes, so a 100-byte table with slotCount 40 gives min(40, 33) = 33 slots;
  // the trailing single byte is never read as a slot.
  return std::min(slotCount, keyTable.size() / 3);
}

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const KeyboardPosition, kKeyPositions> KeyboardPositions() { return kPositions; }

// Every entry kNoSlot means no position has a slot; the protocol also starts its LED map this way.
KeySlotMap EmptyKeySlotMap() {
  KeySlotMap map;
  map.fill(kNoSlot);
  return map;
}

KeyboardRecordBytes BuildKeyboardRecord(const LightSettings& light, const KeyboardOptions& options,
                                        uint8_t slotByte) {
  // Value-initialised, so the offsets that are not set below (9-18, 23, 24) go out as zero.
  KeyboardRecordBytes r{};
  r[kSlotByte] = slotByte;
  r[kMode] = light.mode < kModeCount ? light.mode : 0;
  r[kBrightness] = Clamp(light.brightness, kMaxLevel);
  // Stored inverted: profile speed 1 gives byte 3, and speed 7 clamps to 4 and gives byte 0.
  r[kSpeed] = static_cast<uint8_t>(kMaxLevel - Clamp(light.speed, kMaxLevel));
  r[kEffect] = light.effect;
  r[kMultiColor] = light.multiColor;
  r[kRed] = light.red;
  r[kGreen] = light.green;
  r[kBlue] = light.blue;
  r[kWFlag] = options.wFlag ? 1 : 0;
  r[kKey6Flag] = options.key6Flag ? 1 : 0;
  r[kWinLock] = options.winLock ? 1 : 0;
  r[kPolling] = Clamp(options.pollingRate, kPollingOptions - 1);
  return r;
}

// Mirrors BuildKeyboardRecord, so a built record parses back to its clamped values. The slot byte,
// effect and spare bytes are not read and keep LightSettings' defaults.
KeyboardRecordContent ParseKeyboardRecord(std::span<const uint8_t, kRecordLength> b) {
  KeyboardRecordContent c;
  // Copied without the range check BuildKeyboardRecord applies to the mode.
  c.light.mode = b[kMode];
  c.light.brightness = Clamp(b[kBrightness], kMaxLevel);
  // Undoes the inversion: byte 3 gives speed 1.
  c.light.speed = static_cast<uint8_t>(kMaxLevel - Clamp(b[kSpeed], kMaxLevel));
  c.light.multiColor = b[kMultiColor];
  c.light.red = b[kRed];
  c.light.green = b[kGreen];
  c.light.blue = b[kBlue];
  c.options.wFlag = b[kWFlag] != 0;
  c.options.key6Flag = b[kKey6Flag] != 0;
  c.options.winLock = b[kWinLock] != 0;
  c.options.pollingRate = Clamp(b[kPolling], kPollingOptions - 1);
  return c;
}

std::optional<KeyAssignment> CodeInSlot(std::span<const uint8_t> keyTable, std::size_t slot) {
  // Slot s occupies bytes 3s to 3s+2, so slot 5 needs at least 18 bytes.
  if (3 * slot + 3 > keyTable.size()) return std::nullopt;
  return KeyAssignment{keyTable[3 * slot], keyTable[3 * slot + 1], keyTable[3 * slot + 2]};
}

KeySlotMap MatchKeySlots(std::span<const uint8_t> keyTable, std::size_t slotCount,
                         std::span<const KeyAssignment> current) {
  // The search range is capped both by the count the keyboard reports and by the bytes actually
  // held.
  const std::size_t slots = UsableSlots(keyTable, slotCount);
  KeySlotMap map = EmptyKeySlotMap();
  std::vector<bool> taken(slots, false);
  // Maps a position to the lowest free slot holding its code. It skips positions already mapped
  // and empty codes. The taken flags keep any slot from serving two positions. Example: two slots
  // hold the same code and positions 3 and 9 both want it; position 3 is placed first and gets the
  // lower slot.
  const auto place = [&](std::size_t position, KeyAssignment code) {
    if (map[position] != kNoSlot || code == KeyAssignment{}) return;
    // kNoSlot itself is no slot: at most 255 slots can be named.
    for (std::size_t s = 0; s < slots && s < kNoSlot; ++s) {
      // CodeInSlot always has a value here, because s < slots and UsableSlots keeps the range
      // within the held bytes.
      if (taken[s] || *CodeInSlot(keyTable, s) != code) continue;
      taken[s] = true;
      map[position] = static_cast<uint8_t>(s);
      return;
    }
  };
  // The first pass places every current code before any factory code, so a reassigned code takes
  // its slot ahead of another position's factory match. An empty current list skips this pass.
  for (std::size_t k = 0; k < kKeyPositions && k < current.size(); ++k) place(k, current[k]);
  // The second pass uses factory codes; positions placed in the first pass are left as they are.
  for (std::size_t k = 0; k < kKeyPositions; ++k) place(k, kPositions[k].factoryCode);
  return map;
}

// The LED image is indexed by slot. An LED byte of 126 or more leaves the position at kNoSlot.
KeyLedIndexMap BuildKeyLedMap(const KeySlotMap& slots, std::span<const uint8_t> ledImage,
                              std::size_t slotCount) {
  KeyLedIndexMap leds;
  leds.fill(kNoSlot);
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    const std::size_t s = slots[k];
    // Unmapped positions and slots past either the reported count or the image get no LED.
    if (s == kNoSlot || s >= slotCount || s >= ledImage.size()) continue;
    if (ledImage[s] < kKeyPositions) leds[k] = ledImage[s];
  }
  // Set after the loop, so position 103 always gets LED 100, whatever the image says.
  leds[kFixedLedPosition] = kFixedLed;
  return leds;
}

KeyboardTableImage BuildKeyboardKeyTable(std::span<const uint8_t> deviceTable, std::size_t slotCount,
                                       const KeySlotMap& slots, std::span<const KeyListEntry> keyList) {
  KeyboardTableImage table{};
  // Starts from the keyboard's own table; bytes past deviceTable stay zero, and a longer device
  // table is cut at 512.
  const std::size_t kept = std::min(deviceTable.size(), table.size());
  std::copy_n(deviceTable.begin(), kept, table.begin());
  // 512 / 3 = 170 slots, so bytes 510 and 511 keep the device's value.
  const std::size_t usable = std::min(slotCount, table.size() / 3);
  for (std::size_t k = 0; k < kKeyPositions && k < keyList.size(); ++k) {
    const std::size_t s = slots[k];
    // Unmapped positions and slots past the usable range keep the device's code.
    if (s == kNoSlot || s >= usable) continue;
    const KeyAssignment code = keyList[k].current;
    table[3 * s] = code.functionClass;
    table[3 * s + 1] = code.p1;
    table[3 * s + 2] = code.p2;
  }
  return table;
}

// Linear search returning the first match. The kNoSlot check stops a query for slot 255 from
// matching every unmapped position.
std::optional<std::size_t> PositionOfSlot(const KeySlotMap& slots, std::size_t slot) {
  for (std::size_t k = 0; k < kKeyPositions; ++k)
    if (slots[k] != kNoSlot && slots[k] == slot) return k;
  return std::nullopt;
}

std::optional<KeyPressReport> KeyPressOfUsage(const KeySlotMap& slots, uint16_t usage) {
  // The accepted range is 0x0500-0x06FF: 0x05xx is kind 1 and 0x06xx is kind 2.
  if (usage < kKeyPressUsage || usage >= kKeyReleaseUsage + 0x100) return std::nullopt;
  const int kind = usage < kKeyReleaseUsage ? 1 : 2;
  // The low byte is the slot: 0x0612 gives kind 2 and slot 18.
  const auto position = PositionOfSlot(slots, usage & 0xFF);
  if (!position) return std::nullopt;
  return KeyPressReport{*position, kind};
}

// Level 9 clamps to 4 and gives 0xFF.
uint8_t AlphaOfBrightness(uint8_t level) { return kBrightnessAlpha[Clamp(level, kMaxLevel)]; }

// The frame is indexed by LED, not by position. Positions without an LED add nothing, and when two
// positions share an LED the later one wins.
KeyLightFrame BuildKeyLightFrame(std::span<const KeyLight> keys, const KeyLedIndexMap& leds) {
  KeyLightFrame frame{};
  for (std::size_t k = 0; k < kKeyPositions && k < keys.size(); ++k)
    if (leds[k] < kKeyPositions) frame[leds[k]] = keys[k].alpha;
  return frame;
}

void KeyLedBitmap::Set(std::size_t n, bool lit) {
  // Positions of 126 or more are ignored without any change.
  if (n >= kKeyPositions) return;
  uint8_t& byte = bytes_[ByteOf(n)];
  // Byte n % 21, bit n / 21: position 44 is byte 2, mask 0x04. Position 125 uses bit 5 at most, so
  // Set never touches bits 6 and 7.
  byte = static_cast<uint8_t>(lit ? byte | BitOf(n) : byte & ~BitOf(n));
}

bool KeyLedBitmap::Lit(std::size_t n) const {
  // Out-of-range positions read as unlit.
  return n < kKeyPositions && (bytes_[ByteOf(n)] & BitOf(n)) != 0;
}

void KeyLedBitmap::Rebuild(std::span<const KeyLight> keys) {
  // Clearing first also drops bits 6 and 7 set by Fill(true), and unlights positions past the end
  // of keys.
  bytes_.fill(0);
  for (std::size_t k = 0; k < kKeyPositions && k < keys.size(); ++k) Set(k, keys[k].Lit());
}

}  // namespace zodez
