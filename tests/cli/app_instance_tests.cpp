// The application's instance socket: who listens, its mode, and a socket file
// left behind by an instance that is gone.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/app_instance.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

TEST(AppInstance, ListensWithOwnerOnlyModeUntilDestroyed) {
  CtlSandbox box;
  const auto path = box.RuntimeFolder() / kAppInstanceSocketName;
  EXPECT_FALSE(AppInstanceListening(path));
  {
    AppInstanceListener app(path);
    ASSERT_TRUE(app.Listening()) << app.Error();
    EXPECT_TRUE(AppInstanceListening(path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    AppInstanceListener second(path);  // a live instance is never replaced
    EXPECT_FALSE(second.Listening());
    EXPECT_TRUE(AppInstanceListening(path));
  }
  EXPECT_FALSE(AppInstanceListening(path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppInstance, StaleSocketFileIsReplaced) {
  CtlSandbox box;
  const auto path = box.RuntimeFolder() / kAppInstanceSocketName;
  // A bound socket that is closed without unlinking: what a crash leaves.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(AppInstanceListening(path));
  AppInstanceListener app(path);
  EXPECT_TRUE(app.Listening()) << app.Error();
  EXPECT_TRUE(AppInstanceListening(path));
}

TEST(AppInstance, SocketPathFollowsTheRuntimeFolder) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(AppInstanceSocketPath(), std::filesystem::path("/run/user/4242/zodez.sock"));
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);  // ignored, as a relative base folder must be
  EXPECT_EQ(AppInstanceSocketPath().parent_path(), std::filesystem::temp_directory_path());
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zodez::test
