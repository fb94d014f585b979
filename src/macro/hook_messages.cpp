/*
 * Maps capture modes to hook messages and gives each message its name for traces. The two
 * key-field modes carry only key events, while each of the four recording modes has one keyboard
 * message and one mouse message.
 */
#include "macro/hook_messages.h"

namespace zodez {

// kOff, 1 and 2 are not recording modes; InstallHooks requests mouse buttons only for these four.
bool IsRecordingMode(int mode) {
  return mode == capture_mode::kAppend || mode == capture_mode::kInsertBefore ||
         mode == capture_mode::kInsertAfter || mode == capture_mode::kReplace;
}

std::optional<HookMessage> HookMessageFor(int mode, bool keyEvent) {
  using enum HookMessage;
  switch (mode) {
    // Mouse-button events in the key-field modes get no message, so TakeEvents skips them.
    case capture_mode::kSingleKey: return keyEvent ? std::optional(kSingleKey) : std::nullopt;
    case capture_mode::kHitKey: return keyEvent ? std::optional(kHitKey) : std::nullopt;
    // Example: in mode 4 a key event becomes kKbMacro and a mouse-button event becomes kMsMacro.
    case capture_mode::kAppend: return keyEvent ? kKbMacro : kMsMacro;
    case capture_mode::kInsertBefore: return keyEvent ? kKbMacroPrevious : kMsMacroPrevious;
    case capture_mode::kInsertAfter: return keyEvent ? kKbMacroLater : kMsMacroLater;
    case capture_mode::kReplace: return keyEvent ? kKbMacroSingle : kMsMacroSingle;
    default: return std::nullopt;
  }
}

std::string_view HookMessageName(HookMessage message) {
  switch (message) {
    case HookMessage::kSingleKey: return "WM_HOOK_KEY_SINGLEKEY_MSG";
    case HookMessage::kHitKey: return "WM_HOOK_KEY_HITKEY_MSG";
    case HookMessage::kKbMacro: return "WM_HOOK_KEY_KBMACRO_MSG";
    case HookMessage::kKbMacroPrevious: return "WM_HOOK_KEY_KBMACROPREVIOUS_MSG";
    case HookMessage::kKbMacroLater: return "WM_HOOK_KEY_KBMACROLATER_MSG";
    case HookMessage::kKbMacroSingle: return "WM_HOOK_KEY_KBMACROSINGLE_MSG";
    case HookMessage::kMsMacro: return "WM_HOOK_KEY_MSMACRO_MSG";
    case HookMessage::kMsMacroPrevious: return "WM_HOOK_KEY_MSMACROPREVIOUS_MSG";
    case HookMessage::kMsMacroLater: return "WM_HOOK_KEY_MSMACROLATER_MSG";
    case HookMessage::kMsMacroSingle: return "WM_HOOK_KEY_MSMACROSINGLE_MSG";
  }
  // Reached only for a value outside the enumerators, which yields an empty view.
  return {};
}

}  // namespace zodez
