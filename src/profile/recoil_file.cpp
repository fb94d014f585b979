/*
 * Reads and writes one bullet of a gun's recoil pattern as four macro events in a JSON document,
 * and restores a gun's file from its factory copy. ParseRecoilBullet and PutRecoilBullet work on a
 * document in memory, and ReadRecoilBullet and SaveRecoilBullet wrap them with file access. Saving
 * reads the whole file again, replaces only the chosen bullet's four elements and writes the whole
 * document back. A document that is not a JSON object is moved aside before an empty object takes
 * its place. Gun and bullet numbers are clamped first, so every index stays inside 4 guns and 30
 * bullets.
 */
#include "profile/recoil_file.h"

#include <algorithm>
#include <system_error>

#include "profile/json_file.h"
#include "profile/macro_event.h"
#include "profile/profile_paths.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;

// Press and horizontal-move delays are the same for every bullet; only the vertical event carries
// the bullet's own delay.
constexpr int kPressDelay = 10;
constexpr int kHorizontalMoveDelay = 5;
constexpr uint8_t kLeftButton = 0x01;
constexpr int64_t kMaxDistance = 255;

// ASCII capitals are lowered by adding 32, so "Down" and "DOWN" both count as down; any other
// text, or none, reads as up.
bool IsDown(const Json::Value& event) {
  std::string action = JsonString(JsonMember(event, "Action"));
  std::transform(action.begin(), action.end(), action.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return action == "down";
}

Json::Value MakeEvent(bool down, int64_t button, int64_t delay, uint8_t type) {
  Json::Value event(Json::objectValue);
  event["Action"] = down ? "down" : "up";
  event["Button"] = static_cast<Json::Int64>(button);
  event["Delay"] = static_cast<Json::Int64>(delay);
  event["Type"] = type;
  return event;
}

// Bullet 3 gives first = 12, so elements 12 to 15 are overwritten; distances and the delay are
// clamped before they are written.
void PutBulletEvents(Json::Value& events, int bullet, const RecoilBullet& values) {
  const auto first = static_cast<Json::ArrayIndex>(bullet * kRecoilEventsPerBullet);
  const int64_t x = std::clamp<int64_t>(values.x, 0, kMaxDistance);
  const int64_t y = std::clamp<int64_t>(values.y, 0, kMaxDistance);
  const int64_t delay = std::clamp<int64_t>(values.delay, 0, kMaxMacroDelay);
  events[first] = MakeEvent(true, kLeftButton, kPressDelay, macro_event_type::kMouseButton);
  events[first + 1] = MakeEvent(false, kLeftButton, 0, macro_event_type::kMouseButton);
  // The direction flag becomes the Action: left is written as "down", right as "up".
  events[first + 2] = MakeEvent(values.left, x, kHorizontalMoveDelay, macro_event_type::kHorizontalMove);
  events[first + 3] = MakeEvent(values.up, y, delay, macro_event_type::kVerticalMove);
}

// A missing file needs nothing kept; a damaged one is moved aside without
// replacing an earlier damaged copy.
bool KeepDamagedRecoilFileAside(const fs::path& file) {
  std::error_code error;
  // An error from exists() counts as a missing file, so nothing is moved aside.
  if (!fs::exists(file, error)) return true;
  return KeepDamagedFileAside(file);
}

}  // namespace

// Gun 7 becomes 3 and -1 becomes 0; bullets are limited to 0..29 in the same way.
int ClampRecoilGun(int gun) { return std::clamp(gun, 0, kRecoilGunCount - 1); }
int ClampRecoilBullet(int bullet) { return std::clamp(bullet, 0, kRecoilBulletCount - 1); }

std::string RecoilFileName(int gun) {
  return "ShootData_" + std::to_string(ClampRecoilGun(gun)) + ".Shoot";
}

RecoilBullet ParseRecoilBullet(const Json::Value& document, int bullet) {
  const Json::Value& events = JsonMember(document, "Events");
  // Only the move events are read, because the press and release events are identical for every
  // bullet.
  const auto first = static_cast<Json::ArrayIndex>(ClampRecoilBullet(bullet) * kRecoilEventsPerBullet);
  const Json::Value& horizontal = JsonElement(events, first + 2);
  const Json::Value& vertical = JsonElement(events, first + 3);
  RecoilBullet values;
  values.left = IsDown(horizontal);
  values.x = JsonInt(JsonMember(horizontal, "Button"));
  values.up = IsDown(vertical);
  values.y = JsonInt(JsonMember(vertical, "Button"));
  values.delay = MacroEventDelay(vertical);
  return values;
}

void PutRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values) {
  bullet = ClampRecoilBullet(bullet);
  Json::Value& events = JsonObjectMember(document, "Events");
  // Any other kind of "Events" value is discarded and replaced by an empty list.
  if (!events.isArray()) events = Json::Value(Json::arrayValue);
  // A template bullet with zero values; element i of a gap copies still[i % 4], which keeps press,
  // release and both moves in their places.
  Json::Value still(Json::arrayValue);
  PutBulletEvents(still, 0, RecoilBullet{});
  const auto first = static_cast<Json::ArrayIndex>(bullet * kRecoilEventsPerBullet);
  // For bullet 2 in an empty list, elements 0 to 7 become two still bullets; assigning past the
  // end grows the jsoncpp array.
  for (Json::ArrayIndex i = 0; i < first; ++i) {
    if (i >= events.size() || events[i].isNull()) events[i] = still[i % kRecoilEventsPerBullet];
  }
  PutBulletEvents(events, bullet, values);
}

RecoilBullet ReadRecoilBullet(const fs::path& folder, int gun, int bullet) {
  return ParseRecoilBullet(ReadJsonDocument(folder / RecoilFileName(gun)), bullet);
}

bool SaveRecoilBullet(const fs::path& folder, int gun, int bullet, const RecoilBullet& values) {
  const fs::path file = folder / RecoilFileName(gun);
  Json::Value document = ReadJsonDocument(file);
  if (!document.isObject()) {
    // If a damaged file cannot be moved aside, nothing is written and it stays as it is.
    if (!KeepDamagedRecoilFileAside(file)) return false;
    document = Json::Value(Json::objectValue);
  }
  PutRecoilBullet(document, bullet, values);
  std::error_code error;
  // Errors from creating the folder are ignored; the result of the write decides the return value.
  fs::create_directories(folder, error);
  SweepProfileFolder(folder);
  return wirtejsonFile(file, document) == kJsonWritten;
}

bool ResetRecoilGun(const fs::path& profileFolder, const fs::path& defaultDataFolder, int gun) {
  // The factory text is copied byte for byte without parsing; an empty result returns before the
  // profile folder is touched.
  const std::string factory = readjsonFile(defaultDataFolder / RecoilFileName(gun));
  if (factory.empty()) return false;
  std::error_code error;
  fs::create_directories(profileFolder, error);
  SweepProfileFolder(profileFolder);
  return WriteFileAtomic(profileFolder / RecoilFileName(gun), factory);
}

}  // namespace zodez
