#pragma once
// The mouse's device areas over its command channel: configuration (device
// information and key table), settings record, key table, macro area and
// status block, and the whole-profile sequences built from them. The mouse
// page owns one and binds it to its controls; command-line tools drive it
// without a window. It knows nothing of profile files: callers hand it the
// values (ZodezSettingsValues, key list, macro image) and adopt what reads
// return.
//
// Link rule, before every exchange except the status and lift-off reads:
// nothing is sent on a closed channel, and on a wireless channel the
// receiver is asked first (CheckWirelessLink); when the link is down the
// operation stops at once.
//
// Results: 1 when every exchange succeeded; 0 when nothing or not all was
// sent (closed channel, link down, refused key table length, macro image too
// large or empty); -202 for a record slot the 16-bit offset cannot address;
// otherwise the first failing channel result. A failed exchange does not
// stop the ones after it (a transfer begun is ended); only a closed channel
// or a lost wireless link does.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "device/command_channel.h"
#include "protocol/key_assignment.h"
#include "protocol/macro_image_types.h"
#include "protocol/transfer_steps.h"
#include "protocol/zodez_layout.h"
#include "platform/screen_info.h"

namespace zodez {

// What ReadZodezState hands the page to adopt: the record slot in use, the
// lighting (previous effect and spare bytes kept) and the active stage.
struct ZodezDeviceState {
  uint8_t slot = 0;
  LightSettings light;
  uint8_t activeStage = 0;
};

// The record in use as the device holds it, for tools that show it.
struct ZodezRecordRead {
  uint8_t slot = 0;
  ZodezSettingsBytes bytes{};
  ZodezRecordContent content;
};

// A whole mouse profile as the device sequences need it.
struct ZodezProfileValues {
  ZodezSettingsValues settings;
  std::vector<KeyListEntry> keys;  // in factory button order
  MacroImage macros;               // empty: the device's macros stay as they are
};

class ZodezDeviceProtocol {
 public:
  ZodezDeviceProtocol(DeviceCommandChannel& channel, const IScreenInfo& screen)
      : channel_(channel), screen_(screen) {}

  // Device information and key table; builds the button slot map. A failed
  // read keeps the previous configuration. 0 when the key table length is
  // refused.
  int ReadZodezConfiguration();
  // Reads the record in use. Leaves the lighting-synchronised mode first.
  // None when the channel is closed, the link is down or a read failed; the
  // page then keeps what it shows.
  std::optional<ZodezDeviceState> ReadZodezState(const LightSettings& current);
  // The record in use (slot byte, then 84 bytes at slot x 128), under the
  // link rule but without leaving synchronised lighting.
  std::optional<ZodezRecordRead> ReadZodezRecord();
  // The status block with byte 3 replaced by the wireless flag.
  std::optional<ZodezStatusBlock> ReadZodezStatus();
  // The lift-off slider value: 1 when record byte 13 is set.
  std::optional<int> ReadLiftOffFlag();

  // Sends nothing (0) before a configuration read has mapped the buttons.
  int WriteZodezKeys(std::span<const KeyListEntry> keyList, int bank = 0);
  // An empty image or one larger than the device's macro area sends nothing
  // after the device information read and returns 0.
  int WriteZodezMacros(const MacroImage& image);
  int WriteZodezSettings(const ZodezSettingsValues& values, uint16_t slot, uint8_t byte0,
                         bool screenFlag, uint16_t width, uint16_t height);
  // The common write: slot 0, byte 0 = 0, with the primary screen's size
  // (flag 0 when no screen is known).
  int WriteZodezSettingsWithScreen(const ZodezSettingsValues& values);

  // Whole-profile sequences (step lists in zodez_layout.h). Every step runs
  // even when an earlier one failed; the result is the first failure. An
  // empty macro image is no failure: the device keeps its macros.
  int Reapply(const ZodezProfileValues& profile) { return Run(ZodezReapplySteps(), profile); }
  int Switch(const ZodezProfileValues& profile) { return Run(ZodezSwitchSteps(), profile); }
  int RestoreDefaults(const ZodezProfileValues& profile) {
    return Run(ZodezRestoreDefaultsSteps(), profile);
  }
  int Run(std::span<const ZodezWriteStep> steps, const ZodezProfileValues& profile);
  // The same with the screen size the caller measured (0 x 0: unknown), for
  // callers that write from another thread than the one that knows the
  // screen.
  int Run(std::span<const ZodezWriteStep> steps, const ZodezProfileValues& profile, ScreenSize screen);

  // The configuration last read.
  const DeviceInfoRecord& DeviceInfo() const { return info_; }
  const KeyTableImage& KeyTable() const { return keyTable_; }
  const ButtonSlotMap& Slots() const { return slots_; }
  // Replaces the map the configuration read built from the factory codes,
  // for a caller that knows which codes it wrote to the table before (a
  // reassigned button no longer carries its factory code).
  void SetSlots(ButtonSlotMap slots) { slots_ = std::move(slots); }
  // The code the device's key table (as last read) holds for a factory
  // button; none when the button has no slot.
  std::optional<KeyAssignment> DeviceCodeOfButton(int button) const;
  // The ranges of the DPI controls, valid after a configuration read.
  DpiControlRanges DpiRanges() const { return {}; }

 private:
  bool LinkUp();
  // Refreshes info_ from the device; false when the read failed.
  bool RefreshDeviceInfo();

  DeviceCommandChannel& channel_;
  const IScreenInfo& screen_;
  DeviceInfoRecord info_{};
  KeyTableImage keyTable_{};
  ButtonSlotMap slots_;
};

}  // namespace zodez
