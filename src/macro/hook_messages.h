#pragma once
// Hook messages: what the input hook hands the main window for each key or
// mouse-button event while a capture runs. The capture mode chosen at
// install time decides the message, and the message decides who gets the
// event: the key field (mode 1) or the macro editor's record operations
// (modes 4, 8, 16, 32: append, insert before, insert after, replace).

#include <optional>
#include <string_view>

#include "platform/input_capture.h"

namespace zodez {

namespace capture_mode {
constexpr int kOff = 0;
constexpr int kSingleKey = 1;     // the key assignment field
constexpr int kHitKey = 2;        // key combinations: consumed without action
constexpr int kAppend = 4;        // macro: append at the end
constexpr int kInsertBefore = 8;  // macro: before the selected row
constexpr int kInsertAfter = 16;  // macro: after the selected row
constexpr int kReplace = 32;      // macro: replace the selected row's key
}  // namespace capture_mode

enum class HookMessage {
  kSingleKey,
  kHitKey,
  kKbMacro,
  kKbMacroPrevious,
  kKbMacroLater,
  kKbMacroSingle,
  kMsMacro,
  kMsMacroPrevious,
  kMsMacroLater,
  kMsMacroSingle,
};

// True for the capture modes of a macro recording.
bool IsRecordingMode(int mode);

// The message an event gets in MODE; none when the mode delivers no such
// event (mouse buttons outside recording, unknown modes).
std::optional<HookMessage> HookMessageFor(int mode, bool keyEvent);

// The message's registered name ("WM_HOOK_KEY_KBMACRO_MSG"), for traces.
std::string_view HookMessageName(HookMessage message);

// One delivered event: a copy made on the capture thread.
struct HookEvent {
  HookMessage message = HookMessage::kKbMacro;
  InputEvent event;
};

}  // namespace zodez
