// Feeds arbitrary bytes to the recoil readers and writes a bullet into the
// parsed document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profile/json_file.h"
#include "profile/recoil_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::Value document = zodez::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size));
  for (int bullet = -1; bullet <= zodez::kRecoilBulletCount; ++bullet) {
    (void)zodez::ParseRecoilBullet(document, bullet);
  }
  zodez::PutRecoilBullet(document, static_cast<int>(size % zodez::kRecoilBulletCount), {true, 3, false, 5, 90});
  (void)zodez::ParseRecoilBullet(document, static_cast<int>(size % zodez::kRecoilBulletCount));
  return 0;
}
