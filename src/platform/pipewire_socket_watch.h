#pragma once
// Notices the PipeWire server's socket appearing in its runtime folder
// (inotify), so a stopped or missing server is found again the moment it
// starts, without polling.

#include <filesystem>

namespace zodez {

class SocketWatch {
 public:
  SocketWatch() = default;
  ~SocketWatch();
  SocketWatch(const SocketWatch&) = delete;
  SocketWatch& operator=(const SocketWatch&) = delete;

  // Watches socket's folder for socket being created or moved there.
  // False when the folder cannot be watched (it does not exist).
  bool Watch(const std::filesystem::path& socket);
  // The descriptor to poll for reading; -1 when not watching.
  int Fd() const { return fd_; }
  // Reads the pending events; true when one of them was the socket.
  bool SocketAppeared();

 private:
  int fd_ = -1;
  std::filesystem::path name_;
};

}  // namespace zodez
