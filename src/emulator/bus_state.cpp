// Saving and restoring the memory of every device on the bus.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "emulator/device_internal.h"
#include "emulator/state_file.h"
#include "emulator/virtual_bus.h"
#include "platform/atomic_file.h"

namespace zodez {

namespace {

constexpr std::streamsize kMaxStateFileBytes = 64 << 20;

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the state file " + path;
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad() || content.tellp() > kMaxStateFileBytes) {
    error = "cannot read the state file " + path;
    return false;
  }
  bytes = content.str();
  return true;
}

// The saved devices a bus with PLUGGED devices does not stand for: the n-th
// saved device of a kind is the n-th plugged one, so what a kind has beyond
// its plugged count (and every kind not plugged) stays in the file.
std::vector<emulated::DeviceState> NotPluggedNow(std::vector<emulated::DeviceState> saved,
                                                 const std::vector<emulated::DeviceState>& plugged) {
  std::vector<emulated::DeviceState> kept;
  std::vector<bool> replaced(plugged.size(), false);
  for (emulated::DeviceState& state : saved) {
    bool standsFor = false;
    for (std::size_t i = 0; i < plugged.size() && !standsFor; ++i) {
      if (!replaced[i] && plugged[i].kind == state.kind) replaced[i] = standsFor = true;
    }
    if (!standsFor) kept.push_back(std::move(state));
  }
  return kept;
}

}  // namespace

bool EmulatedBus::SaveState(const std::string& path, std::string& error) const {
  std::vector<emulated::DeviceState> states;
  for (const auto& device : Devices()) {
    states.push_back({device->Kind(), device->HidVersion(), device->internal().firmware.Areas()});
  }
  // Devices saved earlier but not plugged now keep their memory in the file;
  // a file that cannot be read as a state file is not replaced.
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored)) {
    std::string bytes;
    std::vector<emulated::DeviceState> saved;
    if (!ReadWholeFile(path, bytes, error) || !emulated::DecodeState(bytes, saved, error)) return false;
    for (emulated::DeviceState& state : NotPluggedNow(std::move(saved), states)) states.push_back(std::move(state));
  }
  if (!WriteFileAtomic(path, emulated::EncodeState(states))) {
    error = "cannot write the state file " + path;
    return false;
  }
  return true;
}

bool EmulatedBus::LoadState(const std::string& path, std::string& error) {
  std::string bytes;
  std::vector<emulated::DeviceState> states;
  if (!ReadWholeFile(path, bytes, error) || !emulated::DecodeState(bytes, states, error)) return false;

  // Pair the n-th saved device of a kind with the n-th plugged one, and check
  // every pair before anything changes.
  const std::vector<std::shared_ptr<EmulatedDevice>> devices = Devices();
  std::vector<std::pair<std::shared_ptr<EmulatedDevice>, const emulated::DeviceState*>> pairs;
  std::vector<bool> taken(devices.size(), false);
  for (const emulated::DeviceState& state : states) {
    for (size_t i = 0; i < devices.size(); ++i) {
      if (taken[i] || devices[i]->Kind() != state.kind) continue;
      taken[i] = true;
      for (const auto& [area, content] : state.areas) {
        if (devices[i]->AreaSize(area) != content.size()) {
          error = "the state file's " + std::string(DeviceAreaName(area)) + " of the " +
                  std::string(EmulatedKindName(state.kind)) + " has another size than the device's";
          return false;
        }
      }
      pairs.emplace_back(devices[i], &state);
      break;
    }
  }
  for (const auto& [device, state] : pairs) {
    device->internal().firmware.RestoreAreas(state->areas);
    device->SetHidVersion(state->hidVersion);
  }
  return true;
}

}  // namespace zodez
