// The application's instance socket and lock: who listens, its mode, copies
// started together, a crashed or hung first instance, and the activation
// request a later copy sends.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app_instance.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Opens a plain client connection, bypassing the library's request code, so tests can send any
// bytes; -1 if nothing accepts there. The copy leaves the last byte of the zeroed sun_path as the
// terminator.
int ConnectRaw(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A bound socket closed without unlinking: what a crash leaves.
void LeaveStaleSocket(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Closing without unlink keeps the file while nothing listens, so connects to it are refused.
  close(fd);
}

// True only when poll reports the descriptor ready within ms; a timeout (0) or error (-1) gives
// false, while a closed peer counts as readable.
bool WaitReadable(int fd, int ms) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, ms) == 1;
}

// Reads what the peer sends until it closes (or 2 s pass).
std::string ReadUntilClosed(int fd) {
  std::string text;
  char buffer[64];
  while (WaitReadable(fd, 2000)) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Blocks until the child ends; a death by signal gives -1.
int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AppInstance : public ::testing::Test {
 protected:
  // Each test gets a fresh sandbox, and the socket uses the library's own name inside its runtime
  // folder.
  CtlSandbox box_;
  std::filesystem::path path_ = box_.RuntimeFolder() / kAppInstanceSocketName;
};

TEST_F(AppInstance, ListensWithOwnerOnlyModeUntilDestroyed) {
  EXPECT_FALSE(AppInstanceListening(path_));
  {
    AppInstanceListener app(path_);
    ASSERT_TRUE(app.Listening()) << app.Error();
    EXPECT_FALSE(app.AnotherInstance());
    EXPECT_TRUE(AppInstanceListening(path_));
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    // Only the permission bits are compared: 0600 lets only the owner connect.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    AppInstanceListener second(path_);  // a live instance is never replaced
    EXPECT_FALSE(second.Listening());
    EXPECT_TRUE(second.AnotherInstance());
    // A refused second listener still explains itself through Error().
    EXPECT_FALSE(second.Error().empty());
    EXPECT_TRUE(AppInstanceListening(path_));
  }
  // Destroying the listener stops answering and removes the socket file.
  EXPECT_FALSE(AppInstanceListening(path_));
  EXPECT_FALSE(std::filesystem::exists(path_));
  AppInstanceListener next(path_);  // the lock went with the first
  EXPECT_TRUE(next.Listening()) << next.Error();
}

TEST_F(AppInstance, StaleSocketFileIsReplaced) {
  LeaveStaleSocket(path_);
  ASSERT_TRUE(std::filesystem::exists(path_));
  // A leftover file alone is no instance: the connect is refused, so activation reports
  // NoInstance.
  EXPECT_FALSE(AppInstanceListening(path_));
  EXPECT_EQ(RequestActivation("", 500ms, path_), ActivationOutcome::NoInstance);
  // The new listener must replace the leftover file instead of failing to bind.
  AppInstanceListener app(path_);
  EXPECT_TRUE(app.Listening()) << app.Error();
  EXPECT_TRUE(AppInstanceListening(path_));
}

TEST_F(AppInstance, CopiesStartedTogetherLeaveExactlyOneListening) {
  constexpr int kCopies = 8;
  // start releases every child at once, results carries one verdict byte per child, and release
  // keeps each child holding its listener until the parent has all verdicts.
  int start[2], results[2], release[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(release), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kCopies; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      close(release[1]);
      char byte;
      (void)!read(start[0], &byte, 1);  // returns when the parent closes its end: all go at once
      const AppInstanceListener app(path_);
      // L listens, A found another instance, E is neither.
      const char verdict = app.Listening() ? 'L' : app.AnotherInstance() ? 'A' : 'E';
      (void)!write(results[1], &verdict, 1);
      (void)!read(release[0], &byte, 1);  // hold the lock until every copy has tried
      // _exit keeps the forked child from running the parent's exit handlers and test teardown.
      _exit(0);
    }
    children.push_back(pid);
  }
  // The parent closes the ends it does not use; closing start[1] last gives every child end of
  // file at the same moment.
  close(start[0]);
  close(release[0]);
  close(results[1]);
  close(start[1]);
  std::string verdicts;
  char byte;
  // Reads up to kCopies bytes, stopping after 5 s without one.
  while (verdicts.size() < kCopies && WaitReadable(results[0], 5000) && read(results[0], &byte, 1) == 1)
    verdicts += byte;
  // Closing release lets every child read end of file, exit and drop its listener.
  close(release[1]);
  close(results[0]);
  for (const pid_t pid : children) WaitExit(pid);
  ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(kCopies)) << verdicts;
  // Exactly one L and seven A: no copy may fail with E.
  EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), 'L'), 1) << verdicts;
  EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), 'A'), kCopies - 1) << verdicts;
}

