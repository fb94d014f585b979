#include "platform/app_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace zodez {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kActivateVerb = "activate";
constexpr std::string_view kAnswer = "ok\n";
// Activation tokens are short printable words; anything longer is not one.
constexpr std::size_t kMaxTokenLength = 512;
constexpr std::size_t kMaxRequestLength = kActivateVerb.size() + 1 + kMaxTokenLength + 1;
// How long the first instance waits for a connected copy to send its line:
// it runs on the owner's event loop, so it is short.
constexpr std::chrono::milliseconds kRequestReadBound{250};
// How often a copy retries while the first instance is still starting.
constexpr std::chrono::milliseconds kConnectRetry{20};

// Fills addr with path; false when the path does not fit sun_path.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return true;
}

int NewSocket(int extra_flags = 0) { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | extra_flags, 0); }

bool ValidToken(std::string_view token) {
  if (token.size() > kMaxTokenLength) return false;
  for (const char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// "activate TOKEN" or "activate" (the line without its newline).
std::optional<ActivationRequest> ParseRequest(std::string_view line) {
  if (line == kActivateVerb) return ActivationRequest{};
  if (line.size() <= kActivateVerb.size() || line.substr(0, kActivateVerb.size()) != kActivateVerb ||
      line[kActivateVerb.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view token = line.substr(kActivateVerb.size() + 1);
  if (!ValidToken(token)) return std::nullopt;
  return ActivationRequest{std::string(token)};
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads one line ending in '\n' (returned without it) from the non-blocking
// fd, reading no more than limit bytes and waiting no longer than the
// deadline. nullopt on timeout, end of stream, or an over-long line.
std::optional<std::string> ReadLine(int fd, std::size_t limit, Clock::time_point deadline) {
  std::string line;
  char buffer[128];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      line.append(buffer, static_cast<std::size_t>(got));
      const auto end = line.find('\n');
      if (end != std::string::npos) {
        if (end + 1 != line.size()) return std::nullopt;  // one line per connection
        line.pop_back();
        return line;
      }
      if (line.size() >= limit) return std::nullopt;
      continue;
    }
    if (got == 0) return std::nullopt;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
    if (!WaitFor(fd, POLLIN, deadline)) return std::nullopt;
  }
}

// Sends all of text on the non-blocking fd before the deadline.
bool SendAll(int fd, std::string_view text, Clock::time_point deadline) {
  while (!text.empty()) {
    const ssize_t sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      text.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

// True when some process holds the instance lock at lock_path.
bool LockHeldElsewhere(const std::filesystem::path& lock_path) {
  const int fd = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // also drops the shared lock when it was granted
  return held;
}

enum class ConnectResult { Connected, Absent, Busy };

// Connects the non-blocking fd to addr. Absent: nobody listens (no file, or
// a stale one); Busy: the listener's queue is full.
ConnectResult Connect(int fd, const sockaddr_un& addr, Clock::time_point deadline) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return ConnectResult::Connected;
  if (errno == ENOENT || errno == ECONNREFUSED) return ConnectResult::Absent;
  if (errno == EAGAIN || errno == EINPROGRESS) {
    if (!WaitFor(fd, POLLOUT, deadline)) return ConnectResult::Busy;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return ConnectResult::Connected;
    return error == ECONNREFUSED || error == ENOENT ? ConnectResult::Absent : ConnectResult::Busy;
  }
  return ConnectResult::Absent;
}

}  // namespace

std::filesystem::path AppInstanceSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / kAppInstanceSocketName;
  return std::filesystem::temp_directory_path() /
         ("zodez-" + std::to_string(static_cast<unsigned long>(getuid())) + ".sock");
}

std::filesystem::path AppInstanceLockPath(const std::filesystem::path& socket_path) {
  return std::filesystem::path(socket_path.native() + ".lock");
}

bool AppInstanceListening(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  const int fd = NewSocket();
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return connected;
}

AppInstanceListener::AppInstanceListener(std::filesystem::path path) : path_(std::move(path)) {
  sockaddr_un addr;
  if (!MakeAddress(path_, addr)) {
    error_ = "socket path too long or empty: " + path_.string();
    return;
  }
  // The lock decides who is first; the socket file alone cannot (checking it
  // and binding it are two steps another copy can run between).
  const auto lock_path = AppInstanceLockPath(path_);
  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    error_ = "lock file " + lock_path.string() + ": " + std::strerror(errno);
    return;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const int lock_errno = errno;
    another_ = lock_errno == EWOULDBLOCK;
    error_ = another_ ? "another instance holds " + lock_path.string()
                      : "lock " + lock_path.string() + ": " + std::strerror(lock_errno);
    close(lock_fd_);
    lock_fd_ = -1;
    return;
  }
  const int fd = NewSocket(SOCK_NONBLOCK);
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  // With the lock held, any socket file is what a crashed instance left.
  unlink(path_.c_str());
  // The socket file is created with mode 0600 (the umask applies at bind).
  const mode_t old_mask = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int bind_errno = errno;
  umask(old_mask);
  if (bound != 0 || listen(fd, 8) != 0) {
    error_ = std::string(bound != 0 ? "bind: " : "listen: ") + std::strerror(bound != 0 ? bind_errno : errno);
    close(fd);
    if (bound == 0) unlink(path_.c_str());
    return;
  }
  fd_ = fd;
}

AppInstanceListener::~AppInstanceListener() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(path_.c_str());
  }
  // The lock file stays: removing it while another copy waits to open it
  // would let two copies lock two different files.
  if (lock_fd_ >= 0) close(lock_fd_);
}

std::optional<ActivationRequest> AppInstanceListener::AcceptActivation() {
  if (fd_ < 0) return std::nullopt;
  int client = -1;
  do {
    client = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (client < 0 && errno == EINTR);
  if (client < 0) return std::nullopt;
  const auto deadline = Clock::now() + kRequestReadBound;
  std::optional<ActivationRequest> request;
  if (const auto line = ReadLine(client, kMaxRequestLength, deadline)) request = ParseRequest(*line);
  if (request) SendAll(client, kAnswer, deadline);
  close(client);
  return request;
}

ActivationOutcome RequestActivation(const std::string& token, std::chrono::milliseconds timeout,
                                    const std::filesystem::path& path) {
  const auto deadline = Clock::now() + timeout;
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return ActivationOutcome::NoInstance;
  const auto lock_path = AppInstanceLockPath(path);
  const std::string request =
      std::string(kActivateVerb) + " " + (ValidToken(token) ? token : std::string()) + "\n";
  for (;;) {
    const int fd = NewSocket(SOCK_NONBLOCK);
    if (fd < 0) return ActivationOutcome::NoInstance;
    const ConnectResult connected = Connect(fd, addr, deadline);
    if (connected == ConnectResult::Connected) {
      std::optional<std::string> answer;
      if (SendAll(fd, request, deadline)) answer = ReadLine(fd, kAnswer.size(), deadline);
      close(fd);
      return answer && *answer + "\n" == kAnswer ? ActivationOutcome::Answered : ActivationOutcome::NoAnswer;
    }
    close(fd);
    // Nobody listens: either nobody holds the lock, or its holder is still
    // starting and binds the socket shortly.
    if (connected == ConnectResult::Absent && !LockHeldElsewhere(lock_path)) return ActivationOutcome::NoInstance;
    if (Clock::now() >= deadline) return ActivationOutcome::NoAnswer;
    std::this_thread::sleep_for(std::min<Clock::duration>(kConnectRetry, deadline - Clock::now()));
  }
}

}  // namespace zodez
