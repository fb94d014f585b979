#pragma once
// The application's single-instance point: a per-user Unix socket in
// $XDG_RUNTIME_DIR (mode 0600) named after the product. The first instance
// of the application listens on it; while it does, the application owns the
// devices, so other front ends (zodezctl) leave them alone.

#include <filesystem>
#include <string>

namespace zodez {

inline constexpr const char* kAppInstanceSocketName = "zodez.sock";

// $XDG_RUNTIME_DIR/zodez.sock; without $XDG_RUNTIME_DIR (or with a relative
// one, which the base-directory rules say to ignore) a per-user name in the
// system's temporary folder.
std::filesystem::path AppInstanceSocketPath();

// True when a process accepts connections on the socket at path.
bool AppInstanceListening(const std::filesystem::path& path = AppInstanceSocketPath());

// Listens on the instance socket for as long as it lives. A socket file that
// nobody listens on (left by a crashed instance) is replaced; a live one is
// not touched and Listening() stays false.
class AppInstanceListener {
 public:
  explicit AppInstanceListener(std::filesystem::path path = AppInstanceSocketPath());
  ~AppInstanceListener();
  AppInstanceListener(const AppInstanceListener&) = delete;
  AppInstanceListener& operator=(const AppInstanceListener&) = delete;

  bool Listening() const { return fd_ >= 0; }
  // Why listening failed; empty while listening.
  const std::string& Error() const { return error_; }
  // The listening socket, for the owner's event loop (accepting connections).
  int Fd() const { return fd_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace zodez
