#pragma once
// Message numbers the main window answers, from its own threads, the
// settings window, the tray icon and the menus. The numbers follow the
// program's long-standing message table so traces read the same.

#include "dui/win_types.h"

namespace zodez {

constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_DPICHANGED = 0x02E0;

// WM_POWERBROADCAST's wParam.
constexpr WPARAM PBT_APMSUSPEND = 4;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 18;

constexpr UINT WM_TRAY_CALLBACK = WM_USER + 0x01;      // 0x0401: lParam WM_LBUTTONUP / WM_RBUTTONUP
constexpr UINT WM_INPUT_HOOK = WM_USER + 0x1E;         // 0x041E: wParam 1 start, 0 stop
constexpr UINT WM_SHOW_SETTING_PROGRESS = 0x0C00;
constexpr UINT WM_APPLY_LANGUAGE = 0x0C11;             // wParam: language index
constexpr UINT WM_SLOT_ARRIVED = 0x0C12;               // wParam: slot index
constexpr UINT WM_SLOT_REMOVED = 0x0C13;               // wParam: slot index
constexpr UINT WM_OPEN_SETTINGS = 0x0C15;
constexpr UINT WM_UPDATE_CURRENT = 0x0C16;
// Ours: the tray menu is opened once the tray's own click handling is over.
constexpr UINT WM_OPEN_TRAY_MENU = 0x0C20;
// Ours: a tray host appeared (a StatusNotifier watcher was registered).
constexpr UINT WM_TRAY_APPEARED = 0x0C21;

// Ours: the input capture queued events for the hook owner to hand out.
constexpr UINT WM_HOOK_EVENTS = 0x0C30;
// Ours: the window was hidden; a running capture must end.
constexpr UINT WM_END_INPUT_CAPTURE = 0x0C31;

// The activation message carries this wParam when it comes from the
// discovery thread's first scan rather than from another instance.
constexpr WPARAM kActivationFirstScan = 1;

}  // namespace zodez
