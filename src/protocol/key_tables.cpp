// The ready-made code tables and the keyboard key table.
#include "protocol/key_assignment.h"

#include <array>

namespace zodez {
namespace {

// This constexpr helper keeps every table constant-initialized. Its arguments come in
// KeyAssignment's own field order: class, p1, p2.
constexpr KeyAssignment Code(uint8_t c, uint8_t p1, uint8_t p2) { return {c, p1, p2}; }

// Each p1 is a single bit, and the item order differs from the bit order: middle (0x04) is item 1
// and right (0x02) is item 2. CodeOfFields picks a row by its position, so each item number
// matches its array index.
constexpr std::array kMouseButtons{
    CodeTableRow{0, Code(0x10, 0x01, 0x00), "zodez_key_left"},
    CodeTableRow{1, Code(0x10, 0x04, 0x00), "zodez_key_middle"},
    CodeTableRow{2, Code(0x10, 0x02, 0x00), "zodez_key_right"},
    CodeTableRow{3, Code(0x10, 0x10, 0x00), "zodez_key_forward"},
    CodeTableRow{4, Code(0x10, 0x08, 0x00), "zodez_key_back"},
};

// Here p1 is a plain value from 1 to 3, not a bit, and p2 is always 0.
constexpr std::array kDpiFunctions{
    CodeTableRow{0, Code(0x13, 0x01, 0x00), "zodez_key_DPI_add"},
    CodeTableRow{1, Code(0x13, 0x02, 0x00), "zodez_key_DPI_sub"},
    CodeTableRow{2, Code(0x13, 0x03, 0x00), "zodez_key_DPI_loop"},
};

// p1 holds one bit each (0x01, 0x02, 0x04). The same three codes appear again as rows 131-133 of
// the keyboard key table.
constexpr std::array kSystemControls{
    CodeTableRow{0, Code(0x40, 0x01, 0x00), "system_power"},
    CodeTableRow{1, Code(0x40, 0x02, 0x00), "system_sleep"},
    CodeTableRow{2, Code(0x40, 0x04, 0x00), "system_wake_up"},
};

// Consumer usages are p1 + 256 x p2.
constexpr std::array kMedia{
    CodeTableRow{0, Code(0x30, 0x83, 0x01), "media_text"},
    CodeTableRow{1, Code(0x30, 0xCD, 0x00), "media_play"},
    CodeTableRow{2, Code(0x30, 0xB7, 0x00), "media_stop"},
    CodeTableRow{3, Code(0x30, 0xB6, 0x00), "media_prev"},
    CodeTableRow{4, Code(0x30, 0xB5, 0x00), "media_next"},
    CodeTableRow{5, Code(0x30, 0xEA, 0x00), "media_vol_sub"},
    CodeTableRow{6, Code(0x30, 0xE9, 0x00), "media_vol_add"},
    CodeTableRow{7, Code(0x30, 0xE2, 0x00), "media_mute"},
    CodeTableRow{8, Code(0x30, 0x23, 0x02), "web_text"},
    CodeTableRow{9, Code(0x30, 0x27, 0x02), "web_refresh"},
    CodeTableRow{10, Code(0x30, 0x26, 0x02), "wed_stop"},
    CodeTableRow{11, Code(0x30, 0x24, 0x02), "wed_back"},
    CodeTableRow{12, Code(0x30, 0x25, 0x02), "wed_forward"},
    CodeTableRow{13, Code(0x30, 0x2A, 0x02), "wed_favorite"},
    CodeTableRow{14, Code(0x30, 0x21, 0x02), "web_search"},
    CodeTableRow{15, Code(0x30, 0x94, 0x01), "media_mypc"},
    CodeTableRow{16, Code(0x30, 0x92, 0x01), "media_calc"},
    CodeTableRow{17, Code(0x30, 0x8A, 0x01), "media_mail"},
};

// All with left Ctrl: O, N, Z, S, C, X, V, F, A, -, =.
constexpr std::array kShortcuts{
    CodeTableRow{0, Code(0x20, 0x01, 0x12), ""}, CodeTableRow{1, Code(0x20, 0x01, 0x11), ""},
    CodeTableRow{2, Code(0x20, 0x01, 0x1D), ""}, CodeTableRow{3, Code(0x20, 0x01, 0x16), ""},
    CodeTableRow{4, Code(0x20, 0x01, 0x06), ""}, CodeTableRow{5, Code(0x20, 0x01, 0x1B), ""},
    CodeTableRow{6, Code(0x20, 0x01, 0x19), ""}, CodeTableRow{7, Code(0x20, 0x01, 0x09), ""},
    CodeTableRow{8, Code(0x20, 0x01, 0x04), ""}, CodeTableRow{9, Code(0x20, 0x01, 0x2D), ""},
    CodeTableRow{10, Code(0x20, 0x01, 0x2E), ""},
};

// Class 0x22 with p1 0, and p2 equal to the item number 0-8. No tab in RowsOfTab returns this
// table, so the panel can name these codes but never builds them.
constexpr std::array kEditCommands{
    CodeTableRow{0, Code(0x22, 0x00, 0x00), "custem_cut"},
    CodeTableRow{1, Code(0x22, 0x00, 0x01), "custem_copy"},
    CodeTableRow{2, Code(0x22, 0x00, 0x02), "custem_paste"},
    CodeTableRow{3, Code(0x22, 0x00, 0x03), "custem_undo"},
    CodeTableRow{4, Code(0x22, 0x00, 0x04), "custem_select_all"},
    CodeTableRow{5, Code(0x22, 0x00, 0x05), "custem_find"},
    CodeTableRow{6, Code(0x22, 0x00, 0x06), "custem_new"},
    CodeTableRow{7, Code(0x22, 0x00, 0x07), "custem_save"},
    CodeTableRow{8, Code(0x22, 0x00, 0x08), "custem_open"},
};

// Row 0 is the code the G-key tab always builds, and keyboard row 142 carries the same code. The
// smart key row is the only all-zero-parameter code of class 0xA0.
constexpr std::array kSpecialKeys{
    CodeTableRow{0, Code(0xA0, 0x02, 0x00), "zodez_key_G_key"},
    CodeTableRow{1, Code(0xA0, 0x00, 0x00), "zodez_key_smart_key"},
};

// The index is the gun number stored in p1 of a class 0x72 code, and it matches kMaxGun's range of
// 0-3.
constexpr std::array<std::string_view, 4> kGunLabels{"gun_1_txt", "gun_2_txt", "gun_3_txt",
                                                     "gun_4_txt"};

// A row with a scan code whose extended flag is clear. The fields follow KeyboardKeyRow's order.
// Rows such as K14, K132, K133 and K151 pass 0xFF because they have a scan code but no virtual-key
// code.
constexpr KeyboardKeyRow Scan(std::string_view label, uint16_t vk, uint8_t scan,
                              KeyAssignment code) {
  return {label, vk, true, scan, false, code};
}
// Same as Scan but with the extended flag set. The flag tells apart keys that share a scan code:
// 0x1D is left Ctrl when clear and right Ctrl when set, and 0x1C is Enter or Num Enter.
// KeyForScanCode compares both values.
constexpr KeyboardKeyRow ScanE(std::string_view label, uint16_t vk, uint8_t scan,
                               KeyAssignment code) {
  return {label, vk, true, scan, true, code};
}
// A row without a scan code: hasScanCode is false and scanCode is 0. All of these rows come after
// row 112, outside the range where KeyForScanCode looks for a pressed key.
constexpr KeyboardKeyRow NoScan(std::string_view label, uint16_t vk, KeyAssignment code) {
  return {label, vk, false, 0, false, code};
}
// A modifier code has its bit in p1 and 0 in p2. Rows 0-7 take the bits 0x01 to 0x80 in order, so
// row r holds bit 1 << r: bits 0-3 are the left-hand modifiers and bits 4-7 the right-hand ones.
constexpr KeyAssignment Mod(uint8_t bits) { return Code(0x20, bits, 0x00); }
// A plain key has p1 0 and the usage in p2. Row order does not follow usage order (App 0x65 comes
// before K45 0x64, and 0x32 has no row), so KeyRowOfUsage searches the rows instead of indexing
// them.
constexpr KeyAssignment Usage(uint8_t usage) { return Code(0x20, 0x00, usage); }

// Rows 0-7 modifiers, 8-112 plain keys (HID usages), 113-130 consumer keys,
// 131-133 system keys, 134-138 keyboard macro keys, 139-142 special keys.
// Label keys are kept exactly as the language files spell them.
constexpr std::array kKeyboardKeys{
    Scan("keyboard_key_LCtrl", 0xA2, 0x1D, Mod(0x01)),
    Scan("keyboard_key_LShift", 0xA0, 0x2A, Mod(0x02)),
    Scan("keyboard_key_LAlt", 0xA4, 0x38, Mod(0x04)),
    ScanE("keyboard_key_LWin", 0x5B, 0x5B, Mod(0x08)),
    ScanE("keyboard_key_RCtrl", 0xA3, 0x1D, Mod(0x10)),
    ScanE("keyboard_key_RShift", 0xA1, 0x36, Mod(0x20)),
    ScanE("keyboard_key_RAlt", 0xA5, 0x38, Mod(0x40)),
    ScanE("keyboard_key_RWin", 0x5C, 0x5C, Mod(0x80)),
    Scan("keyboard_key_A", 0x41, 0x1E, Usage(0x04)),
    Scan("keyboard_key_B", 0x42, 0x30, Usage(0x05)),
    Scan("keyboard_key_C", 0x43, 0x2E, Usage(0x06)),
    Scan("keyboard_key_D", 0x44, 0x20, Usage(0x07)),
    Scan("keyboard_key_E", 0x45, 0x12, Usage(0x08)),
    Scan("keyboard_key_F", 0x46, 0x21, Usage(0x09)),
    Scan("keyboard_key_G", 0x47, 0x22, Usage(0x0A)),
    Scan("keyboard_key_H", 0x48, 0x23, Usage(0x0B)),
    Scan("keyboard_key_I", 0x49, 0x17, Usage(0x0C)),
    Scan("keyboard_key_J", 0x4A, 0x24, Usage(0x0D)),
    Scan("keyboard_key_K", 0x4B, 0x25, Usage(0x0E)),
    Scan("keyboard_key_L", 0x4C, 0x26, Usage(0x0F)),
    Scan("keyboard_key_M", 0x4D, 0x32, Usage(0x10)),
    Scan("keyboard_key_N", 0x4E, 0x31, Usage(0x11)),
    Scan("keyboard_key_O", 0x4F, 0x18, Usage(0x12)),
    Scan("keyboard_key_P", 0x50, 0x19, Usage(0x13)),
    Scan("keyboard_key_Q", 0x51, 0x10, Usage(0x14)),
    Scan("keyboard_key_R", 0x52, 0x13, Usage(0x15)),
    Scan("keyboard_key_S", 0x53, 0x1F, Usage(0x16)),
    Scan("keyboard_key_T", 0x54, 0x14, Usage(0x17)),
    Scan("keyboard_key_U", 0x55, 0x16, Usage(0x18)),
    Scan("keyboard_key_V", 0x56, 0x2F, Usage(0x19)),
    Scan("keyboard_key_W", 0x57, 0x11, Usage(0x1A)),
    Scan("keyboard_key_X", 0x58, 0x2D, Usage(0x1B)),
    Scan("keyboard_key_Y", 0x59, 0x15, Usage(0x1C)),
    Scan("keyboard_key_Z", 0x5A, 0x2C, Usage(0x1D)),
    Scan("keyboard_key_1", 0x31, 0x02, Usage(0x1E)),
    Scan("keyboard_key_2", 0x32, 0x03, Usage(0x1F)),
    Scan("keyboard_key_3", 0x33, 0x04, Usage(0x20)),
    Scan("keyboard_key_4", 0x34, 0x05, Usage(0x21)),
    Scan("keyboard_key_5", 0x35, 0x06, Usage(0x22)),
    Scan("keyboard_key_6", 0x36, 0x07, Usage(0x23)),
    Scan("keyboard_key_7", 0x37, 0x08, Usage(0x24)),
    Scan("keyboard_key_8", 0x38, 0x09, Usage(0x25)),
    Scan("keyboard_key_9", 0x39, 0x0A, Usage(0x26)),
    Scan("keyboard_key_0", 0x30, 0x0B, Usage(0x27)),
    Scan("keyboard_key_Enter", 0x0D, 0x1C, Usage(0x28)),
    Scan("keyboard_key_Esc", 0x1B, 0x01, Usage(0x29)),
    Scan("keyboard_key_BackSpace", 0x08, 0x0E, Usage(0x2A)),
    Scan("keyboard_key_Tab", 0x09, 0x0F, Usage(0x2B)),
    Scan("keyboard_key_Space", 0x20, 0x39, Usage(0x2C)),
    Scan("keyboard_key_-", 0xBD, 0x0C, Usage(0x2D)),
    Scan("keyboard_key_=", 0xBB, 0x0D, Usage(0x2E)),
    Scan("keyboard_key_[", 0xDB, 0x1A, Usage(0x2F)),
    Scan("keyboard_key_]", 0xDD, 0x1B, Usage(0x30)),
    Scan("keyboard_key_xiegang", 0xDC, 0x2B, Usage(0x31)),
    Scan("keyboard_key_;", 0xBA, 0x27, Usage(0x33)),
    Scan("keyboard_key_'", 0xDE, 0x28, Usage(0x34)),
    Scan("keyboard_key_`", 0xC0, 0x29, Usage(0x35)),
    Scan("keyboard_key_<", 0xBC, 0x33, Usage(0x36)),
    Scan("keyboard_key_.", 0xBE, 0x34, Usage(0x37)),
    Scan("keyboard_key_/", 0xBF, 0x35, Usage(0x38)),
    Scan("keyboard_key_Caplk", 0x14, 0x3A, Usage(0x39)),
    Scan("keyboard_key_F1", 0x70, 0x3B, Usage(0x3A)),
    Scan("keyboard_key_F2", 0x71, 0x3C, Usage(0x3B)),
    Scan("keyboard_key_F3", 0x72, 0x3D, Usage(0x3C)),
    Scan("keyboard_key_F4", 0x73, 0x3E, Usage(0x3D)),
    Scan("keyboard_key_F5", 0x74, 0x3F, Usage(0x3E)),
    Scan("keyboard_key_F6", 0x75, 0x40, Usage(0x3F)),
    Scan("keyboard_key_F7", 0x76, 0x41, Usage(0x40)),
    Scan("keyboard_key_F8", 0x77, 0x42, Usage(0x41)),
    Scan("keyboard_key_F9", 0x78, 0x43, Usage(0x42)),
    Scan("keyboard_key_F10", 0x79, 0x44, Usage(0x43)),
    Scan("keyboard_key_F11", 0x7A, 0x57, Usage(0x44)),
    Scan("keyboard_key_F12", 0x7B, 0x58, Usage(0x45)),
    ScanE("keyboard_key_Print Scr", 0x2C, 0x37, Usage(0x46)),
    Scan("keyboard_key_Scroll Lock", 0x91, 0x46, Usage(0x47)),
    Scan("keyboard_key_Pause", 0x13, 0x45, Usage(0x48)),
    ScanE("keyboard_key_Insert", 0x2D, 0x52, Usage(0x49)),
    ScanE("keyboard_key_Home", 0x24, 0x47, Usage(0x4A)),
    ScanE("keyboard_key_Page Up", 0x21, 0x49, Usage(0x4B)),
    ScanE("keyboard_key_Delete", 0x2E, 0x53, Usage(0x4C)),
    ScanE("keyboard_key_End", 0x23, 0x4F, Usage(0x4D)),
    ScanE("keyboard_key_Page Down", 0x22, 0x51, Usage(0x4E)),
    ScanE("keyboard_key_Right", 0x27, 0x4D, Usage(0x4F)),
    ScanE("keyboard_key_Left", 0x25, 0x4B, Usage(0x50)),
    ScanE("keyboard_key_Down", 0x28, 0x50, Usage(0x51)),
    ScanE("keyboard_key_Up", 0x26, 0x48, Usage(0x52)),
    ScanE("keyboard_key_Num Lock", 0x90, 0x45, Usage(0x53)),
    ScanE("keyboard_key_Num /", 0x6F, 0x35, Usage(0x54)),
    Scan("keyboard_key_Num *", 0x6A, 0x37, Usage(0x55)),
    Scan("keyboard_key_Num -", 0x6D, 0x4A, Usage(0x56)),
    Scan("keyboard_key_Num +", 0x6B, 0x4E, Usage(0x57)),
    ScanE("keyboard_key_Num Enter", 0x101, 0x1C, Usage(0x58)),
    Scan("keyboard_key_Num 1", 0x61, 0x4F, Usage(0x59)),
    Scan("keyboard_key_Num 2", 0x62, 0x50, Usage(0x5A)),
    Scan("keyboard_key_Num 3", 0x63, 0x51, Usage(0x5B)),
    Scan("keyboard_key_Num 4", 0x64, 0x4B, Usage(0x5C)),
    Scan("keyboard_key_Num 5", 0x65, 0x4C, Usage(0x5D)),
    Scan("keyboard_key_Num 6", 0x66, 0x4D, Usage(0x5E)),
    Scan("keyboard_key_Num 7", 0x67, 0x47, Usage(0x5F)),
    Scan("keyboard_key_Num 8", 0x68, 0x48, Usage(0x60)),
    Scan("keyboard_key_Num 9", 0x69, 0x49, Usage(0x61)),
    Scan("keyboard_key_Num 0", 0x60, 0x52, Usage(0x62)),
    Scan("keyboard_key_Decimal", 0x6E, 0x53, Usage(0x63)),
    ScanE("keyboard_key_App", 0x5D, 0x5D, Usage(0x65)),
    Scan("keyboard_key_K45", 0xE2, 0x56, Usage(0x64)),
    Scan("keyboard_key_K56", 0xC1, 0x73, Usage(0x87)),
    Scan("keyboard_key_K14", 0xFF, 0x7D, Usage(0x89)),
    Scan("keyboard_key_K107", 0xC2, 0x7E, Usage(0x85)),
    Scan("keyboard_key_K131", 0xEB, 0x7B, Usage(0x8B)),
    Scan("keyboard_key_K132", 0xFF, 0x79, Usage(0x8A)),
    Scan("keyboard_key_K133", 0xFF, 0x70, Usage(0x88)),
    Scan("keyboard_key_K150", 0xE9, 0x71, Usage(0x91)),
    Scan("keyboard_key_K151", 0xFF, 0x72, Usage(0x90)),
    NoScan("keyboard_key_Launch App2", 0xB7, Code(0x30, 0x92, 0x01)),
    NoScan("keyboard_key_Browaer Home", 0xAC, Code(0x30, 0x23, 0x02)),
    NoScan("keyboard_key_Media Play Pause", 0xB3, Code(0x30, 0xCD, 0x00)),
    NoScan("keyboard_key_Browser Search", 0xAA, Code(0x30, 0x21, 0x02)),
    NoScan("keyboard_key_Launch Mail", 0xB4, Code(0x30, 0x8A, 0x01)),
    NoScan("keyboard_key_Volume Up", 0xAF, Code(0x30, 0xE9, 0x00)),
    NoScan("keyboard_key_Volume Mute", 0xAD, Code(0x30, 0xE2, 0x00)),
    NoScan("keyboard_key_Media Stop", 0xB2, Code(0x30, 0xB7, 0x00)),
    NoScan("keyboard_key_Volume Down", 0xAE, Code(0x30, 0xEA, 0x00)),
    NoScan("keyboard_key_Browser Favorites", 0xAB, Code(0x30, 0x2A, 0x02)),
    NoScan("keyboard_key_Browser ForWard", 0xA7, Code(0x30, 0x25, 0x02)),
    NoScan("keyboard_key_Browser Back", 0xA6, Code(0x30, 0x24, 0x02)),
    NoScan("keyboard_key_Media Prev Track", 0xB1, Code(0x30, 0xB6, 0x00)),
    NoScan("keyboard_key_Media Next Track", 0xB0, Code(0x30, 0xB5, 0x00)),
    NoScan("keyboard_key_Computer", 0xB6, Code(0x30, 0x94, 0x01)),
    NoScan("keyboard_key_Browser Refresh", 0xA8, Code(0x30, 0x27, 0x02)),
    NoScan("wed_stop", 0xA9, Code(0x30, 0x26, 0x02)),
    NoScan("keyboard_key_Launch Media Select", 0xB5, Code(0x30, 0x83, 0x01)),
    NoScan("keyboard_key_Power", 0x103, Code(0x40, 0x01, 0x00)),
    NoScan("keyboard_key_Sleep", 0x104, Code(0x40, 0x02, 0x00)),
    NoScan("keyboard_key_Wakeup", 0x105, Code(0x40, 0x04, 0x00)),
    NoScan("keyboard_key_M1", 0x00, Code(0xD0, 0xA2, 0x01)),
    NoScan("keyboard_key_M2", 0x00, Code(0xD0, 0xA2, 0x02)),
    NoScan("keyboard_key_M3", 0x00, Code(0xD0, 0xA2, 0x03)),
    NoScan("keyboard_key_M4", 0x00, Code(0xD0, 0xA2, 0x04)),
    NoScan("keyboard_key_M5", 0x00, Code(0xD0, 0xA2, 0x05)),
    NoScan("keyboard_key_FN", 0x00, Code(0xA0, 0x01, 0x00)),
    NoScan("keyboard_key_GM", 0x00, Code(0xA0, 0x1B, 0x00)),
    NoScan("keyboard_key_COLOR", 0x00, Code(0xA0, 0x24, 0x00)),
    NoScan("zodez_key_G_key", 0x00, Code(0xA0, 0x02, 0x00)),
};
// The check covers only the total count. The row ranges in the table comment, and kModifierRows
// and kFirstKeyRow in key_panel_fields.cpp, also depend on each row keeping its position.
static_assert(kKeyboardKeys.size() == 143);

}  // namespace

// Every accessor returns a span over a namespace-scope constexpr array, so the views stay valid
// for the whole run of the program.
std::span<const CodeTableRow> MouseButtonCodes() { return kMouseButtons; }
std::span<const CodeTableRow> DpiFunctionCodes() { return kDpiFunctions; }
std::span<const CodeTableRow> SystemControlCodes() { return kSystemControls; }
// Each usage is p1 + 256 x p2: row 0 (0x83, 0x01) gives 0x0183 and row 1 (0xCD, 0x00) gives
// 0x00CD. Keyboard rows 113-130 carry the same eighteen codes in a different order.
std::span<const CodeTableRow> MediaCodes() { return kMedia; }
// Every row is class 0x20 with left Ctrl (0x01) in p1 and a key usage from the keyboard key table
// in p2; for example, row 0's 0x12 is the O row. The labels are empty, and CodeOfFields picks the
// row by its position.
std::span<const CodeTableRow> ShortcutCodes() { return kShortcuts; }
// Nine codes that are shown only, and are never built by a panel tab.
std::span<const CodeTableRow> EditCommandCodes() { return kEditCommands; }
std::span<const CodeTableRow> SpecialKeyCodes() { return kSpecialKeys; }
// Four label keys, indexed by the gun number 0-3.
std::span<const std::string_view> GunLabelKeys() { return kGunLabels; }
// 143 rows: scan-code rows 0-112, followed by the consumer, system, keyboard macro and special key
// rows.
std::span<const KeyboardKeyRow> KeyboardKeyTable() { return kKeyboardKeys; }

}  // namespace zodez
