#include "mouse_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "cli_error.h"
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

namespace {

constexpr const char* kSlotMemoryFile = "key-slots.json";

std::string ModelKey(const DeviceSlot& row) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", row.vendorId, row.productId);
  return text;
}

bool EveryButtonMapped(const ButtonSlotMap& map) {
  for (std::size_t b = 0; b < ZodezFactoryButtons().size(); ++b) {
    auto it = map.find(static_cast<int>(b));
    if (it == map.end() || it->second == zodez_layout::kNoSlot) return false;
  }
  return true;
}

// The remembered slots of the model, when they fit this table: one distinct
// slot below slotCount per button.
std::optional<ButtonSlotMap> RememberedSlots(const AppPaths& paths, const std::string& model, std::size_t slotCount) {
  const Json::Value slots = JsonMember(ReadJsonDocument(paths.ConfigFolder() / kSlotMemoryFile), model.c_str());
  if (JsonArraySize(slots) != ZodezFactoryButtons().size()) return std::nullopt;
  ButtonSlotMap map;
  for (std::size_t key = 0; key < slotCount; ++key) map[static_cast<int>(key)] = zodez_layout::kNoSlot;
  std::vector<bool> taken(slotCount, false);
  for (Json::ArrayIndex b = 0; b < slots.size(); ++b) {
    const std::int64_t slot = JsonInt(slots[b], -1);
    if (slot < 0 || static_cast<std::size_t>(slot) >= slotCount || taken[static_cast<std::size_t>(slot)]) return std::nullopt;
    taken[static_cast<std::size_t>(slot)] = true;
    map[static_cast<int>(b)] = static_cast<int>(slot);
  }
  return map;
}

// Best effort: a map that cannot be stored is found again next time.
void RememberSlots(const AppPaths& paths, const std::string& model, const ButtonSlotMap& map) {
  std::error_code error;
  std::filesystem::create_directories(paths.ConfigFolder(), error);
  const std::filesystem::path file = paths.ConfigFolder() / kSlotMemoryFile;
  Json::Value document = ReadJsonDocument(file);
  if (!document.isObject()) document = Json::objectValue;
  Json::Value slots = Json::arrayValue;
  for (std::size_t b = 0; b < ZodezFactoryButtons().size(); ++b) slots.append(map.at(static_cast<int>(b)));
  document[model] = slots;
  (void)wirtejsonFile(file, document);
}

}  // namespace

void MouseLink::AdoptSlots(const AppPaths& paths, std::span<const KeyListEntry> keys) {
  const std::string model = ModelKey(device_.row);
  const std::size_t slotCount = protocol_->DeviceInfo().keyCount();
  if (auto remembered = RememberedSlots(paths, model, slotCount)) {
    protocol_->SetSlots(std::move(*remembered));
    return;
  }
  if (EveryButtonMapped(protocol_->Slots())) {
    RememberSlots(paths, model, protocol_->Slots());
    return;
  }
  protocol_->SetSlots(MatchButtonSlots(protocol_->KeyTable(), slotCount, keys));
}

ButtonSlotMap MatchButtonSlots(std::span<const uint8_t> keyTable, std::size_t slotCount,
                               std::span<const KeyListEntry> keys) {
  slotCount = std::min(slotCount, keyTable.size() / 3);
  ButtonSlotMap map;
  for (std::size_t key = 0; key < slotCount; ++key) map[static_cast<int>(key)] = zodez_layout::kNoSlot;
  const auto buttons = ZodezFactoryButtons();
  std::vector<bool> taken(slotCount, false);
  std::vector<bool> placed(buttons.size(), false);
  const auto place = [&](std::size_t button, KeyAssignment code) {
    if (placed[button] || code == KeyAssignment{}) return;
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
      const KeyAssignment held{keyTable[3 * slot], keyTable[3 * slot + 1], keyTable[3 * slot + 2]};
      if (taken[slot] || held != code) continue;
      taken[slot] = placed[button] = true;
      map[static_cast<int>(button)] = static_cast<int>(slot);
      return;
    }
  };
  for (std::size_t b = 0; b < buttons.size() && b < keys.size(); ++b) place(b, keys[b].current);
  for (std::size_t b = 0; b < buttons.size(); ++b) place(b, buttons[b].defaultCode);
  return map;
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
