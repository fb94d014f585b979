/*
 * Ties an emulated bus to the HID transport for a session's lifetime. Open builds the bus and
 * loads an existing state file before construction; the constructor installs the bus as the node
 * source and the destructor removes it. SaveState writes back to the same file.
 */
#include "emulator/emulator_session.h"

#include <filesystem>

#include "device/hid_node_source.h"
#include "emulator/emulated_audio.h"
#include "emulator/emulated_devices.h"
#include "emulator/virtual_bus.h"

namespace zodez {

std::unique_ptr<EmulatorSession> EmulatorSession::Open(const std::string& kindList,
                                                       const std::optional<std::string>& stateFile,
                                                       Failure& failure, std::string& error) {
  failure = Failure::None;
  std::shared_ptr<EmulatedBus> bus = CreateEmulatedBus(kindList, error);
  if (!bus) {
    failure = Failure::KindList;
    return nullptr;
  }
  std::error_code exists_error;
  // A missing state file is not an error, so the bus keeps its factory state; exists with an
  // error_code returns false on error, so an unreadable path also counts as absent.
  if (stateFile && std::filesystem::exists(*stateFile, exists_error) && !bus->LoadState(*stateFile, error)) {
    failure = Failure::StateFile;
    return nullptr;
  }
  return std::unique_ptr<EmulatorSession>(new EmulatorSession(std::move(bus), stateFile));
}

EmulatorSession::EmulatorSession(std::shared_ptr<EmulatedBus> bus, std::optional<std::string> stateFile)
    : bus_(std::move(bus)), stateFile_(std::move(stateFile)) {
  SetHidNodeSource(bus_);
}

EmulatorSession::~EmulatorSession() {
  SetHidNodeSource(nullptr);
}

bool EmulatorSession::SaveState(std::string& error) const {
  // Without a state file there is nothing to save, which counts as success.
  if (!stateFile_) return true;
  return bus_->SaveState(*stateFile_, error);
}

std::unique_ptr<AudioControl> EmulatorSession::CreateAudioControl() const {
  std::shared_ptr<EmulatedDevice> headset = bus_->FindDevice(EmulatedKind::Headset);
  // Null when the bus has no headset; the control shares ownership of the headset.
  if (!headset) return nullptr;
  return std::make_unique<EmulatedAudioControl>(std::move(headset));
}

}  // namespace zodez
