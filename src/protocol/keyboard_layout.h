#pragma once
// The keyboard's device areas as bytes: the 126 key positions of the
// keyboard picture with their factory codes, the settings record, the key
// table, the key-to-LED map, the per-key light buffer and the 21-byte LED
// bitmap. No I/O here; KeyboardDeviceProtocol moves these bytes.
//
// Every loop over key positions is bounded by both the 126 positions and the
// slot count the keyboard reports, so a keyboard with more slots is never
// read past its positions and one with fewer never keeps stale entries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/device_records.h"
#include "protocol/key_assignment.h"

namespace zodez {

namespace keyboard_layout {
constexpr std::size_t kKeyPositions = 126;
constexpr std::size_t kRecordLength = 25;      // record of slot s at s x 25
constexpr std::size_t kLedBitmapLength = 21;   // LED n: bit n / 21 of byte n % 21
constexpr std::size_t kKeyTableCapacity = 512;
constexpr uint8_t kNoSlot = 0xFF;              // no key table slot / no LED
constexpr uint8_t kModeCount = 25;             // modes 0-24; others are sent as 0
constexpr uint8_t kPerKeyMode = 20;            // per-key colours: no light stream
constexpr uint8_t kMaxLevel = 4;               // brightness and speed 0-4
constexpr uint8_t kPollingOptions = 4;         // polling-rate option 0-3
// The one key position whose light the keyboards wire to a fixed LED.
constexpr std::size_t kFixedLedPosition = 103;
constexpr uint8_t kFixedLed = 100;

// Record offsets.
constexpr std::size_t kSlotByte = 0;
constexpr std::size_t kMode = 1;
constexpr std::size_t kBrightness = 2;
constexpr std::size_t kSpeed = 3;
constexpr std::size_t kEffect = 4;
constexpr std::size_t kMultiColor = 5;
constexpr std::size_t kRed = 6;
constexpr std::size_t kGreen = 7;
constexpr std::size_t kBlue = 8;
constexpr std::size_t kWFlag = 19;
constexpr std::size_t kKey6Flag = 20;
constexpr std::size_t kWinLock = 21;
constexpr std::size_t kPolling = 22;

// Key-press reports on the notification interface: usage 0x0500 + slot
// (kind 1) and 0x0600 + slot (kind 2).
constexpr uint16_t kKeyPressUsage = 0x0500;
constexpr uint16_t kKeyReleaseUsage = 0x0600;
}  // namespace keyboard_layout

// A key position of the keyboard picture: its factory code and the label
// key of the key (empty for the unused positions, which carry 20 00 00).
struct KeyboardPosition {
  KeyAssignment factoryCode;
  std::string_view labelKey;
};
// The 126 positions, in the order of the page's key buttons and of the
// profile's key list (docs/key-codes.md).
std::span<const KeyboardPosition, keyboard_layout::kKeyPositions> KeyboardPositions();

using KeyboardRecordBytes = std::array<uint8_t, keyboard_layout::kRecordLength>;
using KeyboardTableImage = std::array<uint8_t, keyboard_layout::kKeyTableCapacity>;
// Key position -> key table slot, and key position -> LED; kNoSlot = none.
using KeySlotMap = std::array<uint8_t, keyboard_layout::kKeyPositions>;
using KeyLedIndexMap = std::array<uint8_t, keyboard_layout::kKeyPositions>;
// One byte per LED: the brightness each LED shows in a streamed frame.
using KeyLightFrame = std::array<uint8_t, keyboard_layout::kKeyPositions>;

KeySlotMap EmptyKeySlotMap();

// The keyboard's own options (the record's bytes 19-22).
struct KeyboardOptions {
  bool wFlag = false;
  bool key6Flag = false;
  bool winLock = false;
  uint8_t pollingRate = 0;  // option index 0-3

