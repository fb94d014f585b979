/*
 * Converts between the mouse's settings record and key table and plain profile values, and holds
 * the fixed tables of factory buttons and write-step sequences. Build and Parse share the
 * zodez_layout offsets, little-endian 16-bit fields and 9-byte DPI stages; Parse ignores byte 0,
 * the screen fields and the correction bytes. BuildButtonSlotMap and BuildKeyTable work as a pair.
 * The map locates each factory button's slot in the table read from the device, and BuildKeyTable
 * later writes the profile's current codes back into those same slots.
 */
#include "protocol/zodez_layout.h"

#include <algorithm>

namespace zodez {
namespace {

using namespace zodez_layout;

// The position in this array is the button index. BuildButtonSlotMap stores it as the map key, and
// BuildKeyTable uses it to index the profile's key list, so the order must match that list.
constexpr std::array<ZodezFactoryButton, 11> kFactoryButtons{{
    {"zodez_key_left", {0x10, 0x01, 0x00}},
    {"zodez_key_right", {0x10, 0x02, 0x00}},
    {"zodez_key_middle", {0x10, 0x04, 0x00}},
    {"zodez_key_forward_g", {0x10, 0x10, 0x00}},
    {"zodez_key_back_g", {0x10, 0x08, 0x00}},
    {"zodez_key_DPI_add_g", {0x13, 0x01, 0x00}},
    {"zodez_key_DPI_sub_g", {0x13, 0x02, 0x00}},
    {"zodez_key_G_key_g", {0x14, 0x64, 0x03}},
    {"zodez_key_DPI_loop", {0x13, 0x03, 0x00}},
    {"keyboard_key_GM", {0xA0, 0x1B, 0x00}},
    {"zodez_key_M8_key", {0x16, 0x90, 0x01}},
}};

// The accessors return spans over these static arrays, so the spans stay valid for the whole
// program.
constexpr std::array kReapply{ZodezWriteStep::Settings, ZodezWriteStep::Macros,
                              ZodezWriteStep::Keys};
constexpr std::array kSwitch{ZodezWriteStep::Keys, ZodezWriteStep::Macros,
                             ZodezWriteStep::SettingsWithoutScreen};
constexpr std::array kRestoreDefaults{ZodezWriteStep::Keys, ZodezWriteStep::Settings};

// Stores the low byte first. For example, 1600 (0x0640) is stored as 0x40 then 0x06.
void PutU16(ZodezSettingsBytes& bytes, std::size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetU16(std::span<const uint8_t> bytes, std::size_t at) {
  // Reads bytes at and at + 1 without a bounds check, so the caller must keep both in range.
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Each stage is laid out as enabled, xyFlag, X, Y, then RGB, which is 9 bytes. Six stages at 14 +
// 9 × i fill bytes 14 to 67, ending just before the screen flag at 68.
void PutStage(ZodezSettingsBytes& bytes, std::size_t at, const DpiStage& stage) {
  bytes[at] = stage.enabled;
  bytes[at + 1] = stage.xyFlag;
  PutU16(bytes, at + 2, stage.dpiX);
  PutU16(bytes, at + 4, stage.dpiY);
  bytes[at + 6] = stage.red;
  bytes[at + 7] = stage.green;
  bytes[at + 8] = stage.blue;
}

DpiStage GetStage(std::span<const uint8_t> bytes, std::size_t at) {
  return {bytes[at],           bytes[at + 1],     GetU16(bytes, at + 2), GetU16(bytes, at + 4),
          bytes[at + 6],       bytes[at + 7],     bytes[at + 8]};
}

// Each slot is three bytes: function class, p1, p2. Slot 5, for example, occupies bytes 15 to 17.
KeyAssignment CodeAtSlot(std::span<const uint8_t> table, std::size_t slot) {
  return {table[3 * slot], table[3 * slot + 1], table[3 * slot + 2]};
}

}  // namespace

uint8_t DeviceSpeedOf(uint8_t profileSpeed, bool wireless) {
  if (wireless) return profileSpeed;
  // For a wired device, a profile speed of 1 becomes 3 and a speed of 4 becomes 0.
  return static_cast<uint8_t>(kSpeedMax - profileSpeed);  // the device wraps like a byte
}

uint8_t ProfileSpeedOf(uint8_t deviceSpeed, bool wireless) {
  if (wireless) return deviceSpeed;
  // A byte above the speed range would wrap to 250-odd and be saved into the
  // profile; it reads as the slowest speed instead.
  if (deviceSpeed > kSpeedMax) return 0;
  // This inverts DeviceSpeedOf for the range 0 to 4; for example, a device byte of 3 reads as 1.
  return static_cast<uint8_t>(kSpeedMax - deviceSpeed);
}

ZodezSettingsBytes BuildZodezSettingsRecord(const ZodezSettingsValues& values,
                                            const RecordFrame& frame, bool wireless) {
  ZodezSettingsBytes bytes{};
  const LightSettings& light = values.light;
  bytes[kByte0] = frame.byte0;
  // A mode of 9 or above is written as 0. On the read side, ParseZodezSettingsRecord takes the
  // mode as stored.
  bytes[kMode] = light.mode < kLightingModeCount ? light.mode : 0;
  bytes[kBrightness] = light.brightness;
  bytes[kSpeed] = DeviceSpeedOf(light.speed, wireless);
  bytes[kEffect] = light.effect;
  bytes[kMultiColor] = light.multiColor;
  bytes[kRed] = light.red;
  bytes[kGreen] = light.green;
  bytes[kBlue] = light.blue;
  bytes[kPolling] = values.pollingIndex;
  bytes[kActiveStage] = values.activeStage;
  bytes[kLiftOff] = values.liftOffIndex;
  // Stages beyond the limit are dropped, and stages that are missing stay zero because the buffer
  // starts zeroed.
  const std::size_t stageCount = std::min<std::size_t>(values.stages.size(), kDpiStageCount);
  for (std::size_t i = 0; i < stageCount; ++i)
    PutStage(bytes, kStages + kStageSize * i, values.stages[i]);
  // Width and height are written whatever the flag says, so callers pass 0 for both when no size
  // is known.
  bytes[kScreenFlag] = frame.screenSizeCarried ? 1 : 0;
  PutU16(bytes, kScreenWidth, frame.screenWidth);
  PutU16(bytes, kScreenHeight, frame.screenHeight);
  // Without a correction entry, bytes 73 and 74 stay 0.
  if (values.correction) {
    bytes[kCorrectionSquare] = values.correction->minimumSquare;
    bytes[kCorrectionThreshold] = values.correction->pixelThreshold;
  }
  return bytes;
}

ZodezRecordContent ParseZodezSettingsRecord(
    std::span<const uint8_t, zodez_layout::kRecordReadLength> bytes, bool wireless) {
  ZodezRecordContent content;
  content.light.mode = bytes[kMode];
  content.light.brightness = bytes[kBrightness];
  content.light.speed = ProfileSpeedOf(bytes[kSpeed], wireless);
  content.light.effect = bytes[kEffect];
  content.light.multiColor = bytes[kMultiColor];
  content.light.red = bytes[kRed];
  content.light.green = bytes[kGreen];
  content.light.blue = bytes[kBlue];
  content.pollingIndex = bytes[kPolling];
  content.activeStage = bytes[kActiveStage];
  content.liftOffIndex = bytes[kLiftOff];
  // Every stage is parsed, including disabled ones.
  for (std::size_t i = 0; i < kDpiStageCount; ++i)
    content.stages[i] = GetStage(bytes, kStages + kStageSize * i);
  return content;
}

std::span<const ZodezWriteStep> ZodezReapplySteps() { return kReapply; }
std::span<const ZodezWriteStep> ZodezSwitchSteps() { return kSwitch; }
std::span<const ZodezWriteStep> ZodezRestoreDefaultsSteps() { return kRestoreDefaults; }

std::span<const ZodezFactoryButton> ZodezFactoryButtons() { return kFactoryButtons; }

ButtonSlotMap BuildButtonSlotMap(std::span<const uint8_t> keyTable, std::size_t slotCount) {
  // Only whole 3-byte entries count. For example, a 20-byte table allows at most 6 slots.
  slotCount = std::min(slotCount, keyTable.size() / 3);
  ButtonSlotMap map;
  // Keys are button indexes. Keys past the 11 factory buttons keep kNoSlot. A button that matches
  // a slot is set even when its index is beyond slotCount.
  for (std::size_t key = 0; key < slotCount; ++key) map[static_cast<int>(key)] = kNoSlot;
  for (std::size_t button = 0; button < kFactoryButtons.size(); ++button) {
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
      // The first slot carrying the button's factory code wins, and the break stops later
      // duplicates from overriding it.
      if (CodeAtSlot(keyTable, slot) == kFactoryButtons[button].defaultCode) {
        map[static_cast<int>(button)] = static_cast<int>(slot);
        break;
      }
    }
  }
  return map;
}

KeyTableImage BuildKeyTable(const ButtonSlotMap& slots, std::span<const KeyListEntry> keyList) {
  KeyTableImage table{};
  for (const auto& [key, slot] : slots) {
    // The kNoSlot check is needed because kNoSlot is 126: 3 × 126 = 378 lies inside the table, so
    // without this check a missing button would overwrite bytes 378 to 380.
    if (slot == kNoSlot || slot < 0 || key < 0) continue;
    if (static_cast<std::size_t>(key) >= keyList.size()) continue;
    const std::size_t at = 3 * static_cast<std::size_t>(slot);
    // For example, slot 170 gives 510 + 3 = 513, which is beyond 512, so it is skipped; slot 169
    // fits in bytes 507 to 509.
    if (at + 3 > table.size()) continue;
    const KeyAssignment code = keyList[static_cast<std::size_t>(key)].current;
    table[at] = code.functionClass;
    table[at + 1] = code.p1;
    table[at + 2] = code.p2;
  }
  return table;
}

}  // namespace zodez
