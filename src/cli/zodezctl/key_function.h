#pragma once
// The readable syntax for a button's function, both ways, and English names
// for functions and buttons:
//
//   none | default | left | right | middle | back | forward
//   dpi:up|down|cycle            media:play|stop|next|...   system:power|sleep|wake
//   key:ctrl+shift+a | key:f5 | key:alt
//   swing:left|right:COUNT[:DELAY:SPEED]   wheel:up|down:COUNT[:DELAY:SPEED]
//   fire:INTERVAL:COUNT          macro:NAME[:MODE] | macro:NAME:xCOUNT
//   gun:1-4                      gkey
//
// Each word resolves through the shared code tables (key_assignment.h), so
// the codes are those the key assignment panel builds.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/key_assignment.h"

namespace zodez::ctl {

struct FunctionContext {
  std::span<const std::string> macroNames;  // the kind's macro library, in list order
  KeyAssignment defaultCode;                // what "default" means for this button
};

// The code for a function text; a usage error that shows the syntax when the
// text names nothing.
KeyAssignment ParseFunction(std::string_view text, const FunctionContext& context);

// The syntax naming code ("code:160901" for a code the syntax cannot build).
std::string FunctionSyntax(KeyAssignment code, std::span<const std::string> macroNames);

// English name of the function ("Left click", "Ctrl+A", the macro's name).
std::string FunctionName(KeyAssignment code, std::span<const std::string> macroNames);

// English text of a label key; the key itself when none is known.
std::string EnglishText(std::string_view labelKey);

// The word of a keyboard key's label key ("keyboard_key_Num /" -> "numslash",
// "keyboard_key_Esc" -> "esc"): lower case, blanks dropped, punctuation
// spelt out.
std::string KeyWordOfLabel(std::string_view labelKey);

// The help text listing every word the syntax accepts.
std::string FunctionSyntaxHelp();

}  // namespace zodez::ctl