  friend bool operator==(const KeyboardOptions&, const KeyboardOptions&) = default;
};

// The 25 bytes of a settings record write. Mode 25 or more is sent as 0,
// brightness, speed and polling index are clamped; speed is stored as
// 4 - the profile's speed.
KeyboardRecordBytes BuildKeyboardRecord(const LightSettings& light, const KeyboardOptions& options,
                                        uint8_t slotByte);

// What a record read says. The device's brightness and speed are clamped
// to 0-4 (they index five-entry tables); the effect and spare bytes are not
// taken from the record.
struct KeyboardRecordContent {
  LightSettings light;
  KeyboardOptions options;
};
KeyboardRecordContent ParseKeyboardRecord(std::span<const uint8_t, keyboard_layout::kRecordLength> bytes);

// The code a key table holds in slot s; none past the table.
std::optional<KeyAssignment> CodeInSlot(std::span<const uint8_t> keyTable, std::size_t slot);

// Each position takes the first free slot below slotCount carrying its code:
// first the code in `current` (what the profile last wrote, may be empty),
// then its factory code. A slot serves one position; empty codes (00 00 00)
// are never matched.
KeySlotMap MatchKeySlots(std::span<const uint8_t> keyTable, std::size_t slotCount,
                         std::span<const KeyAssignment> current = {});

// The LED of each mapped position from the key-to-LED image (one byte per
// slot). LEDs outside 0-125 are ignored (the light buffer has 126 bytes).
KeyLedIndexMap BuildKeyLedMap(const KeySlotMap& slots, std::span<const uint8_t> ledImage,
                              std::size_t slotCount);

// The key table to write: the table the keyboard holds, with the current
// code of every mapped position put in its slot. Slots no position maps to
// keep what the keyboard holds. Entry k of keyList is position k.
KeyboardTableImage BuildKeyboardKeyTable(std::span<const uint8_t> deviceTable, std::size_t slotCount,
                                       const KeySlotMap& slots, std::span<const KeyListEntry> keyList);

// The first position whose slot is `slot`; none when no position has it.
std::optional<std::size_t> PositionOfSlot(const KeySlotMap& slots, std::size_t slot);

// A key-press report: the position it names and its kind (1 press, 2
// release); none for a usage outside 0x0500-0x06FF or a slot no position has.
struct KeyPressReport {
  std::size_t position;
  int kind;
};
std::optional<KeyPressReport> KeyPressOfUsage(const KeySlotMap& slots, uint16_t usage);

// The colour of one key position and the brightness it shows (alpha).
// A key is lit when its alpha is not 0, whatever its colour.
struct KeyLight {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;
  bool Lit() const { return alpha != 0; }
  friend bool operator==(const KeyLight&, const KeyLight&) = default;
};

// The alpha of brightness level 0-4 (clamped).
uint8_t AlphaOfBrightness(uint8_t level);

// The streamed frame: each mapped position's alpha at its LED, zero elsewhere.
KeyLightFrame BuildKeyLightFrame(std::span<const KeyLight> keys, const KeyLedIndexMap& leds);

// The per-key LED bitmap of one keyboard: bit n / 21 of byte n % 21 for key
// position n. Positions outside 0-125 are ignored.
class KeyLedBitmap {
 public:
  using Bytes = std::array<uint8_t, keyboard_layout::kLedBitmapLength>;
  static constexpr std::size_t ByteOf(std::size_t n) { return n % keyboard_layout::kLedBitmapLength; }
  static constexpr uint8_t BitOf(std::size_t n) {
    return static_cast<uint8_t>(1u << (n / keyboard_layout::kLedBitmapLength));
  }

  void Fill(bool lit) { bytes_.fill(lit ? 0xFF : 0x00); }
  void Set(std::size_t n, bool lit);
  bool Lit(std::size_t n) const;
  // Bit n set for every lit key n, every other bit clear.
  void Rebuild(std::span<const KeyLight> keys);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_{};
};

}  // namespace zodez