TEST_F(AppInstance, KilledInstanceLeavesTheWayFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AppInstanceListener app(path_);
    const char verdict = app.Listening() ? 'L' : 'E';
    (void)!write(ready[1], &verdict, 1);
    // The child keeps its listener until killed, so no destructor ever runs.
    for (;;) pause();
  }
  close(ready[1]);
  char verdict = 0;
  ASSERT_EQ(read(ready[0], &verdict, 1), 1);
  close(ready[0]);
  ASSERT_EQ(verdict, 'L');
  // A temporary second listener must see the live one.
  EXPECT_TRUE(AppInstanceListener(path_).AnotherInstance());
  kill(pid, SIGKILL);
  WaitExit(pid);
  // SIGKILL skipped the destructor, yet a new listener must still take over.
  EXPECT_TRUE(std::filesystem::exists(path_));  // nobody removed it
  AppInstanceListener next(path_);
  EXPECT_TRUE(next.Listening()) << next.Error();
}

TEST_F(AppInstance, TokenTravelsToTheFirstInstanceAndIsAnswered) {
  AppInstanceListener app(path_);
  ASSERT_TRUE(app.Listening()) << app.Error();
  EXPECT_FALSE(app.AcceptActivation());  // nothing pending: returns at once
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's exit code carries the ActivationOutcome, so the parent sees what the requester
    // got.
    _exit(static_cast<int>(RequestActivation("kwin-42_TIME9", 2000ms, path_)));
  }
  // The listening descriptor turns readable when the request connection arrives.
  ASSERT_TRUE(WaitReadable(app.Fd(), 2000));
  const auto request = app.AcceptActivation();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->token, "kwin-42_TIME9");
  // Answered means the requester received the reply AcceptActivation sent.
  EXPECT_EQ(WaitExit(pid), static_cast<int>(ActivationOutcome::Answered));
}

TEST_F(AppInstance, NoInstanceIsReportedAtOnce) {
  const auto start = Clock::now();
  // With no socket file at all, NoInstance must come within 500 ms though the timeout is 2000 ms.
  EXPECT_EQ(RequestActivation("t", 2000ms, path_), ActivationOutcome::NoInstance);
  EXPECT_LT(Clock::now() - start, 500ms);
}

TEST_F(AppInstance, HungFirstInstanceNeverHoldsTheSecondBeyondItsTimeout) {
  // One listens but never accepts; one holds the lock but never binds.
  const auto check = [](const std::filesystem::path& path, const char* what) {
    const auto start = Clock::now();
    // Both hangs must give NoAnswer after about the 300 ms timeout: at least 250 ms, so it waited,
    // and under 800 ms, so it gave up.
    EXPECT_EQ(RequestActivation("t", 300ms, path), ActivationOutcome::NoAnswer) << what;
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 250ms) << what;
    EXPECT_LT(took, 800ms) << what;
  };
  {
    // This listener never calls AcceptActivation, so the connection is queued but never answered.
    AppInstanceListener hung(path_);
    ASSERT_TRUE(hung.Listening()) << hung.Error();
    check(path_, "never accepts");
  }
  // With the scoped listener gone, this takes the lock as a starting instance would, without
  // binding the socket.
  const int lock = open(AppInstanceLockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  check(path_, "never binds");
  close(lock);
}

TEST_F(AppInstance, SecondCopyWaitsForAFirstThatIsStillStarting) {
  // The first copy holds the lock and binds its socket a little later.
  const int lock = open(AppInstanceLockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    _exit(static_cast<int>(RequestActivation("late", 2000ms, path_)));
  }
  // After 150 ms the parent binds by hand, so the requester must keep retrying while the lock is
  // held instead of reporting NoInstance.
  usleep(150 * 1000);
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(server, 4), 0);
  ASSERT_TRUE(WaitReadable(server, 2000));
  const int client = accept(server, nullptr, nullptr);
  std::string line;
  char byte;
  while (WaitReadable(client, 2000) && read(client, &byte, 1) == 1 && byte != '\n') line += byte;
  EXPECT_EQ(line, "activate late");
  // The ok line lets the requester report Answered.
  ASSERT_EQ(write(client, "ok\n", 3), 3);
  EXPECT_EQ(WaitExit(pid), static_cast<int>(ActivationOutcome::Answered));
  close(client);
  close(server);
  close(lock);
}

