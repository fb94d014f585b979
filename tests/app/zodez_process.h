#pragma once
// The zodez program run as a process in a scratch folder with its own
// XDG folders (so its instance socket is private) on the offscreen platform.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zodez::test {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

class AppSandbox {
 public:
  AppSandbox();
  ~AppSandbox();
  AppSandbox(const AppSandbox&) = delete;
  AppSandbox& operator=(const AppSandbox&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path RuntimeFolder() const { return m_root / "run"; }
  std::filesystem::path SocketPath() const { return RuntimeFolder() / "zodez.sock"; }

  // Starts PROGRAM (default: the built zodez) with ARGS; ENV entries
  // replace or (with an empty value) remove variables. Output goes to files
  // named after the process's number.
  pid_t Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
              const std::filesystem::path& program = {});
  // The exit of PID within TIMEOUT, or nothing (it still runs).
  std::optional<ProcessResult> Wait(pid_t pid, std::chrono::milliseconds timeout);
  ProcessResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                    const std::filesystem::path& program = {});
  // Waits until the instance socket answers.
  bool WaitListening(std::chrono::milliseconds timeout) const;

 private:
  std::filesystem::path m_root;
  std::vector<pid_t> m_started;
};

std::filesystem::path ZodezProgram();

}  // namespace zodez::test
