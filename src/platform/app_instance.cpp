#include "platform/app_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zodez {
namespace {

// Fills addr with path; false when the path does not fit sun_path.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

}  // namespace

std::filesystem::path AppInstanceSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / kAppInstanceSocketName;
  return std::filesystem::temp_directory_path() /
         ("zodez-" + std::to_string(static_cast<unsigned long>(getuid())) + ".sock");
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
  if (AppInstanceListening(path_)) {
    error_ = "another instance listens on " + path_.string();
    return;
  }
  const int fd = NewSocket();
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  // Nobody answers on an existing file: it is left over and may go.
  unlink(path_.c_str());
  // The socket file is created with mode 0600 (the umask applies at bind).
  const mode_t oldMask = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int bindErrno = errno;
  umask(oldMask);
  if (bound != 0 || listen(fd, 4) != 0) {
    error_ = std::string(bound != 0 ? "bind: " : "listen: ") + std::strerror(bound != 0 ? bindErrno : errno);
    close(fd);
    if (bound == 0) unlink(path_.c_str());
    return;
  }
  fd_ = fd;
}

AppInstanceListener::~AppInstanceListener() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

}  // namespace zodez
