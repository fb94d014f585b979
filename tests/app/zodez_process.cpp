/*
 * Runs the zodez program, or another given program, as a child process inside a private temporary
 * folder for tests. AppSandbox makes the folder and its owner-only run subfolder when constructed.
 * Start spawns a child whose XDG, home and display variables point into that folder and whose
 * stdout and stderr go to per-run files. Wait polls for the exit and reads those files back
 * through links named after the process number, and Run chains Start and Wait with a 60 second
 * limit. Started processes not yet reaped by Wait are killed and reaped when the sandbox is
 * destroyed, and the folder is then removed.
 */
#include "app/zodez_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/app_instance.h"

extern char** environ;

namespace zodez::test {
namespace {

// A file that cannot be opened gives an empty string, since nothing is extracted from an unopened
// buffer.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::filesystem::path ZodezProgram() {
  // The path comes from the ZODEZ_PROGRAM_PATH macro, so it is fixed at compile time.
  return ZODEZ_PROGRAM_PATH;
}

AppSandbox::AppSandbox() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is held in a writable string and
  // its own buffer is passed.
  std::string pattern = (std::filesystem::temp_directory_path() / "zodez-app-test-XXXXXX").string();
  m_root = mkdtemp(pattern.data());
  // Children get this folder as XDG_RUNTIME_DIR, so it must exist before any Start.
  std::filesystem::create_directories(RuntimeFolder());
  // owner_all sets mode 0700, dropping any group or other bits the umask left.
  std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
}

AppSandbox::~AppSandbox() {
  for (pid_t pid : m_started) {
    // Signal 0 only tests that the process exists; waitpid then reaps each child so none is left
    // as a zombie after the test.
    if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // Removal errors are dropped so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

pid_t AppSandbox::Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                        const std::filesystem::path& program) {
  // Defaults confine the child: data, config and runtime folders and HOME lie inside the sandbox,
  // Qt uses the offscreen platform, the display variables are empty and the session bus address is
  // a fixed value instead of the caller's.
  std::map<std::string, std::string> vars = {
      {"XDG_DATA_HOME", (m_root / "data").string()},   {"XDG_CONFIG_HOME", (m_root / "config").string()},
      {"XDG_RUNTIME_DIR", RuntimeFolder().string()},   {"HOME", m_root.string()},
      {"QT_QPA_PLATFORM", "offscreen"},                {"DISPLAY", ""},
      {"WAYLAND_DISPLAY", ""},                         {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
  };
  // Caller entries override the defaults; an empty value removes the variable, e.g.
  // {"QT_QPA_PLATFORM", ""} leaves the child without it.
  for (const auto& [name, value] : env) vars[name] = value;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // An inherited variable is kept only if its name is not in vars, so each overridden or removed
    // name is dropped from the parent's copy.
    if (!vars.count(name)) entries.push_back(entry);
  }
  for (const auto& [name, value] : vars) {
    // Only non-empty values are added back, which is how an empty value removes a variable instead
    // of setting it empty.
    if (!value.empty()) entries.push_back(name + "=" + value);
  }
  const std::string path = program.empty() ? ZodezProgram().string() : program.string();
  // argv[0] is the program path, which posix_spawn also uses as the file to run; the pointers
  // refer into path and args, which live past the spawn.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // envp points into the buffers of entries, which also outlive the spawn.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The counter gives each Start its own files (out1, err1, out2, ...), since the child's number
  // is not known before the spawn.
  static int counter = 0;
  const std::string tag = std::to_string(++counter);
  const std::filesystem::path outFile = m_root / ("out" + tag);
  const std::filesystem::path errFile = m_root / ("err" + tag);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child before exec: descriptors 1 and 2 are opened on new owner-only
  // files, truncated, and the working folder becomes the sandbox root.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On failure nothing is recorded and -1 is returned, which Run checks.
  if (spawned != 0) return -1;
  // Recording the pid lets the destructor kill and reap it; the out-<pid> and err-<pid> links let
  // Wait find the output from the pid alone.
  m_started.push_back(pid);
  ::symlink(outFile.c_str(), (m_root / ("out-" + std::to_string(pid))).c_str());
  ::symlink(errFile.c_str(), (m_root / ("err-" + std::to_string(pid))).c_str());
  return pid;
}

std::optional<ProcessResult> AppSandbox::Wait(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, so polling every 5 ms lets the deadline be enforced.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // An error, such as a pid that is not an unreaped child, or a passed deadline gives nullopt; a
    // running child then stays in m_started.
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Once reaped, the pid must leave m_started, or the destructor would signal and wait on a number
  // that may belong to another process.
  std::erase(m_started, pid);
  ProcessResult result;
  // A death by signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadAll(m_root / ("out-" + std::to_string(pid)));
  result.err = ReadAll(m_root / ("err-" + std::to_string(pid)));
  return result;
}

ProcessResult AppSandbox::Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                              const std::filesystem::path& program) {
  const pid_t pid = Start(args, env, program);
  if (pid < 0) return {};
  // A failed spawn or a run past 60 s both give a default ProcessResult with exitCode -1 and empty
  // output; a timed-out child runs on until the destructor kills it.
  auto result = Wait(pid, std::chrono::seconds(60));
  return result ? *result : ProcessResult{};
}

bool AppSandbox::WaitListening(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Polls every 10 ms whether anything answers on the sandbox socket path; it does not check
    // which process answers.
    if (AppInstanceListening(SocketPath())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace zodez::test
