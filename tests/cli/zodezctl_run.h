#pragma once
// Runs the zodezctl binary in a scratch folder of its own: XDG data, config
// and runtime folders below it, no display, output captured.

#include <filesystem>
#include <string>
#include <vector>

namespace zodez::test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CtlSandbox {
 public:
  CtlSandbox();
  ~CtlSandbox();
  CtlSandbox(const CtlSandbox&) = delete;
  CtlSandbox& operator=(const CtlSandbox&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path StateFile() const { return root_ / "s.bin"; }
  std::filesystem::path RuntimeFolder() const { return root_ / "run"; }
  std::filesystem::path MouseFolder() const;

  // zodezctl ARGS as given; GSettings on its memory backend. extraEnv
  // entries ("DISPLAY=:5") are added to the environment.
  RunResult RunRaw(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) const;
  // zodezctl --emulate mouse --emulator-state s.bin ARGS.
  RunResult Run(const std::vector<std::string>& args) const;

 private:
  std::filesystem::path root_;
};

}  // namespace zodez::test
