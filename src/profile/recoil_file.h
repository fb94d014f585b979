#pragma once
// Recoil patterns: one file per gun, "ShootData_" + gun number + ".Shoot",
// in the mouse's profile folder, with a factory copy in the default-data
// folder. "Events" is a list in the macro event format; bullet b occupies
// elements 4b .. 4b + 3:
//
//   4b      {"down", button 1, delay 10, type 1}   left button press
//   4b + 1  {"up",   button 1, delay 0,  type 1}   release
//   4b + 2  {"down" = left / "up" = right, x, delay 5, type 4}
//   4b + 3  {"down" = up / "up" = down,    y, the bullet delay, type 5}
//
// "Button" and "Delay" are written as JSON integers.

#include <cstdint>
#include <filesystem>
#include <string>

#include <json/value.h>

namespace zodez {

inline constexpr int kRecoilGunCount = 4;
inline constexpr int kRecoilBulletCount = 30;
inline constexpr int kRecoilEventsPerBullet = 4;

// Gun and bullet numbers outside their range are moved to the nearest end.
int ClampRecoilGun(int gun);
int ClampRecoilBullet(int bullet);

// "ShootData_" + gun + ".Shoot" for the clamped gun number.
std::string RecoilFileName(int gun);

struct RecoilBullet {
  bool left = false;    // horizontal move to the left (else to the right)
  int64_t x = 0;        // horizontal distance
  bool up = false;      // vertical move upwards (else downwards)
  int64_t y = 0;        // vertical distance
  int64_t delay = 0;    // wait after the bullet, in milliseconds

  friend bool operator==(const RecoilBullet&, const RecoilBullet&) = default;
};

// Bullet b of a recoil document; missing or wrongly typed values read as 0
// and as "to the right" / "downwards".
RecoilBullet ParseRecoilBullet(const Json::Value& document, int bullet);

// Writes bullet b's four events into the document, keeping every other
// member and element. Distances are limited to 0..255 and the delay to
// 0..65535, the ranges a macro event carries. Bullets before b that the
// document lacks are filled with still bullets (no move, no delay) so the
// list never holds empty elements.
void PutRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values);

// Bullet b of the gun's file in folder (a missing file reads as zeros).
RecoilBullet ReadRecoilBullet(const std::filesystem::path& folder, int gun, int bullet);

// Read-modify-write of the gun's file in folder, written atomically. A file
// that exists but does not parse is kept aside with the suffix ".damaged"
// (".damaged-2", ... when earlier copies exist) before a new one is written. False when nothing could be written.
bool SaveRecoilBullet(const std::filesystem::path& folder, int gun, int bullet,
                      const RecoilBullet& values);

// Copies the gun's factory file over the user's. When the factory file is
// missing or empty the user's file stays as it is and false is returned.
bool ResetRecoilGun(const std::filesystem::path& profileFolder,
                    const std::filesystem::path& defaultDataFolder, int gun);

}  // namespace zodez
