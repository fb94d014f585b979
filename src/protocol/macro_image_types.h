#pragma once
// The bytes of a device macro area: header (magic AA 55, total length,
// macro count, ten reserved bytes), the offset table and the macros, each an
// event count, two zero bytes and four-byte events. The profile layer builds
// it from the macro library; the device protocols send it whole.

#include <cstdint>
#include <vector>

namespace zodez {

using MacroImage = std::vector<uint8_t>;

}  // namespace zodez
