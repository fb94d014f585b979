/*
 * Watches the socket's folder through inotify and reports when a file of the socket's name is
 * created or moved in. Watch must succeed before Fd is polled and SocketAppeared is called; each
 * Watch replaces any earlier descriptor.
 */
#include "platform/pipewire_socket_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace zodez {

SocketWatch::~SocketWatch() {
  if (fd_ >= 0) close(fd_);
}

bool SocketWatch::Watch(const std::filesystem::path& socket) {
  if (fd_ >= 0) close(fd_);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  name_ = socket.filename();
  if (inotify_add_watch(fd_, socket.parent_path().c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool SocketWatch::SocketAppeared() {
  bool appeared = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    // The descriptor is non-blocking, so the loop drains every pending event and ends at the first
    // empty or failed read.
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      // The name follows the fixed header, padded to len bytes, so the next event starts sizeof
      // event plus len further on.
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof event;
      if (event.len > 0 && name_ == name) appeared = true;
      offset += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return appeared;
}

}  // namespace zodez
