/*
 * Turns each AudioResult into the short words a log line or message shows; a value outside the
 * five cases gets "unknown".
 */
#include "platform/audio_control.h"

namespace zodez {

std::string_view AudioResultName(AudioResult result) {
  switch (result) {
    case AudioResult::Ok: return "ok";
    case AudioResult::NotStarted: return "not started";
    case AudioResult::NoDevice: return "no sound card of the headset";
    case AudioResult::Unsupported: return "not supported by the sound card";
    case AudioResult::Failed: return "failed";
  }
  return "unknown";
}

}  // namespace zodez
