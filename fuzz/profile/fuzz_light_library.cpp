// Feeds arbitrary bytes to the lighting readers as "default_light.json", as
// a light library and as an effect file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profile/json_file.h"
#include "profile/light_effect.h"
#include "profile/light_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Json::Value document =
      zodez::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size));
  for (std::size_t kind = 0; kind < 6; ++kind) {
    (void)zodez::ParseDefaultLightNames(document, kind);
    (void)zodez::ParseLightLibraryEntries(document, kind);
  }
  (void)zodez::ParseLightEffects(document);
  return 0;
}
