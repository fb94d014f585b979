#pragma once
// The mouse's device areas as bytes: the settings record, the key table and
// the status block, and the conversions between them and plain values. No
// I/O here; ZodezDeviceProtocol moves these bytes over the command channel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/device_records.h"
#include "protocol/key_assignment.h"

namespace zodez {

namespace zodez_layout {
constexpr std::size_t kRecordWriteLength = 79;  // bytes written
constexpr std::size_t kRecordReadLength = 84;   // bytes read; the record is built in this many
constexpr uint16_t kRecordSlotStride = 128;     // record of slot s at s x 128
constexpr std::size_t kLiftOffReadLength = 21;
constexpr std::size_t kKeyTableCapacity = 512;
constexpr std::size_t kStatusLength = 6;
constexpr int kNoSlot = 0x7E;
constexpr uint8_t kLightingModeCount = 9;  // modes 0-8; others are sent as 0
constexpr uint8_t kSpeedMax = 4;           // wired devices store 4 - speed

// Record offsets.
constexpr std::size_t kByte0 = 0;
constexpr std::size_t kMode = 1;
constexpr std::size_t kBrightness = 2;
constexpr std::size_t kSpeed = 3;
constexpr std::size_t kEffect = 4;
constexpr std::size_t kMultiColor = 5;
constexpr std::size_t kRed = 6;
constexpr std::size_t kGreen = 7;
constexpr std::size_t kBlue = 8;
constexpr std::size_t kPolling = 11;
constexpr std::size_t kActiveStage = 12;
constexpr std::size_t kLiftOff = 13;
constexpr std::size_t kStages = 14;
constexpr std::size_t kStageSize = 9;
constexpr std::size_t kScreenFlag = 68;
constexpr std::size_t kScreenWidth = 69;
constexpr std::size_t kScreenHeight = 71;
constexpr std::size_t kCorrectionSquare = 73;
constexpr std::size_t kCorrectionThreshold = 74;

// Status block bytes the host uses.
constexpr std::size_t kStatusWireless = 3;  // replaced by the host's wireless flag
constexpr std::size_t kStatusPower = 4;     // sent on to the main window
}  // namespace zodez_layout

using ZodezSettingsBytes = std::array<uint8_t, zodez_layout::kRecordReadLength>;
using KeyTableImage = std::array<uint8_t, zodez_layout::kKeyTableCapacity>;
using ZodezStatusBlock = std::array<uint8_t, zodez_layout::kStatusLength>;

// The selected angle-correction entry of a profile.
struct AngleCorrection {
  uint8_t minimumSquare = 0;
  uint8_t pixelThreshold = 0;
};

// Everything of a mouse profile that reaches the settings record.
struct ZodezSettingsValues {
  std::vector<DpiStage> stages;  // at most six are sent; missing ones are zero
  uint8_t activeStage = 0;
  uint8_t pollingIndex = 0;
  uint8_t liftOffIndex = 0;
  LightSettings light;
  std::optional<AngleCorrection> correction;
};

// The caller-supplied part of a record write: byte 0 and the screen size.
struct RecordFrame {
  uint8_t byte0 = 0;
  bool screenSizeCarried = false;
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
};

// The 79 bytes to write (built in an 84-byte zeroed buffer). Wireless
// devices take the lighting speed as it is; wired ones take 4 - speed.
ZodezSettingsBytes BuildZodezSettingsRecord(const ZodezSettingsValues& values,
                                            const RecordFrame& frame, bool wireless);

// What a record read says. The inverse of BuildZodezSettingsRecord for the
// fields the device stores.
struct ZodezRecordContent {
  LightSettings light;  // mode, brightness, speed, effect, multicolour, colour
  uint8_t pollingIndex = 0;
  uint8_t activeStage = 0;
  uint8_t liftOffIndex = 0;
  std::array<DpiStage, kDpiStageCount> stages{};
};
ZodezRecordContent ParseZodezSettingsRecord(std::span<const uint8_t, zodez_layout::kRecordReadLength> bytes,
                                            bool wireless);

// The device's lighting speed byte from a profile speed, and back.
uint8_t DeviceSpeedOf(uint8_t profileSpeed, bool wireless);
uint8_t ProfileSpeedOf(uint8_t deviceSpeed, bool wireless);

// A mouse button as the factory ships it: its label key and default code,
// in the order of the profile's key list.
struct ZodezFactoryButton {
  std::string_view nameKey;
  KeyAssignment defaultCode;
};
std::span<const ZodezFactoryButton> ZodezFactoryButtons();  // 11 buttons

// Button index -> key table slot (kNoSlot where the button's factory code is
// not in the device's table). Holds every key 0 .. slot count - 1.
using ButtonSlotMap = std::map<int, int>;

// Keys 0 .. slotCount - 1 start as kNoSlot; each factory button takes the
// first slot that carries its default code.
ButtonSlotMap BuildButtonSlotMap(std::span<const uint8_t> keyTable, std::size_t slotCount);

// A zeroed table with each mapped button's current code at 3 x slot. Slots no
// button maps to stay 00 00 00; a map entry beyond the key list, or a slot
// beyond the table, is skipped.
KeyTableImage BuildKeyTable(const ButtonSlotMap& slots, std::span<const KeyListEntry> keyList);

// One step of a whole-profile sequence. Settings carries the screen size;
// SettingsWithoutScreen sends flag and size as zero.
enum class ZodezWriteStep { Settings, SettingsWithoutScreen, Macros, Keys };
std::span<const ZodezWriteStep> ZodezReapplySteps();          // settings, macros, keys
std::span<const ZodezWriteStep> ZodezSwitchSteps();           // keys, macros, settings without screen
std::span<const ZodezWriteStep> ZodezRestoreDefaultsSteps();  // keys, settings

// The DPI control ranges a configuration read gives the page.
struct DpiControlRanges {
  int sliderMin = 0;
  int sliderMax = kMaxDpiIndex;
  int editMax = DpiOfIndex(kMaxDpiIndex);
};

}  // namespace zodez