TEST_F(AppInstance, RequestsAreReadStrictly) {
  struct Case {
    std::string sent;
    bool accepted;
    std::string token;
  };
  // Accepted is one newline-ended line with activate, optionally a space and one token without
  // spaces or tabs, and nothing after it; a missing newline, a second line, an overlong token or
  // 4000 bytes with no newline are refused.
  const std::vector<Case> cases = {
      {"activate abc-1\n", true, "abc-1"},
      {"activate\n", true, ""},
      {"activate \n", true, ""},
      {"bogus\n", false, ""},
      {"activatex\n", false, ""},
      {"activate two words\n", false, ""},
      {"activate tab\there\n", false, ""},
      {"activate a\nactivate b\n", false, ""},
      {"activate abc", false, ""},  // no end of line before the peer closes
      {"activate " + std::string(600, 'a') + "\n", false, ""},
      {std::string(4000, 'x'), false, ""},
      {"", false, ""},
  };
  AppInstanceListener app(path_);
  ASSERT_TRUE(app.Listening()) << app.Error();
  for (const Case& c : cases) {
    const int fd = ConnectRaw(path_);
    ASSERT_GE(fd, 0);
    // MSG_NOSIGNAL keeps a send to an already closed peer from raising SIGPIPE in the test.
    ASSERT_EQ(send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.sent.size()));
    // Shutting the write side marks the end of the request, so one without a newline ends instead
    // of waiting.
    shutdown(fd, SHUT_WR);
    ASSERT_TRUE(WaitReadable(app.Fd(), 1000));
    const auto request = app.AcceptActivation();
    EXPECT_EQ(request.has_value(), c.accepted) << c.sent.substr(0, 40);
    if (request) {
      EXPECT_EQ(request->token, c.token);
    }
    // Accepted requests get ok and a close; refused ones are closed with nothing sent.
    EXPECT_EQ(ReadUntilClosed(fd), c.accepted ? "ok\n" : "") << c.sent.substr(0, 40);
    close(fd);
  }
}

TEST_F(AppInstance, SilentPeerIsDroppedAfterABoundedWait) {
  AppInstanceListener app(path_);
  ASSERT_TRUE(app.Listening()) << app.Error();
  const int fd = ConnectRaw(path_);
  ASSERT_GE(fd, 0);
  const auto start = Clock::now();
  // A peer that sends nothing must not stall AcceptActivation: it gives up within 1 s, returns
  // nothing and closes the connection.
  EXPECT_FALSE(app.AcceptActivation());
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(ReadUntilClosed(fd), "");
  close(fd);
}

TEST_F(AppInstance, UnfitTokenIsSentEmpty) {
  AppInstanceListener app(path_);
  ASSERT_TRUE(app.Listening()) << app.Error();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A token with a space and newline cannot go in the one-line request, so it is sent empty and
    // still Answered.
    _exit(static_cast<int>(RequestActivation("has space\n", 2000ms, path_)));
  }
  ASSERT_TRUE(WaitReadable(app.Fd(), 2000));
  const auto request = app.AcceptActivation();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->token, "");
  EXPECT_EQ(WaitExit(pid), static_cast<int>(ActivationOutcome::Answered));
}

TEST(AppInstancePath, SocketPathFollowsTheRuntimeFolder) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // The caller's XDG_RUNTIME_DIR is saved so it can be restored for later tests.
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(AppInstanceSocketPath(), std::filesystem::path("/run/user/4242/zodez.sock"));
  // The lock path is the socket path with .lock appended.
  EXPECT_EQ(AppInstanceLockPath(AppInstanceSocketPath()), std::filesystem::path("/run/user/4242/zodez.sock.lock"));
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);  // ignored, as a relative base folder must be
  // A relative value falls back to the system temporary folder.
  EXPECT_EQ(AppInstanceSocketPath().parent_path(), std::filesystem::temp_directory_path());
  // Only EXPECT checks come before, so this restore always runs.
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zodez::test
