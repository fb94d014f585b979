#pragma once
// What a zodezctl run works on: the device kinds it knows, the HID source
// (the machine's hidraw nodes or the emulated bus with its state file), the
// supported devices discovery finds on it, and the folders of the
// application's files.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "device/device_ids.h"
#include "device/device_tables.h"
#include "platform/app_paths.h"

#include "emulator/emulator_session.h"

namespace zodez {
class AudioControl;
class EmulatedBus;
}

namespace zodez::ctl {

// A device kind as the command line names it.
struct KindInfo {
  std::string_view name;         // "mouse", "pad", "headset", "keyboard", "keyboard8250"
  std::string_view title;        // shown by "devices"
  uint16_t deviceType;           // of the interface slot table
  DeviceKindFolder folder;       // where its profiles and libraries live
  int profileKind;               // the profile list's device kind code
};
std::span<const KindInfo> Kinds();
// Usage error listing the known names when name is not one.
const KindInfo& KindByName(std::string_view name);
// The kind of a device type code; none for types the tool does not know.
const KindInfo* KindOfDeviceType(uint16_t deviceType);

// One supported device found on the source: its command interface.
struct PresentDevice {
  const KindInfo* kind = nullptr;
  int slot = -1;
  DeviceSlot row;
  std::wstring path;
  uint16_t hidVersion = 0;  // bcdDevice, the firmware version the update check uses
};

class Session {
 public:
  // Installs the emulated bus and loads its state file when asked; throws a
  // CliError for an unknown kind list or an unusable state file.
  explicit Session(const GlobalOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The command interfaces of every supported device present, found with
  // the application's discovery (once per run).
  const std::vector<PresentDevice>& Devices();
  // The first present device of the kind, or a CliError (exit 2) that says
  // what to do (plug it in, install the udev rule, use --emulate).
  PresentDevice RequireDevice(const KindInfo& kind);

  // A CliError (exit 3) while the application runs: it owns the devices.
  void RequireDeviceOwnership() const;
  // Something was sent to a device: the emulator's state is saved at exit.
  void NoteDeviceWrite() { deviceWritten_ = true; }
  // Saves the emulator state when needed; throws a CliError (exit 4) when
  // the state file cannot be written.
  void Finish();

  // The device tables of this run: the keyboard IDs of the settings file,
  // and the emulated keyboard's on an emulated bus.
  const DeviceTables& Tables();

  // The headset audio control of this run: the emulated headset's library
  // under --emulate headset, the machine's sound cards otherwise; the sound
  // server's equaliser and voice changer in front of either.
  std::unique_ptr<AudioControl> CreateAudioControl() const;

  const AppPaths& Paths() const { return paths_; }
  bool Emulated() const { return emulator_ != nullptr; }
  // The emulated bus (--emulate), null on hardware; tests reach its devices.
  const std::shared_ptr<EmulatedBus>& Bus() const;

 private:
  void Discover();
  // Why a kind's device is absent, as advice for the user.
  std::string AbsenceAdvice(const KindInfo& kind);

  GlobalOptions options_;
  std::unique_ptr<EmulatorSession> emulator_;
  AppPaths paths_;
  std::optional<DeviceTables> tables_;
  std::optional<std::vector<PresentDevice>> devices_;
  bool deviceWritten_ = false;
};

}  // namespace zodez::ctl
