#pragma once
// The mouse pad's editor: every lighting change goes the same way, from the
// lighting panel or from zodezctl: checked, stored in the profile, the
// profile saved, then the light record written to the pad (slot 0). A change
// that fails the check changes nothing; a profile that cannot be saved stops
// before the device is touched; a device that does not take the record
// leaves the profile changed (the next write sends it again).

#include <cstdint>
#include <optional>
#include <string>

#include "lighting/light_tables.h"
#include "profile/basic_profiledata.h"
#include "protocol/hub_light_record.h"

namespace zodez {

// A lighting change: only the members given change.
struct PadLightChange {
  std::optional<uint8_t> mode;
  std::optional<uint8_t> brightness;
  std::optional<uint8_t> speed;
  std::optional<uint8_t> direction;
  std::optional<bool> multiColor;
  std::optional<lighting::Rgb> colour;
};

enum class PadEditStatus {
  Done,
  Refused,         // a value outside its range; nothing changed
  NotSaved,        // the profile could not be written; the device was not touched
  DeviceNotWritten // the profile has it, the pad did not take the record
};

struct PadEditOutcome {
  PadEditStatus status = PadEditStatus::Done;
  LightSettings light;   // the settings after the change
  int deviceResult = 0;  // of the record write, when one was made
  std::string problem;   // what was refused
};

class PadEditor {
 public:
  // Built-in modes: wave, spectrum, breathing, static, blink, library,
  // runner, pairs, off.
  static constexpr uint8_t kModeCount = 9;
  static constexpr uint8_t kRecordSlot = 0;

  // profile: the selected profile, its section loaded; device: the pad's
  // light record on its command channel.
  PadEditor(CBasicProfiledata& profile, HubLightProtocol& device) : profile_(profile), device_(device) {}

  // Why the settings cannot be stored; none when they can.
  static std::optional<std::string> Check(const LightSettings& light);
  // The settings with the change applied (not checked). A colour given
  // without a multicolour choice turns multicolour off, as picking a colour
  // on the lighting panel does.
  static LightSettings Applied(LightSettings light, const PadLightChange& change);

  // The profile's light settings.
  LightSettings Current() const { return profile_.CurrentLightSettings(); }

  PadEditOutcome ChangeLighting(const PadLightChange& change);
  // Whole settings, as synchronised lighting hands them over.
  PadEditOutcome SetLightSettings(const LightSettings& light);
  // As SetLightSettings without the record write, for a caller that sends
  // the record itself (a page, through its write worker): Done, Refused or
  // NotSaved.
  PadEditOutcome StoreLightSettings(const LightSettings& light);
  // Sends the profile's settings again (after a reconnect or a failed write).
  int WriteCurrent();

 private:
  CBasicProfiledata& profile_;
  HubLightProtocol& device_;
};

}  // namespace zodez
