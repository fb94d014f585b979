/*
 * Translates between button-function text and KeyAssignment codes in both directions, and gives
 * English names for codes and label keys. Parsing lower-cases the text and tries the single words
 * first. It then splits at colons and dispatches on the head word: each family either looks its
 * word up in a small word table, whose label keys resolve through the shared code tables, or
 * builds the code from range-checked numbers. Swing, wheel and macro codes go through the key
 * panel's field conversion. FunctionSyntax runs the other way by function class and falls back to
 * "code:" with six hex digits; every parse error goes through BadFunction with the text and a help
 * hint.
 */
#include "key_function.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "arguments.h"
#include "cli_error.h"
#include "protocol/key_panel_fields.h"

namespace zodez::ctl {
namespace {

using namespace key_class;

// A word of the syntax for a row of a shared code table, found by label key.
struct Word {
  std::string_view word;
  std::string_view labelKey;
};

// Order matters for output only: WordOfCode returns the first word whose label resolves to the
// code, and WordList and the help print the words in this order.
constexpr std::array kMouseWords{Word{"left", "zodez_key_left"}, Word{"right", "zodez_key_right"},
                                 Word{"middle", "zodez_key_middle"}, Word{"back", "zodez_key_back"},
                                 Word{"forward", "zodez_key_forward"}};
constexpr std::array kDpiWords{Word{"up", "zodez_key_DPI_add"}, Word{"down", "zodez_key_DPI_sub"},
                               Word{"cycle", "zodez_key_DPI_loop"}};
constexpr std::array kSystemWords{Word{"power", "system_power"}, Word{"sleep", "system_sleep"},
                                  Word{"wake", "system_wake_up"}};
constexpr std::array kMediaWords{
    Word{"player", "media_text"},       Word{"play", "media_play"},
    Word{"stop", "media_stop"},         Word{"previous", "media_prev"},
    Word{"next", "media_next"},         Word{"volume-down", "media_vol_sub"},
    Word{"volume-up", "media_vol_add"}, Word{"mute", "media_mute"},
    Word{"browser", "web_text"},        Word{"refresh", "web_refresh"},
    Word{"browser-stop", "wed_stop"},   Word{"browser-back", "wed_back"},
    Word{"browser-forward", "wed_forward"}, Word{"favorites", "wed_favorite"},
    Word{"search", "web_search"},       Word{"computer", "media_mypc"},
    Word{"calculator", "media_calc"},   Word{"mail", "media_mail"}};

// bit is the mask ORed into a keyboard code's p1. Several words share a bit, so "ctrl" and "lctrl"
// parse to the same code, and printing uses the first word listed for a bit (0x01 prints as
// "ctrl", 0x08 as "win").
struct Modifier {
  std::string_view word;
  uint8_t bit;
};
// Printed with the first word of its bit.
constexpr std::array kModifiers{
    Modifier{"ctrl", 0x01},  Modifier{"lctrl", 0x01}, Modifier{"shift", 0x02}, Modifier{"lshift", 0x02},
    Modifier{"alt", 0x04},   Modifier{"lalt", 0x04},  Modifier{"win", 0x08},   Modifier{"lwin", 0x08},
    Modifier{"super", 0x08}, Modifier{"rctrl", 0x10}, Modifier{"rshift", 0x20}, Modifier{"ralt", 0x40},
    Modifier{"rwin", 0x80}};

// EnglishText checks these fixed names first; a label key found neither here nor in the word
// tables falls through to its prefix rules.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kEnglish{{
    {"zodez_key_left", "Left click"},   {"zodez_key_right", "Right click"},
    {"zodez_key_middle", "Middle click"}, {"zodez_key_forward", "Forward"},
    {"zodez_key_back", "Back"},         {"zodez_key_DPI_add", "DPI up"},
    {"zodez_key_DPI_sub", "DPI down"},  {"zodez_key_DPI_loop", "DPI cycle"},
    {"zodez_key_DPI_shift", "DPI shift (M8)"}, {"zodez_key_G_key", "G key"},
    {"zodez_key_smart_key", "Smart key"}, {"show_window", "Show window"},
    {"key_set_visible_text", "No function"}, {"zodez_key_fire_key", "Fire key"},
    {"zodez_key_left_Swing", "Swing left"}, {"zodez_key_right_Swing", "Swing right"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kEnglishWheel{{
    {"zodez_key_up_Swing", "Wheel up"}, {"zodez_key_down_Swing", "Wheel down"}}};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal rather
// than failing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Empty pieces are kept: "a::b" gives "a", "", "b", and an empty text gives one empty piece. The
// result is therefore never empty, which lets ParseFunction take front().
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Returns the first row with the label. If the table lacks the label, CodeOfWord and WordOfCode
// also fail for any word mapped to it.
std::optional<KeyAssignment> CodeOfLabel(std::span<const CodeTableRow> rows, std::string_view labelKey) {
  for (const CodeTableRow& row : rows)
    if (row.labelKey == labelKey) return row.code;
  return std::nullopt;
}

template <std::size_t N>
std::optional<KeyAssignment> CodeOfWord(const std::array<Word, N>& words, std::span<const CodeTableRow> rows,
                                        std::string_view word) {
  for (const Word& w : words)
    if (w.word == word) return CodeOfLabel(rows, w.labelKey);
  return std::nullopt;
}

// Resolves each word's label and compares codes, so a code that no listed word reaches gives
// nullopt and FunctionSyntax falls back to the hex form.
template <std::size_t N>
std::optional<std::string_view> WordOfCode(const std::array<Word, N>& words, std::span<const CodeTableRow> rows,
                                           KeyAssignment code) {
  for (const Word& w : words)
    if (CodeOfLabel(rows, w.labelKey) == code) return w.word;
  return std::nullopt;
}

template <std::size_t N>
std::string WordList(const std::array<Word, N>& words) {
  std::string list;
  // kDpiWords gives "up|down|cycle", which the error messages and the help text show.
  for (const Word& w : words) list += (list.empty() ? "" : "|") + std::string(w.word);
  return list;
}

// The word of a plain keyboard key: its label without "keyboard_key_",
// lower case, blanks dropped, punctuation spelt out ("Num /" -> "numslash").
std::string KeyWord(std::string_view labelKey) {
  // Expects a label starting with "keyboard_key_". It drops that many characters without checking
  // the prefix, so a shorter label makes substr throw.
  std::string_view name = labelKey.substr(std::string_view("keyboard_key_").size());
  if (name == "xiegang") return "backslash";
  if (name == "Caplk") return "capslock";
  static constexpr std::array<std::pair<char, std::string_view>, 12> kSpelt{{
      {'/', "slash"}, {'*', "star"}, {'-', "minus"}, {'+', "plus"}, {'=', "equal"}, {'[', "lbracket"},
      {']', "rbracket"}, {';', "semicolon"}, {'\'', "quote"}, {'`', "grave"}, {'<', "comma"}, {'.', "period"}}};
  std::string word;
  for (char c : name) {
    if (c == ' ') continue;
    auto spelt = std::find_if(kSpelt.begin(), kSpelt.end(), [c](const auto& p) { return p.first == c; });
    // Spaces are skipped, listed punctuation is replaced by its word, and every other character is
    // lower-cased, so "keyboard_key_Page Up" becomes "pageup".
    word += spelt != kSpelt.end() ? std::string(spelt->second) : std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return word;
}

// Plain keys are the rows with a scan code that carry a usage (not modifiers).
bool IsPlainKeyRow(const KeyboardKeyRow& row) {
  // Modifier rows carry their bit in p1 with p2 zero, so requiring p1 == 0 and p2 != 0 keeps only
  // keys that supply a usage byte.
  return row.hasScanCode && row.code.functionClass == kKeyboardKey && row.code.p1 == 0 && row.code.p2 != 0;
}

// A linear scan of the whole table; if two plain rows gave the same word, the earlier row's usage
// would win.
std::optional<uint8_t> UsageOfKeyWord(std::string_view word) {
  for (const KeyboardKeyRow& row : KeyboardKeyTable())
    if (IsPlainKeyRow(row) && KeyWord(row.labelKey) == word) return row.code.p2;
  return std::nullopt;
}

std::optional<std::string> KeyWordOfUsage(uint8_t usage) {
  for (const KeyboardKeyRow& row : KeyboardKeyTable())
    if (IsPlainKeyRow(row) && row.code.p2 == usage) return KeyWord(row.labelKey);
  return std::nullopt;
}

[[noreturn]] void BadFunction(std::string_view text, std::string_view why) {
  UsageFail("cannot read the function \"" + std::string(text) + "\": " + std::string(why) +
            "; see zodezctl mouse button --help");
}

uint8_t Field(std::string_view text, std::string_view value, long max, std::string_view what) {
  long number = 0;
  // from_chars must consume the whole value. "12a" stops early and is refused, "-1" fails the
  // range, and an empty value is refused before its number is used.
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || number < 0 || number > max)
    BadFunction(text, std::string(what) + " must be 0-" + std::to_string(max));
  return static_cast<uint8_t>(number);
}

KeyAssignment ParseKeyboard(std::string_view text, std::string_view spec) {
  uint8_t modifiers = 0;
  uint8_t usage = 0;
  // Parts are split at '+' and each is either a modifier or the single key. "ctrl+shift+a" gives
  // p1 0x03 and the usage of "a". A modifier alone, like "alt", gives usage 0, and repeating a
  // modifier only ORs the same bit again.
  for (const std::string& part : Split(spec, '+')) {
    if (part.empty()) BadFunction(text, "an empty key name");
    auto modifier = std::find_if(kModifiers.begin(), kModifiers.end(), [&](const Modifier& m) { return m.word == part; });
    if (modifier != kModifiers.end()) {
      modifiers |= modifier->bit;
      continue;
    }
    auto found = UsageOfKeyWord(part);
    if (!found) BadFunction(text, "no key is called \"" + part + "\"");
    // The check is on the usage already stored; plain rows always have a nonzero usage, so a
    // second key is always caught.
    if (usage != 0) BadFunction(text, "only one key besides the modifiers can be given");
    usage = *found;
  }
  return {kKeyboardKey, modifiers, usage};
}

// "left:COUNT[:DELAY:SPEED]" of a swing or wheel.
KeyAssignment ParseRepeat(std::string_view text, const std::vector<std::string>& parts, uint8_t functionClass,
                          std::string_view first, std::string_view second) {
  // parts still holds the head word. "swing:right:10" has three parts: the direction matches
  // second, so direction 1 and count 10, with delay and speed 0. Four parts, or six or more, are
  // refused.
  if (parts.size() != 3 && parts.size() != 5) BadFunction(text, "give a direction and a count, optionally a delay and a speed");
  const bool other = parts[1] == second;
  if (parts[1] != first && !other) BadFunction(text, "the direction is " + std::string(first) + " or " + std::string(second));
  // The key panel's swing and wheel fields build the code.
  KeyPanelFields fields;
  fields.tab = functionClass == kMouseSwing ? KeyPanelTab::kSwing : KeyPanelTab::kWheel;
  fields.direction = other ? 1 : 0;
  fields.count = Field(text, parts[2], key_panel::kMaxRepeatCount, "the count");
  fields.delay = parts.size() == 5 ? Field(text, parts[3], key_panel::kMaxNibble, "the delay") : 0;
  fields.speed = parts.size() == 5 ? Field(text, parts[4], key_panel::kMaxNibble, "the speed") : 0;
  return CodeOfFields(fields, {}, 0);
}

KeyAssignment ParseMacro(std::string_view text, std::string_view spec, std::span<const std::string> names) {
  std::string name(spec);
  std::optional<std::string> repeat;
  // The last colon separates the repeat, so a name may itself contain colons. "macro:Fire:x5"
  // gives name "Fire" and repeat "x5", and "macro:a:b:2" gives name "a:b" with mode 2.
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos) {
    repeat = name.substr(colon + 1);
    name.resize(colon);
  }
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names match without regard to case, and the first macro in library order wins among equal
    // names.
    if (Lower(names[i]) == Lower(name)) {
      position = i;
      break;
    }
  }
  if (!position) BadFunction(text, "the macro library has no macro \"" + name + "\" (zodezctl macro list)");
  if (*position > 0xFF) BadFunction(text, "the macro sits past position 255");
  KeyPanelFields fields;
  fields.tab = KeyPanelTab::kMacro;
  fields.macro = static_cast<int>(*position);
  // "x" then a number selects counted repeat with that count (0..kMaxByte). A bare number is a
  // repeat mode below kCountedRepeatMode, and with no suffix the panel fields keep their defaults.
  if (repeat && StartsWith(*repeat, "x")) {
    fields.repeatMode = key_panel::kCountedRepeatMode;
    fields.count = Field(text, repeat->substr(1), key_panel::kMaxByte, "the repeat count");
  } else if (repeat) {
    fields.repeatMode = Field(text, *repeat, key_panel::kCountedRepeatMode - 1, "the repeat mode");
  }
  return CodeOfFields(fields, {}, names.size());
}

std::string Hex(KeyAssignment code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Prints the class, p1 and p2 bytes in that order as two upper-case digits each, six characters
  // in all.
  for (uint8_t b : {code.functionClass, code.p1, code.p2}) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string MacroLabel(uint8_t position, std::span<const std::string> names) {
  // Falls back to "#N" when the position lies past the library's names.
  return position < names.size() ? names[position] : "#" + std::to_string(position);
}

}  // namespace

std::string KeyWordOfLabel(std::string_view labelKey) { return KeyWord(labelKey); }

KeyAssignment ParseFunction(std::string_view rawText, const FunctionContext& context) {
  // The checks run in a fixed order: none (the all-zero code), default (the button's own default),
  // gkey, then the mouse words. Only after those is the text split at colons.
  const std::string text = Lower(rawText);
  if (text == "none") return {};
  if (text == "default") return context.defaultCode;
  if (text == "gkey") return *CodeOfLabel(SpecialKeyCodes(), "zodez_key_G_key");
  if (auto code = CodeOfWord(kMouseWords, MouseButtonCodes(), text)) return *code;

  const std::vector<std::string> parts = Split(text, ':');
  const std::string& head = parts.front();
  // The text after the first colon: "dpi:up" gives "up", and a text without a colon gives an empty
  // string.
  const std::string rest = text.size() > head.size() ? text.substr(head.size() + 1) : std::string();
  // Cutting six characters ("macro:") from the raw text keeps the macro name's original case for
  // the lookup and the error message.
  if (head == "macro" && parts.size() >= 2) return ParseMacro(rawText, std::string_view(rawText).substr(6), context.macroNames);
  if (parts.size() == 2 && head == "dpi") {
    if (auto code = CodeOfWord(kDpiWords, DpiFunctionCodes(), rest)) return *code;
    BadFunction(rawText, "dpi takes " + WordList(kDpiWords));
  }
  if (parts.size() == 2 && head == "media") {
    if (auto code = CodeOfWord(kMediaWords, MediaCodes(), rest)) return *code;
    BadFunction(rawText, "media takes " + WordList(kMediaWords));
  }
  if (parts.size() == 2 && head == "system") {
    if (auto code = CodeOfWord(kSystemWords, SystemControlCodes(), rest)) return *code;
    BadFunction(rawText, "system takes " + WordList(kSystemWords));
  }
  // Only ':' splits, so "key:ctrl+a" still has two parts and the whole "ctrl+a" goes to
  // ParseKeyboard.
  if (parts.size() == 2 && head == "key") return ParseKeyboard(rawText, rest);
  if (parts.size() == 2 && head == "gun") {
    // Users count guns from 1 and the code from 0: "gun:3" passes the 0..4 check and the zero
    // check, and gives p1 2.
    const uint8_t gun = Field(rawText, rest, 4, "the gun");
    if (gun == 0) BadFunction(rawText, "the gun must be 1-4");
    return {kGunKey, static_cast<uint8_t>(gun - 1), 0};
  }
  if (head == "swing") return ParseRepeat(rawText, parts, kMouseSwing, "left", "right");
  if (head == "wheel") return ParseRepeat(rawText, parts, kWheelRepeat, "up", "down");
  if (head == "fire") {
    if (parts.size() != 3) BadFunction(rawText, "fire takes an interval and a count");
    // Both bytes are stored as given: "fire:10:5" gives p1 10 and p2 5.
    return {kFireKey, Field(rawText, parts[1], 255, "the interval"), Field(rawText, parts[2], 255, "the count")};
  }
  // BadFunction never returns, which is why the function needs no final return.
  BadFunction(rawText, "unknown function");
}

std::string FunctionSyntax(KeyAssignment code, std::span<const std::string> macroNames) {
  // The all-zero code is the one ParseFunction returns for "none".
  if (code == KeyAssignment{}) return "none";
  switch (code.functionClass) {
    case kMouseButton:
      if (auto word = WordOfCode(kMouseWords, MouseButtonCodes(), code)) return std::string(*word);
      break;
    case kDpiFunction:
      if (auto word = WordOfCode(kDpiWords, DpiFunctionCodes(), code)) return "dpi:" + std::string(*word);
      break;
    case kConsumer:
      if (auto word = WordOfCode(kMediaWords, MediaCodes(), code)) return "media:" + std::string(*word);
      break;
    case kSystem:
      if (auto word = WordOfCode(kSystemWords, SystemControlCodes(), code)) return "system:" + std::string(*word);
      break;
    case kKeyboardKey: {
      std::string text;
      // Bits are visited from 0x01 upward, so p1 0x05 prints "ctrl+alt". All eight bits have an
      // entry in kModifiers, so the search always finds a word.
      for (int bit = 0x01; bit <= 0x80; bit <<= 1) {
        if ((code.p1 & bit) == 0) continue;
        // The first word of a bit is the one printed.
        auto m = std::find_if(kModifiers.begin(), kModifiers.end(), [&](const Modifier& x) { return x.bit == bit; });
        text += (text.empty() ? "" : "+") + std::string(m->word);
      }
      if (code.p2 != 0) {
        auto word = KeyWordOfUsage(code.p2);
        // A usage without a plain-key word leaves the switch and falls back to the hex form.
        if (!word) break;
        text += (text.empty() ? "" : "+") + *word;
      }
      if (!text.empty()) return "key:" + text;
      break;
    }
    case kMouseSwing:
    case kWheelRepeat: {
      // Read back through the key panel's fields, as the panel shows it.
      const KeyPanelFields f = FieldsOfCode(code, {}, 0);
      const bool swing = code.functionClass == kMouseSwing;
      // The five-part output, such as "wheel:down:3:0:0", has the shape ParseRepeat accepts.
      return std::string(swing ? "swing:" : "wheel:") +
             (swing ? (f.direction ? "right" : "left") : (f.direction ? "down" : "up")) + ":" +
             std::to_string(f.count) + ":" + std::to_string(f.delay) + ":" + std::to_string(f.speed);
    }
    case kFireKey:
      return "fire:" + std::to_string(code.p1) + ":" + std::to_string(code.p2);
    case kMacro:
      // Repeat modes 0-3 print, and mode 0 is left out to match the parser's default; any other p2
      // falls back to the hex form.
      if (code.p2 <= 3)
        return "macro:" + MacroLabel(code.p1, macroNames) + (code.p2 == 0 ? "" : ":" + std::to_string(code.p2));
      break;
    case kMacroCounted:
      return "macro:" + MacroLabel(code.p1, macroNames) + ":x" + std::to_string(code.p2);
    case kGunKey:
      // Only p1 0-3 with p2 zero came from "gun:1-4"; other gun codes print as hex.
      if (code.p1 < 4 && code.p2 == 0) return "gun:" + std::to_string(code.p1 + 1);
      break;
    case kSpecialKey:
      if (CodeOfLabel(SpecialKeyCodes(), "zodez_key_G_key") == code) return "gkey";
      break;
    default:
      break;
  }
  // Reached for any code the syntax cannot build, for example "code:160901".
  return "code:" + Hex(code);
}

std::string EnglishText(std::string_view labelKey) {
  // Looked up in order: the fixed names, the wheel names, the media and system words, then the
  // prefix rules. When nothing matches, the label key itself is returned.
  for (const auto& [key, text] : kEnglish)
    if (key == labelKey) return std::string(text);
  for (const auto& [key, text] : kEnglishWheel)
    if (key == labelKey) return std::string(text);
  for (const auto* words : {&kMediaWords})
    for (const Word& w : *words)
      if (w.labelKey == labelKey) return "Media " + std::string(w.word);
  for (const Word& w : kSystemWords)
    if (w.labelKey == labelKey) return "System " + std::string(w.word);
  // The seven-character prefix is dropped and the rest is shown after "Edit".
  if (StartsWith(labelKey, "custem_")) return "Edit " + std::string(labelKey.substr(7));
  // Shows only the one character that follows "gun_"; the size check guarantees that character
  // exists.
  if (StartsWith(labelKey, "gun_") && labelKey.size() > 4) return "Gun " + std::string(1, labelKey[4]);
  if (StartsWith(labelKey, "keyboard_key_")) {
    // 13 is the length of "keyboard_key_"; two labels get substitute text, and every other name is
    // shown as it stands.
    std::string_view name = labelKey.substr(13);
    if (name == "xiegang") return "\\";
    if (name == "<") return ",";
    return std::string(name);
  }
  return std::string(labelKey);
}

// Every modifier of a keyboard code by name, then its key ("LCtrl+LShift+A");
// the shared naming rule names no modifier when more than one is held.
std::optional<std::string> KeyboardFunctionName(KeyAssignment code) {
  std::string text;
  for (int bit = 0x01; bit <= 0x80; bit <<= 1) {
    if ((code.p1 & bit) == 0) continue;
    // Each set bit is looked up as a bare modifier code, and every table row with that code adds
    // its English text.
    const KeyAssignment modifier{kKeyboardKey, static_cast<uint8_t>(bit), 0};
    for (const KeyboardKeyRow& row : KeyboardKeyTable())
      if (row.code == modifier) text += (text.empty() ? "" : "+") + EnglishText(row.labelKey);
  }
  if (code.p2 != 0) {
    const auto key = DisplayNameOf({kKeyboardKey, 0, code.p2}, {});
    // No name, or only a literal one, for the key makes the whole name give up, so FunctionName
    // falls back to the shared naming.
    if (!key || key->literal) return std::nullopt;
    text += (text.empty() ? "" : "+") + DisplayText(*key, [](std::string_view k) { return EnglishText(k); });
  }
  if (text.empty()) return std::nullopt;
  return text;
}

std::string FunctionName(KeyAssignment code, std::span<const std::string> macroNames) {
  if (code.functionClass == kKeyboardKey)
    if (auto name = KeyboardFunctionName(code)) return *name;
  const auto name = DisplayNameOf(code, macroNames);
  // "-" when the shared naming finds nothing for the code.
  if (!name) return "-";
  const bool macro = code.functionClass == kMacro || code.functionClass == kMacroCounted;
  // Macros may have literal names, since they carry the user's macro name; any other function
  // named only literally is reported as unknown.
  if (name->literal && !macro) return "Unknown function";
  return DisplayText(*name, [](std::string_view key) { return EnglishText(key); });
}

std::string FunctionSyntaxHelp() {
  std::string keys;
  for (const Modifier& m : kModifiers) keys += (keys.empty() ? "" : "|") + std::string(m.word);
  // The word lists come from the same tables the parser reads, so the help follows any change to
  // them; the numeric ranges here are written out as fixed text.
  return "Functions:\n"
         "  none | default | " + WordList(kMouseWords) + " | gkey\n"
         "  dpi:" + WordList(kDpiWords) + "\n"
         "  media:" + WordList(kMediaWords) + "\n"
         "  system:" + WordList(kSystemWords) + "\n"
         "  key:[MODIFIER+...]KEY   modifiers " + keys + ";\n"
         "                          keys a-z, 0-9, f1-f12, enter, esc, space, tab, backspace, minus,\n"
         "                          equal, comma, period, slash, pageup, home, num1, numplus, ...\n"
         "  swing:left|right:COUNT[:DELAY:SPEED]   count 0-127, delay and speed 0-15\n"
         "  wheel:up|down:COUNT[:DELAY:SPEED]\n"
         "  fire:INTERVAL:COUNT     0-255 each\n"
         "  macro:NAME[:MODE]       a macro of the library, repeat mode 0-3 (default 0)\n"
         "  macro:NAME:xCOUNT       the macro repeated COUNT (0-255) times\n"
         "  gun:1-4                 recoil pattern\n";
}

}  // namespace zodez::ctl
