#pragma once
// The command line: global options before the command, then the command's
// words, with its own --name VALUE options taken out by the command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zodez::ctl {

struct GlobalOptions {
  std::optional<std::string> emulate;        // --emulate LIST
  std::optional<std::string> emulatorState;  // --emulator-state FILE
  bool json = false;
  bool help = false;
};

struct CommandLine {
  GlobalOptions global;
  std::vector<std::string> words;  // command group, sub-command, operands and options
};

// Global options may stand anywhere; the rest keeps its order. Throws a
// usage error for an unknown global option or one missing its value.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The words of one command, with helpers that take options out of them.
class CommandWords {
 public:
  explicit CommandWords(std::vector<std::string> words) : words_(std::move(words)) {}

  // Removes "--name VALUE" (or "--name=VALUE"); none when absent. A second
  // occurrence or a missing value is a usage error.
  std::optional<std::string> TakeOption(std::string_view name);
  // Removes the flag "--name"; true when it was there.
  bool TakeFlag(std::string_view name);
  // Usage error naming the first word that still starts with "--".
  void RejectUnknownOptions() const;

  const std::vector<std::string>& Words() const { return words_; }
  std::size_t Size() const { return words_.size(); }
  const std::string& operator[](std::size_t i) const { return words_.at(i); }
  // Usage error unless there are between min and max operands after the
  // first `skip` words.
  void ExpectOperands(std::size_t skip, std::size_t min, std::size_t max, std::string_view usage) const;

 private:
  std::vector<std::string> words_;
};

// Whole decimal numbers in [min, max]; a usage error naming `what` otherwise.
long ParseNumber(std::string_view text, long min, long max, std::string_view what);
// "on"/"off" (also 1/0, true/false, yes/no).
bool ParseOnOff(std::string_view text, std::string_view what);

}  // namespace zodez::ctl
