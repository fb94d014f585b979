/*
 * Holds what one zodezctl run works on and builds each part on first use. The constructor opens
 * the emulator session only when --emulate is given. Tables() reads the device tables from the
 * configuration folder and the emulated bus (null on hardware). Devices() runs one discovery scan
 * over those tables and keeps the command interfaces it found. RequireDevice and AbsenceAdvice
 * turn a missing kind into advice, CreateAudioControl chooses emulated or machine audio, and
 * Finish saves the emulator state only after NoteDeviceWrite was called.
 */
#include "session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "cli_error.h"
#include "device/discovery.h"
#include "device/hid_node_source.h"
#include "device/hid_open_advice.h"
#include "device/hid_transport.h"
#include "emulator/emulated_devices.h"
#include "emulator/emulator_session.h"
#include "emulator/run_device_tables.h"
#include "platform/app_instance.h"
#include "platform/audio_control.h"
#include "platform/audio_effects.h"
#include "platform/settings_store.h"

namespace zodez::ctl {
namespace {

// Both keyboard entries share kDeviceKeyboard, so KindOfDeviceType, which returns the first match,
// maps every keyboard slot to "keyboard" and never to "keyboard8250".
constexpr std::array kKinds{
    KindInfo{"mouse", "mouse", kDeviceMouse, DeviceKindFolder::Zodez, 2},
    KindInfo{"pad", "mouse pad", kDeviceMousePad, DeviceKindFolder::ZodezPad, 3},
    KindInfo{"headset", "headset/hub", kDeviceHeadset, DeviceKindFolder::HD, 7},
    KindInfo{"keyboard", "keyboard", kDeviceKeyboard, DeviceKindFolder::Keyboard, 1},
    KindInfo{"keyboard8250", "keyboard (8250)", kDeviceKeyboard, DeviceKindFolder::Keyboard8250, 1},
};

// Discover throws when discovery has not reported its first scan within this time.
constexpr auto kFirstScanWait = std::chrono::seconds(5);

// Collects what discovery claims during its first scan.
class FirstScan : public IDiscoveryTarget {
 public:
  // Arrivals and removals are ignored, because Discover reads the slots vector itself once the
  // scan is done.
  void SlotArrived(int) override {}
  void SlotRemoved(int) override {}
  void FirstScanDone() override {
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  // True when FirstScanDone came before the wait ran out; the predicate also catches a call made
  // before the wait began.
  bool WaitDone() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kFirstScanWait, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
};

// The node's version number, or 0 when there is no node source or the node cannot be described.
uint16_t HidVersionOf(const std::wstring& path) {
  HidNodeInfo info;
  auto source = GetHidNodeSource();
  if (source && source->DescribeNode(HidNodeIdFromPath(path), info)) return info.versionNumber;
  return 0;
}

}  // namespace

std::span<const KindInfo> Kinds() { return kKinds; }

const KindInfo& KindByName(std::string_view name) {
  for (const KindInfo& kind : kKinds)
    if (kind.name == name) return kind;
  std::string known;
  // Joins the names with ", " and no leading separator, giving "mouse, pad, headset, keyboard,
  // keyboard8250".
  for (const KindInfo& kind : kKinds) known += (known.empty() ? "" : ", ") + std::string(kind.name);
  UsageFail("unknown device kind \"" + std::string(name) + "\"; use one of " + known);
}

const KindInfo* KindOfDeviceType(uint16_t deviceType) {
  // The table has no wireless mouse entry, so a wireless mouse is reported as the mouse kind.
  if (deviceType == kDeviceWirelessMouse) deviceType = kDeviceMouse;
  for (const KindInfo& kind : kKinds)
    if (kind.deviceType == deviceType) return &kind;
  return nullptr;
}

Session::Session(const GlobalOptions& options) : options_(options), paths_(AppPaths::Current()) {
  // Without --emulate no emulator is opened, and Bus() stays null for the whole run.
  if (!options_.emulate) return;
  std::string error;
  EmulatorSession::Failure failure = EmulatorSession::Failure::None;
  emulator_ = EmulatorSession::Open(*options_.emulate, options_.emulatorState, failure, error);
  // The two failure kinds become a usage error and a file error; any other outcome keeps whatever
  // Open returned.
  if (failure == EmulatorSession::Failure::KindList)
    UsageFail("--emulate: " + error + " (use a comma-separated list of mouse, pad, headset, keyboard)");
  if (failure == EmulatorSession::Failure::StateFile) {
    FileFail("cannot use the emulator state file " + *options_.emulatorState + ": " + error +
             "; remove it to start from factory state");
  }
}

const DeviceTables& Session::Tables() {
  // Built once and then cached for the rest of the run.
  if (!tables_) tables_ = RunDeviceTables(paths_.ConfigFolder(), Bus().get());
  return *tables_;
}

Session::~Session() = default;

const std::shared_ptr<EmulatedBus>& Session::Bus() const {
  // A static null pointer lets Bus() return a reference on hardware too.
  static const std::shared_ptr<EmulatedBus> none;
  return emulator_ ? emulator_->Bus() : none;
}

void Session::Discover() {
  // Discovery fills in a copy of the slots, so the cached tables keep their rows unchanged.
  std::vector<DeviceSlot> slots = Tables().slots;
  FirstScan target;
  {
    Discovery discovery(slots, target);
    if (!discovery.Start() || !target.WaitDone())
      throw CliError(kExitNoDevice, "the HID devices could not be listed (is /dev readable?)");
    // Stop runs and the discovery object is destroyed before the slots are read below.
    discovery.Stop();
  }
  // The vector is set even when nothing is found, so an empty result is kept and discovery never
  // runs twice.
  devices_.emplace();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const DeviceSlot& slot = slots[i];
    // Only present command-role slots that have a path count. The loop index is kept as
    // PresentDevice::slot.
    if (slot.present == 0 || slot.path.empty() || slot.role != kRoleCommand) continue;
    const KindInfo* kind = KindOfDeviceType(slot.deviceType);
    if (kind == nullptr) continue;
    devices_->push_back({kind, static_cast<int>(i), slot, slot.path, HidVersionOf(slot.path)});
  }
}

const std::vector<PresentDevice>& Session::Devices() {
  if (!devices_) Discover();
  return *devices_;
}

PresentDevice Session::RequireDevice(const KindInfo& kind) {
  // The match is on device type, so asking for keyboard8250 returns the first present keyboard, in
  // slot order.
  for (const PresentDevice& device : Devices())
    if (device.kind->deviceType == kind.deviceType) return device;
  throw CliError(kExitNoDevice, "no " + std::string(kind.title) + " found: " + AbsenceAdvice(kind));
}

std::string Session::AbsenceAdvice(const KindInfo& kind) {
  // Under the emulator the only possible cause is that the kind was not listed.
  if (emulator_) return "add " + std::string(kind.name) + " to --emulate";
  const std::vector<DeviceSlot>& rows = Tables().slots;
  // The IDs count as unknown when every table row of the kind has vendor ID 0, and then the
  // settings file must name them.
  const bool idsKnown = std::any_of(rows.begin(), rows.end(), [&](const DeviceSlot& row) {
    return KindOfDeviceType(row.deviceType) == &kind && row.vendorId != 0;
  });
  if (!idsKnown) {
    return "its USB IDs are not known; name them as " + std::string(kDevicesSection) + " " +
           std::string(kKeyboardIdKey) + "=VVVV:PPPP in " +
           SettingsStore(paths_.ConfigFolder()).FilePath().string() + " (lsusb shows them)";
  }
  std::vector<HidInterfaceInfo> interfaces;
  // Each interface matching a row's vendor and product ID is probed. The first one refused for
  // permission gives the udev advice, and any probe that opened is closed again.
  if (ListHidInterfaces(interfaces)) {
    for (const DeviceSlot& row : rows) {
      if (KindOfDeviceType(row.deviceType) != &kind || row.vendorId == 0) continue;
      for (const HidInterfaceInfo& info : interfaces) {
        if (info.node.vendorId != row.vendorId || info.node.productId != row.productId) continue;
        HidDeviceRecord probe;
        const bool opened = OpenHidDevice(probe, info.path, true, true, true, false);
        const HidOpenError why = probe.lastOpenError;
        if (opened) CloseHidDevice(probe);
        if (!opened && why == HidOpenError::PermissionDenied) return kUdevRuleAdvice;
      }
    }
  }
  return "connect it (check the cable), or try it without hardware with --emulate " + std::string(kind.name);
}

void Session::RequireDeviceOwnership() const {
  // Throws before anything is sent when another application instance is listening.
  if (AppInstanceListening()) {
    throw CliError(kExitDeviceFailed,
                   "the Zodez application is running and owns the devices; nothing was changed. "
                   "Make the change in its window, or quit it and run this again");
  }
}

std::unique_ptr<AudioControl> Session::CreateAudioControl() const {
  if (emulator_) {
    std::unique_ptr<AudioControl> emulated = emulator_->CreateAudioControl();
    if (!emulated) throw CliError(kExitNoDevice, "no headset is emulated; add headset to --emulate");
    // The emulated headset keeps its own effects unless a PipeWire node stands in for it.
    PipeWireEffectsOptions standIn;
    standIn.requireHeadsetNode = true;
    return CombineAudio(std::move(emulated), CreatePipeWireAudioEffects(standIn));
  }
  // On hardware the effects are created with default options and combined with the ALSA control.
  return CombineAudio(CreateAlsaAudioControl(), CreatePipeWireAudioEffects({}));
}

void Session::Finish() {
  // Nothing is saved on hardware, or when no command called NoteDeviceWrite.
  if (!emulator_ || !deviceWritten_) return;
  std::string error;
  if (!emulator_->SaveState(error)) FileFail(error);
}

}  // namespace zodez::ctl
