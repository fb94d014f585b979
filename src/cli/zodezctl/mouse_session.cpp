#include "mouse_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cli_error.h"
#include "profile/button_slots.h"
#include "profile/json_file.h"
#include "profile/macro_library.h"
#include "profile/profile_conversion.h"

namespace zodez::ctl {
namespace {

// The X11 screen when a display answers, else no screen (the record then
// says the screen size is unknown).
std::unique_ptr<IScreenInfo> ChooseScreen() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    auto x11 = CreateX11ScreenInfo();
    if (x11->PrimaryScreenSize().Known()) return x11;
  }
  return std::make_unique<FixedScreenInfo>();
}

}  // namespace

MouseLink::MouseLink(Session& session)
    : device_(session.RequireDevice(KindByName("mouse"))), screen_(ChooseScreen()) {
  if (!channel_.Open(device_.path, device_.row.deviceType == kDeviceWirelessMouse)) {
    throw CliError(kExitDeviceFailed, "the mouse was found but its command interface did not open; "
                                      "check the udev rule (dist/70-zodez.rules) and replug it");
  }
  protocol_ = std::make_unique<ZodezDeviceProtocol>(channel_, *screen_);
  const int result = protocol_->ReadZodezConfiguration();
  if (result != 1) {
    throw CliError(kExitDeviceFailed, "the mouse did not answer the configuration read (result " +
                                          std::to_string(result) + "); replug it and try again");
  }
}

MouseLink::~MouseLink() { channel_.Close(); }

void MouseLink::AdoptSlots(const AppPaths& paths, std::span<const KeyListEntry> keys) {
  const ButtonSlotMemory memory(paths.ConfigFolder() / kButtonSlotMemoryFile);
  protocol_->SetSlots(memory.Choose(ButtonSlotModel(device_.row.vendorId, device_.row.productId), protocol_->Slots(),
                                    protocol_->KeyTable(), protocol_->DeviceInfo().keyCount(), keys));
}

MouseProfile::MouseProfile(const AppPaths& paths)
    : paths_(paths),
      list_(paths.KindFolder(DeviceKindFolder::Zodez), paths.DefaultDocument(DeviceKindFolder::Zodez),
            profile_kind::kMouse) {
  if (list_.Init() == ProfileResult::kWriteFailed)
    FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
  data_.SetDefaultDocumentPath(paths_.DefaultDocument(DeviceKindFolder::Zodez));
  data_.SetProfilePath(list_.SelectedProfilePath());
  data_.SetDeviceIndex(0);
  data_.LoadDeviceSection(list_.SelectedProfilePath());
  ReadAll();
}

void MouseProfile::ReadAll() {
  data_.ReadDpiStages();
  data_.ReadSystemSettings();
  data_.ReadLightSettings();
  data_.ReadCorrectionList();
  data_.ReadKeyList();
}

void MouseProfile::LoadDefaults() {
  data_.LoadDeviceSection(paths_.DefaultDocument(DeviceKindFolder::Zodez));
  ReadAll();
}

void MouseProfile::Save() {
  if (!data_.Save())
    FileFail("cannot write the profile " + data_.GetProfilePath().string() + "; nothing was sent to the mouse");
}

ZodezProfileValues MouseProfile::Values(std::size_t macroCapacity) {
  return ConvertZodezProfile(data_, paths_.KindFolder(DeviceKindFolder::Zodez), macroCapacity).values;
}

std::vector<std::string> MouseProfile::MacroNames() const {
  std::vector<std::string> names;
  for (const std::wstring& name : MacroLibrary(paths_.KindFolder(DeviceKindFolder::Zodez)).Names())
    names.push_back(NarrowText(name));
  return names;
}

void RequireWritten(int result, const std::string& what) {
  if (result == 1) return;
  throw CliError(kExitDeviceFailed, "the profile keeps the change, but the mouse did not take " + what + " (result " +
                                        std::to_string(result) +
                                        "); run \"zodezctl mouse apply\" once it answers again");
}

}  // namespace zodez::ctl
