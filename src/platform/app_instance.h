#pragma once
// The application's single-instance point: a per-user Unix socket in
// $XDG_RUNTIME_DIR (mode 0600) named after the product, and a lock file
// beside it. Whoever holds the lock is the first instance; it listens on the
// socket and, while it does, owns the devices, so other front ends
// (zodezctl) leave them alone. A later copy asks the first one to show its
// window ("activate TOKEN\n", answered "ok\n") and goes away.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace zodez {

inline constexpr const char* kAppInstanceSocketName = "zodez.sock";

// $XDG_RUNTIME_DIR/zodez.sock; without $XDG_RUNTIME_DIR (or with a relative
// one, which the base-directory rules say to ignore) a per-user name in the
// system's temporary folder.
std::filesystem::path AppInstanceSocketPath();

// The lock file that decides which copy is first: the socket path + ".lock".
std::filesystem::path AppInstanceLockPath(const std::filesystem::path& socket_path);

// True when a process accepts connections on the socket at path.
bool AppInstanceListening(const std::filesystem::path& path = AppInstanceSocketPath());

// What a later copy sends: the desktop's activation token (from
// XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), possibly empty.
struct ActivationRequest {
  std::string token;
};

// Holds the instance lock and listens on the instance socket for as long as
// it lives. The lock is taken first, so of several copies started together
// exactly one listens; the socket file a crashed instance left is replaced.
class AppInstanceListener {
 public:
  explicit AppInstanceListener(std::filesystem::path path = AppInstanceSocketPath());
  ~AppInstanceListener();
  AppInstanceListener(const AppInstanceListener&) = delete;
  AppInstanceListener& operator=(const AppInstanceListener&) = delete;

  bool Listening() const { return fd_ >= 0; }
  // True when another process holds the instance lock.
  bool AnotherInstance() const { return another_; }
  // Why listening failed; empty while listening.
  const std::string& Error() const { return error_; }
  // The listening socket (non-blocking), for the owner's event loop: call
  // AcceptActivation each time it turns readable.
  int Fd() const { return fd_; }

  // Accepts one pending connection without blocking, reads its request
  // (waiting a bounded time for it) and answers it. nullopt when no
  // connection is pending or the request is malformed (then it is dropped).
  std::optional<ActivationRequest> AcceptActivation();

 private:
  std::filesystem::path path_;
  int lock_fd_ = -1;
  int fd_ = -1;
  bool another_ = false;
  std::string error_;
};

enum class ActivationOutcome {
  Answered,    // the first instance answered "ok"
  NoAnswer,    // an instance exists but did not answer in time
  NoInstance,  // nobody holds the instance lock
};

// Asks the first instance to show its window, waiting at most timeout in
// all. While the first copy holds the lock but has not bound its socket yet
// (it is still starting), connecting is retried until the timeout. A token
// that does not fit the line protocol is sent empty.
ActivationOutcome RequestActivation(const std::string& token, std::chrono::milliseconds timeout,
                                    const std::filesystem::path& path = AppInstanceSocketPath());

}  // namespace zodez
