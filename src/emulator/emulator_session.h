#pragma once
// A front end's run on emulated devices (--emulate LIST, --emulator-state
// FILE): the bus with one device per listed kind, installed as the HID node
// source for as long as the session lives, its memory taken from the state
// file at the start and written back when the front end asks.

#include <memory>
#include <optional>
#include <string>

namespace zodez {

class AudioControl;
class EmulatedBus;

class EmulatorSession {
 public:
  enum class Failure { None, KindList, StateFile };

  // Null on failure, with FAILURE saying which input was at fault and ERROR
  // why. A state file that does not exist yet is no failure.
  static std::unique_ptr<EmulatorSession> Open(const std::string& kindList,
                                               const std::optional<std::string>& stateFile, Failure& failure,
                                               std::string& error);
  // Gives the HID node source back to the machine's devices.
  ~EmulatorSession();
  EmulatorSession(const EmulatorSession&) = delete;
  EmulatorSession& operator=(const EmulatorSession&) = delete;

  // Writes every device's memory to the state file; true without one.
  bool SaveState(std::string& error) const;
  bool HasStateFile() const { return stateFile_.has_value(); }
  const std::shared_ptr<EmulatedBus>& Bus() const { return bus_; }
  // The emulated headset's audio library, what a front end uses in place of
  // the machine's sound cards; null when no headset is emulated.
  std::unique_ptr<AudioControl> CreateAudioControl() const;

 private:
  EmulatorSession(std::shared_ptr<EmulatedBus> bus, std::optional<std::string> stateFile);

  std::shared_ptr<EmulatedBus> bus_;
  std::optional<std::string> stateFile_;
};

}  // namespace zodez
