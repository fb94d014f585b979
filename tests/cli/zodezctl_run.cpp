/*
 * Runs the zodezctl binary as a child process inside a scratch folder that lives as long as one
 * CtlSandbox. The constructor makes a unique temporary root with a "run" folder, and the
 * destructor deletes the whole tree. RunRaw builds the child's environment from the parent's,
 * replacing the XDG folders, HOME, DISPLAY and GSETTINGS_BACKEND with sandbox values. It spawns
 * the binary with the root as its working folder, waits, and returns the exit code and the
 * captured stdout and stderr. Run puts the emulated mouse and the sandbox state file in front.
 * Each call overwrites the same two capture files, so runs on one sandbox must not overlap.
 */
#include "zodezctl_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// The parent's environment, which RunRaw copies for the child.
extern char** environ;

namespace zodez::test {
namespace {

// Reads in binary so captured output comes back byte for byte.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// mkdtemp fills in the XXXXXX in place, hence the writable buffer. Only the runtime folder is made
// here, because XDG_RUNTIME_DIR points at it.
CtlSandbox::CtlSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zodezctl-test-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  std::filesystem::create_directories(RuntimeFolder());
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
CtlSandbox::~CtlSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// The mouse's profile folder below the sandbox's XDG_DATA_HOME.
std::filesystem::path CtlSandbox::MouseFolder() const { return root_ / "data" / "TZ610 Dozuzu Zodez" / "zodez"; }

RunResult CtlSandbox::RunRaw(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) const {
  // The parent's environment without the folders and display the sandbox sets.
  const auto replaced = [](const std::string& entry) {
    // rfind(name, 0) == 0 is a prefix test, and the trailing '=' keeps "HOME=" from matching a
    // longer name.
    for (const char* name :
         {"XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "DISPLAY=", "HOME=", "GSETTINGS_BACKEND="})
      if (entry.rfind(name, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  // Sandbox values go in after the filter and extraEnv goes last, so DISPLAY reaches the child
  // only when a caller passes it.
  env.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
  env.push_back("XDG_RUNTIME_DIR=" + RuntimeFolder().string());
  env.push_back("HOME=" + root_.string());
  // Desktop settings a command applies stay in the process.
  env.push_back("GSETTINGS_BACKEND=memory");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());

  std::vector<char*> argv{const_cast<char*>(ZODEZCTL_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::filesystem::path outFile = root_ / "stdout.txt";
  const std::filesystem::path errFile = root_ / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's fds 1 and 2 are opened on files in the root and truncated, so each run sees only
  // its own output.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With the root as its working folder, relative paths the child writes land in the sandbox.
  posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  RunResult result;
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno. argv[0] is used as a path, with
  // no PATH search.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.err = "spawn failed";
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports 128 plus the signal, e.g. 139 for signal 11, well clear of
  // the 0-4 codes the tests expect.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadAll(outFile);
  result.err = ReadAll(errFile);
  return result;
}

RunResult CtlSandbox::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> all{"--emulate", "mouse", "--emulator-state", StateFile().string()};
  all.insert(all.end(), args.begin(), args.end());
  return RunRaw(all);
}

}  // namespace zodez::test
