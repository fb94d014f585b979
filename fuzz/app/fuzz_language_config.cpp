// "Language.config" text → language entries, and the face each would use.
// Nothing may crash, hang or throw, whatever the file says.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<zodez::LanguageEntry> entries = zodez::ParseLanguageConfig(text);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    (void)zodez::LanguageFontFace(entries[i], static_cast<int>(i));
  }
  return 0;
}
