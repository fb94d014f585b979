#pragma once
// The application's side of the single-instance point: the first copy
// listens and is asked to come forward by later copies, which then end.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zodez {

class AppInstanceListener;

class SingleInstance {
 public:
  explicit SingleInstance(const std::filesystem::path& socketPath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool Listening() const;
  // Another copy runs and owns the socket.
  bool AnotherInstance() const;
  const std::string& Error() const;
  // The listening socket, readable when a later copy knocks.
  int Fd() const;
  // Takes one waiting request to come forward, answering it; its activation
  // token (may be empty). Nothing when none was waiting or it was garbage.
  std::optional<std::string> AcceptActivation();

  // From a later copy: asks the running one to come forward, waiting at
  // most TIMEOUT for its answer. False when nobody answered in time.
  static bool RequestActivation(const std::string& token, std::chrono::milliseconds timeout,
                                const std::filesystem::path& socketPath);

 private:
  std::unique_ptr<AppInstanceListener> m_listener;
  std::filesystem::path m_path;
};

// The desktop's activation token of this start: XDG_ACTIVATION_TOKEN, else
// DESKTOP_STARTUP_ID; empty when neither is set.
std::string StartupActivationToken();

}  // namespace zodez
