/*
 * Reads zodezctl's command line in two stages. ParseCommandLine pulls the global options out from
 * anywhere on the line and keeps every other word, in order, for the command. CommandWords then
 * lets that command remove its own options and flags, reject any leftover word starting with "--",
 * and count its operands. ParseNumber and ParseOnOff check operand values. Every error goes
 * through UsageFail, which throws, so no function returns after a bad word.
 */
#include "arguments.h"

#include <charconv>

#include "cli_error.h"

namespace zodez::ctl {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "--name=value" -> value, when arg is that option with an inline value.
std::optional<std::string> InlineValue(std::string_view arg, std::string_view name) {
  // The prefix must be followed by '=' itself, so "--emulated=x" is not "--emulate", while
  // "--emulate=" yields an empty value.
  if (StartsWith(arg, name) && arg.size() > name.size() && arg[name.size()] == '=')
    return std::string(arg.substr(name.size() + 1));
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // For the separate-word form, valueOf advances i past the value so the loop does not read it as
  // a word; the inline form leaves i alone.
  auto valueOf = [&](int& i, std::string_view name) -> std::string {
    if (auto inlineValue = InlineValue(argv[i], name)) return *inlineValue;
    if (i + 1 >= argc) UsageFail(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      line.global.json = true;
    } else if (arg == "--help" || arg == "-h") {
      line.global.help = true;
    } else if (arg == "--emulate" || InlineValue(arg, "--emulate")) {
      line.global.emulate = valueOf(i, "--emulate");
    } else if (arg == "--emulator-state" || InlineValue(arg, "--emulator-state")) {
      line.global.emulatorState = valueOf(i, "--emulator-state");
      // Only this option rejects an empty value; "--emulate=" is accepted with an empty list.
      if (line.global.emulatorState->empty()) UsageFail("--emulator-state needs a file name");
    } else {
      line.words.emplace_back(arg);
    }
  }
  // Checked after the loop, so the two options may come in either order.
  if (line.global.emulatorState && !line.global.emulate)
    UsageFail("--emulator-state only works with --emulate LIST");
  return line;
}

std::optional<std::string> CommandWords::TakeOption(std::string_view name) {
  std::optional<std::string> value;
  // i only moves on a miss; after an erase the next word already sits at i. The scan runs to the
  // end, so a repeat is caught: in {"--x","5","--x=6"} the first match removes two words, then
  // "--x=6" fails as given twice.
  for (std::size_t i = 0; i < words_.size();) {
    std::optional<std::string> found;
    std::size_t span = 1;
    if (words_[i] == name) {
      if (i + 1 >= words_.size()) UsageFail(std::string(name) + " needs a value");
      found = words_[i + 1];
      span = 2;
    } else {
      found = InlineValue(words_[i], name);
    }
    if (!found) {
      ++i;
      continue;
    }
    if (value) UsageFail(std::string(name) + " given twice");
    value = std::move(found);
    words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i),
                 words_.begin() + static_cast<std::ptrdiff_t>(i + span));
  }
  return value;
}

bool CommandWords::TakeFlag(std::string_view name) {
  bool found = false;
  for (std::size_t i = 0; i < words_.size();) {
    if (words_[i] == name) {
      found = true;
      words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return found;
}

void CommandWords::RejectUnknownOptions() const {
  for (const std::string& word : words_) {
    // A lone "-" or a negative number is an operand, not an option.
    if (StartsWith(word, "--")) UsageFail("unknown option " + word);
  }
}

void CommandWords::ExpectOperands(std::size_t skip, std::size_t min, std::size_t max,
                                  std::string_view usage) const {
  // A skip longer than the list counts as zero operands rather than wrapping around.
  const std::size_t operands = words_.size() > skip ? words_.size() - skip : 0;
  if (operands < min || operands > max) {
    UsageFail((operands < min ? "missing operand" : "too many operands") +
              std::string("; usage: zodezctl ") + std::string(usage));
  }
}

long ParseNumber(std::string_view text, long min, long max, std::string_view what) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr != end rejects trailing text such as "12x"; from_chars also refuses leading spaces and
  // '+', and a value that does not fit in long sets ec.
  if (text.empty() || ec != std::errc() || ptr != end)
    UsageFail(std::string(what) + " must be a whole number, not \"" + std::string(text) + "\"");
  if (value < min || value > max)
    UsageFail(std::string(what) + " must be " + std::to_string(min) + "-" + std::to_string(max) +
              ", not " + std::string(text));
  return value;
}

bool ParseOnOff(std::string_view text, std::string_view what) {
  for (std::string_view on : {"on", "1", "true", "yes"})
    if (text == on) return true;
  for (std::string_view off : {"off", "0", "false", "no"})
    if (text == off) return false;
  // UsageFail never returns, so no value is needed after it.
  UsageFail(std::string(what) + " must be on or off, not \"" + std::string(text) + "\"");
}

}  // namespace zodez::ctl
