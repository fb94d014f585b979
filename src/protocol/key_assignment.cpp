// Naming code words and recognising pressed keys.
#include "protocol/key_assignment.h"

#include <algorithm>
#include <set>

namespace zodez {
namespace {

// KeyForScanCode never searches rows after 112.
constexpr std::size_t kScanCodeRows = 113;  // rows 0-112 carry scan codes
constexpr std::string_view kNoFunctionLabel = "key_set_visible_text";
constexpr std::string_view kUnknownClassText = "关闭";
constexpr std::string_view kM8FunctionLabel = "zodez_key_DPI_shift";
constexpr std::string_view kDeviceFunctionLabel = "show_window";

// A DisplayName holds either label keys that need translating or literal text shown as it is.
DisplayName Labels(std::vector<std::string> keys) { return DisplayName{std::move(keys), {}}; }
DisplayName Label(std::string_view key) { return Labels({std::string(key)}); }
DisplayName Literal(std::string_view text) { return DisplayName{{}, std::string(text)}; }

// The first row that matches wins, so the order of the table decides between duplicate codes.
template <typename Match>
std::optional<DisplayName> FirstRowLabel(std::span<const CodeTableRow> rows, Match match) {
  for (const auto& row : rows)
    if (match(row.code)) return Label(row.labelKey);
  return std::nullopt;
}

// Classes 0x00 and 0x20: a key table row with the same parameters names the
// code outright; otherwise the modifier and key rows of the same class that
// share a parameter are joined ("LCtrl+A"). A zero parameter shares nothing:
// it would otherwise make every key row (p1 = 0) or every modifier row
// (p2 = 0) contribute, naming an unknown key as a hundred keys at once.
std::optional<DisplayName> KeyboardName(KeyAssignment code) {
  // An exact match on p1 and p2 is tried first, whatever the row's class.
  const auto table = KeyboardKeyTable();
  for (const auto& row : table)
    if (row.code.p1 == code.p1 && row.code.p2 == code.p2) return Label(row.labelKey);
  // Both parameters zero with no matching row gives the no-function label.
  if (code.p1 == 0 && code.p2 == 0) return Label(kNoFunctionLabel);
  std::vector<std::string> parts;
  for (const auto& row : table) {
    if (row.code.functionClass != code.functionClass) continue;
    const bool sameModifier = code.p1 != 0 && row.code.p1 == code.p1;
    const bool sameKey = code.p2 != 0 && row.code.p2 == code.p2;
    // Each row that shares a parameter adds its label; DisplayText joins the labels with '+'.
    if (sameModifier || sameKey) parts.emplace_back(row.labelKey);
  }
  if (parts.empty()) return std::nullopt;
  return Labels(std::move(parts));
}

std::optional<DisplayName> SpecialKeyName(KeyAssignment code) {
  // Special rows are matched on class and p1 alone; if none matches, a keyboard row equal in every
  // field is used instead.
  auto special = FirstRowLabel(SpecialKeyCodes(), [&](KeyAssignment c) {
    return c.functionClass == code.functionClass && c.p1 == code.p1;
  });
  if (special) return special;
  for (const auto& row : KeyboardKeyTable())
    if (row.code == code) return Label(row.labelKey);
  return std::nullopt;
}

std::optional<DisplayName> MacroName(KeyAssignment code, std::span<const std::string> names) {
  // p1 indexes the macro names; an index past the end gives no name.
  if (code.p1 >= names.size()) return std::nullopt;
  return Literal(names[code.p1]);
}

bool SameParameters(KeyAssignment a, KeyAssignment b) { return a.p1 == b.p1 && a.p2 == b.p2; }

}  // namespace

// Bit 7 marks downward movement, which DisplayNameOf tests on p2. Up keeps count & 0x7F; down with
// count 3 gives (0x80 - 3) | 0x80 = 0xFD, and down with count 0 gives 0x80.
uint8_t WheelRepeatParameter(bool down, uint8_t count) {
  const uint8_t n = count & 0x7F;
  if (!down) return n;
  return static_cast<uint8_t>(((0x80 - n) | 0x80) & 0xFF);
}

// Returns the index of the first row whose scan code and extended flag both match.
std::optional<std::size_t> KeyForScanCode(uint8_t scanCode, bool extended) {
  const auto table = KeyboardKeyTable();
  for (std::size_t i = 0; i < kScanCodeRows && i < table.size(); ++i)
    if (table[i].hasScanCode && table[i].scanCode == scanCode && table[i].extended == extended)
      return i;
  return std::nullopt;
}

std::optional<DisplayName> DisplayNameOf(KeyAssignment code,
                                         std::span<const std::string> macroNames) {
  using namespace key_class;
  // The class has already been chosen by the switch, so samePair compares only p1 and p2.
  const auto samePair = [&](KeyAssignment c) { return SameParameters(c, code); };
  switch (code.functionClass) {
    case kNone:
    case kKeyboardKey:
      return KeyboardName(code);
    case kMouseButton:
      // Mouse buttons and DPI functions are matched on p1 alone.
      return FirstRowLabel(MouseButtonCodes(), [&](KeyAssignment c) { return c.p1 == code.p1; });
    case kMouseSwing:
      // Bit 7 of p2 selects the right swing; otherwise the swing is to the left.
      return Label((code.p2 & 0x80) ? "zodez_key_right_Swing" : "zodez_key_left_Swing");
    case kWheelRepeat:
      return Label((code.p2 & 0x80) ? "zodez_key_down_Swing" : "zodez_key_up_Swing");
    case kDpiFunction:
      return FirstRowLabel(DpiFunctionCodes(), [&](KeyAssignment c) { return c.p1 == code.p1; });
    case kFireKey:
      return Label("zodez_key_fire_key");
    case kM8Function:
      return Label(kM8FunctionLabel);
    case kEditCommandAlt:
    case kEditCommand:
      return FirstRowLabel(EditCommandCodes(), samePair);
    case kDeviceFunction:
      return Label(kDeviceFunctionLabel);
    case kConsumer:
      return FirstRowLabel(MediaCodes(), samePair);
    case kSystem:
      return FirstRowLabel(SystemControlCodes(), samePair);
    case kMacro:
    case kMacroCounted:
      return MacroName(code, macroNames);
    case kGunKey:
      if (code.p1 >= GunLabelKeys().size()) return std::nullopt;
      return Label(GunLabelKeys()[code.p1]);
    case kSpecialKey:
      return SpecialKeyName(code);
    case kKeyboardMacroKey:
      return Label("zodez_key_G_key");
    // These classes give no name, while other unlisted classes give the fixed literal text.
    case 0x15:
    case 0x50:
    case 0x60:
    case 0xB0:
    case 0xC0:
      return std::nullopt;
    default:
      return Literal(kUnknownClassText);
  }
}

std::string DisplayText(const DisplayName& name,
                        const std::function<std::string(std::string_view)>& translate) {
  // A literal takes priority over label keys; otherwise each key is translated and the results are
  // joined with '+'.
  if (name.literal) return *name.literal;
  std::string text;
  for (std::size_t i = 0; i < name.labelKeys.size(); ++i) {
    if (i > 0) text += '+';
    text += translate(name.labelKeys[i]);
  }
  return text;
}

std::vector<std::string> KeyAssignmentLabelKeys() {
  // The std::set removes labels shared by several tables and returns them sorted.
  std::set<std::string> keys;
  for (auto rows : {MouseButtonCodes(), DpiFunctionCodes(), SystemControlCodes(), MediaCodes(),
                    EditCommandCodes(), SpecialKeyCodes()})
    for (const auto& row : rows) keys.emplace(row.labelKey);
  for (const auto& row : KeyboardKeyTable()) keys.emplace(row.labelKey);
  for (auto gun : GunLabelKeys()) keys.emplace(gun);
  for (std::string_view fixed :
       {kNoFunctionLabel, kM8FunctionLabel, kDeviceFunctionLabel,
        std::string_view("zodez_key_left_Swing"), std::string_view("zodez_key_right_Swing"),
        std::string_view("zodez_key_up_Swing"), std::string_view("zodez_key_down_Swing"),
        std::string_view("zodez_key_fire_key")})
    keys.emplace(fixed);
  return {keys.begin(), keys.end()};
}

}  // namespace zodez
