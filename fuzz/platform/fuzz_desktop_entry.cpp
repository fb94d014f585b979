// Autostart entries are read from folders other programs write to; the
// Exec quoting takes any path the program may run from.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/autostart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zodez::DesktopEntryEnabled(text);
  zodez::QuoteExecArgument(text);
  return 0;
}
