// Feeds arbitrary server answers to the update answer reader. The first byte
// picks the local version and whether versions are hexadecimal; the rest is
// the answer as it would sit in the zero-filled response buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool hex_versions = (data[0] & 1) != 0;
  const int32_t local_version = static_cast<int32_t>(data[0] >> 1) * 0x11;
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);

  zodez::UpdateInfo info;
  info.title = "before";
  const zodez::UpdateInfo before = info;
  if (zodez::ParseUpdateAnswer(answer, local_version, hex_versions, info)) {
    const bool known_status =
        info.status == zodez::kUpdateStatusNewer || info.status == zodez::kUpdateStatusCurrent;
    if (!known_status || info.local_version_text.empty()) std::abort();
  } else if (!(info == before)) {
    std::abort();  // an unusable answer must leave the item as it was
  }
  (void)zodez::ParseInstalledVersion(answer);
  return 0;
}
