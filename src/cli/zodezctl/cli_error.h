#pragma once
// Exit codes of zodezctl and the error that carries one to main().

#include <stdexcept>
#include <string>

namespace zodez::ctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitNoDevice = 2;
inline constexpr int kExitDeviceFailed = 3;  // refused, did not answer, or owned by the application
inline constexpr int kExitFileError = 4;

// Thrown by a command to end with a message (printed to stderr) and a code.
class CliError : public std::runtime_error {
 public:
  CliError(int exitCode, const std::string& message) : std::runtime_error(message), code_(exitCode) {}
  int ExitCode() const { return code_; }

 private:
  int code_;
};

[[noreturn]] inline void UsageFail(const std::string& message) { throw CliError(kExitUsage, message); }
[[noreturn]] inline void FileFail(const std::string& message) { throw CliError(kExitFileError, message); }

}  // namespace zodez::ctl
