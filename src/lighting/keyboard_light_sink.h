#pragma once
// The keyboard's per-key light stream on the shared stream worker: a frame
// is one report, the 126 LED brightness bytes, which the keyboard protocol
// streams. The worker sends changed frames only, keeps the last one alive
// and never more than 60 a second, on its own thread.

#include <algorithm>

#include "lighting/light_stream.h"
#include "protocol/keyboard_protocol.h"

namespace zodez::lighting {

// The frame the worker takes for the keys' light entries.
inline LightFrame KeyboardLightFrame(std::span<const KeyLight> keys, const KeyLedIndexMap& leds) {
  const KeyLightFrame bytes = BuildKeyLightFrame(keys, leds);
  return LightFrame{{std::vector<uint8_t>(bytes.begin(), bytes.end())}};
}

class KeyboardLightSink : public ILightReportSink {
 public:
  explicit KeyboardLightSink(KeyboardDeviceProtocol& protocol) : protocol_(protocol) {}
  // A report of another length is no frame of this keyboard: not sent.
  bool SendReport(std::span<const uint8_t> report, std::chrono::milliseconds) override {
    KeyLightFrame frame{};
    if (report.size() != frame.size()) return false;
    std::copy(report.begin(), report.end(), frame.begin());
    return protocol_.StreamKeyLights(frame) == kResultOk;
  }

 private:
  KeyboardDeviceProtocol& protocol_;
};

}  // namespace zodez::lighting
