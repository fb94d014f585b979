// Stand-in over the current listener until the listener itself accepts and
// answers activation requests: a later copy writes "activate TOKEN\n" and the
// first answers "ok\n".
#include "app/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/app_instance.h"

namespace zodez {
namespace {

// Limit on each wait for more of a request.
constexpr int kRequestReadMs = 200;
// Reading stops once the request reaches this size, even without a newline.
constexpr size_t kMaxRequest = 512;

// True only when poll reports POLLIN before the timeout; an error or a timeout gives false.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& socketPath)
    : m_listener(std::make_unique<AppInstanceListener>(socketPath)), m_path(socketPath) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Listening() const { return m_listener->Listening(); }

bool SingleInstance::AnotherInstance() const {
  return !m_listener->Listening() && AppInstanceListening(m_path);
}

const std::string& SingleInstance::Error() const { return m_listener->Error(); }

int SingleInstance::Fd() const { return m_listener->Fd(); }

std::optional<std::string> SingleInstance::AcceptActivation() {
  // The client socket is non-blocking; with nothing pending, accept fails and nothing is returned.
  const int client = ::accept4(m_listener->Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return std::nullopt;
  std::string request;
  char buffer[128];
  // Reading ends at a newline, at kMaxRequest bytes, at a timeout, or on end of stream or an
  // error.
  while (request.find('\n') == std::string::npos && request.size() < kMaxRequest &&
         WaitReadable(client, kRequestReadMs)) {
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  std::optional<std::string> token;
  const size_t end = request.find('\n');
  const std::string_view verb = "activate";
  // For example, "activate abc\n" leaves " abc", and dropping its first character gives "abc";
  // "activate\n" gives an empty token.
  if (end != std::string::npos && request.compare(0, verb.size(), verb) == 0) {
    const std::string rest = request.substr(verb.size(), end - verb.size());
    token = rest.empty() ? std::string() : rest.substr(1);
    const char answer[] = "ok\n";
    // A failed reply is ignored; MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
    [[maybe_unused]] const ssize_t sent = ::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
  }
  ::close(client);
  return token;
}

bool SingleInstance::RequestActivation(const std::string& token, std::chrono::milliseconds timeout,
                                       const std::filesystem::path& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string& path = socketPath.native();
  // The path must fit into sun_path together with its terminating zero.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  // A refused or failed connection returns false.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string request = "activate " + token + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
        WaitReadable(fd, static_cast<int>(timeout.count()))) {
      char reply[8];
      // Any byte counts as an answer; the reply's content is not checked.
      answered = ::read(fd, reply, sizeof reply) > 0;
    }
  }
  ::close(fd);
  return answered;
}

std::string StartupActivationToken() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    // An empty variable is skipped, like an unset one.
    if (value && *value) return value;
  }
  return {};
}

}  // namespace zodez
