#include "net/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <optional>
#include <thread>

#include "loopback_server.h"
#include "platform/log.h"

namespace zodez {
namespace {

using test::ChunkedReply;
using test::HttpReply;
using test::LoopbackServer;
using test::RefusingPort;
using test::RequestBody;
using test::RequestHeaderLines;
using test::ServerReply;
using ::testing::Contains;
using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;

// Views the string's own bytes without copying, so the span is valid only while the string lives;
// a temporary such as Bytes("a") lasts until the end of the full expression, which covers the
// HttpRequest call.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads up to the first zero byte, so it depends on the terminator HttpRequest writes and stops
// early at any zero inside the reply.
std::string Text(const std::vector<char>& buffer) { return std::string(buffer.data()); }

// Scripted proxy configuration: answers with a fixed list and counts the questions.
class ScriptedResolver final : public ProxyResolver {
 public:
  ScriptedResolver(bool readable, std::vector<std::string> proxies)
      : readable_(readable), proxies_(std::move(proxies)) {}
  // Records every URL it is asked about, so tests can count look-ups, then hands back the scripted
  // list; returning false acts as an unreadable configuration.
  bool ProxiesFor(const std::string& url, std::vector<std::string>& proxies) override {
    asked_urls.push_back(url);
    proxies = proxies_;
    return readable_;
  }
  std::vector<std::string> asked_urls;

 private:
  bool readable_;
  std::vector<std::string> proxies_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Every timeout is cut to two seconds so a failing case cannot stall the suite; the resolver
  // keeps proxy look-ups away from the machine's real configuration.
  void SetUp() override {
    HttpClientSettings quick;
    quick.connect_timeout_ms = 2000;
    quick.send_timeout_ms = 2000;
    quick.receive_timeout_ms = 2000;
    SetHttpClientDefaults(quick);
    ResetHttpClientSettings();
    resolver_ = std::make_shared<ScriptedResolver>(true, std::vector<std::string>{"direct://"});
    SetProxyResolver(resolver_);
  }
  void TearDown() override {
    // Restores default-constructed settings and drops the resolver, so later tests start from the
    // plain defaults.
    SetHttpClientDefaults(HttpClientSettings{});
    SetProxyResolver(nullptr);
  }
  // Keeps the shared pointer in resolver_ so the test can still read asked_urls after installing
  // it.
  void UseResolver(std::shared_ptr<ScriptedResolver> resolver) {
    resolver_ = resolver;
    SetProxyResolver(resolver);
  }

  std::shared_ptr<ScriptedResolver> resolver_;
  // Starts all zero, so Text always finds a terminator within the 1024 bytes.
  std::vector<char> buffer_ = std::vector<char>(1024, '\0');
};

// Each case must fail with -1 before any byte is written or sent: the buffer is prefilled with 'k'
// to catch writes, and the server must end with no recorded request. Only GET and POST are
// accepted, and only the spelling of those words matters, since "post" and "Get" succeed in the
// next test while "GETS" fails.
TEST_F(HttpClientTest, RequestsThatCannotStartLeaveBufferAndServerAlone) {
  LoopbackServer server([](const std::string&) { return HttpReply(200, "x"); });
  struct Case {
    std::string method, url;
    uint32_t error;
  } cases[] = {
      {"GET", "", kHttpErrorEmptyUrl},
      {"PUT", server.Url("/"), kHttpErrorBadMethod},
      {"", server.Url("/"), kHttpErrorBadMethod},
      {"GETS", server.Url("/"), kHttpErrorBadMethod},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    ResetHttpClientSettings();
    std::vector<char> buffer(16, 'k');
    EXPECT_EQ(HttpRequest(c.method, c.url, {}, buffer), -1);
    EXPECT_EQ(HttpLastError(), c.error);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(16, 'k'));
  }
  EXPECT_TRUE(server.Requests().empty());
  // The reset clears the error left by the last case back to 0.
  ResetHttpClientSettings();
  EXPECT_EQ(HttpLastError(), 0u);
}

TEST_F(HttpClientTest, SendsTheRequestLineHeadersAndBodyBytes) {
  LoopbackServer server([](const std::string&) { return HttpReply(200, "ok"); });
  // The explicit length keeps the trailing zero byte, so the body is 23 bytes and Content-Length
  // must say 23 rather than stopping at the zero.
  const std::string with_zero("app_key=a b&version=64\0", 23);
  struct Case {
    std::string method, body, verb;
  } cases[] = {
      {"post", with_zero, "POST"},
      {"POST", "", "POST"},
      {"Get", "", "GET"},
      {"GET", "q=1", "GET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " with " + std::to_string(c.body.size()) + " body bytes");
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    ResetHttpClientSettings();
    // The return value is the number of body bytes received, 2 for "ok"; the verb in the request
    // line comes out upper case whatever case was passed.
    ASSERT_EQ(HttpRequest(c.method, server.Url("/api/updates"), Bytes(c.body), buffer_), 2);
    EXPECT_EQ(Text(buffer_), "ok");
    const std::string request = server.Requests().back();
    const auto lines = RequestHeaderLines(request);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.verb + " /api/updates HTTP/1.1");
    EXPECT_THAT(lines, Contains("Content-Length: " + std::to_string(c.body.size())));
    EXPECT_THAT(lines, Contains("Content-Type: application/x-www-form-urlencoded"));
    // Matched exactly, with no space after the colon, because the header is compared line by line.
    EXPECT_THAT(lines, Contains("Accept:application/prs.Zentu.v1+json"));
    EXPECT_THAT(lines, Contains("User-Agent: WinHTTP Client/1.0"));
    EXPECT_THAT(lines, Contains("Host: " + server.HostPort()));
    EXPECT_EQ(RequestBody(request), c.body);
  }
  EXPECT_TRUE(resolver_->asked_urls.empty());  // delivered directly: no proxy look-up
}

TEST_F(HttpClientTest, ReturnsWhateverBodyTheServerSends) {
  struct Case {
    const char* name;
    ServerReply reply;
    std::string body;
  } cases[] = {
      {"200", HttpReply(200, R"({"name":"x"})"), R"({"name":"x"})"},
      {"404 with a page", HttpReply(404, "not here"), "not here"},
      {"chunked", ChunkedReply({"ab", "cde", "f"}), "abcdef"},
      {"empty", HttpReply(200, ""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda captures c by reference, which is safe because the server is destroyed at the end
    // of each iteration, before c moves on.
    LoopbackServer server([&](const std::string&) { return c.reply; });
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    ResetHttpClientSettings();
    // The count is the decoded body length, so the chunked case returns 6 for "abcdef", and a 404
    // page is returned like any other body.
    EXPECT_EQ(HttpRequest("POST", server.Url("/"), Bytes("a"), buffer_),
              static_cast<int32_t>(c.body.size()));
    EXPECT_EQ(Text(buffer_), c.body);  // an empty answer is not the unreachable marker
    EXPECT_EQ(HttpLastError(), 0u);
  }
}

// Builds a redirect reply in two pieces, a header naming LOCATION and then BODY, closing the
// connection afterwards.
ServerReply Redirect(int status, const std::string& location, const std::string& body) {
  return {{"HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n",
           body}};
}

TEST_F(HttpClientTest, RedirectsAreFollowedToTheFinalAnswer) {
  LoopbackServer target([](const std::string&) { return HttpReply(200, "final"); });
  // All five statuses, 303 included, must repeat the POST with its body to the target; the first
  // server's "moved" body is discarded.
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    LoopbackServer first([&](const std::string&) { return Redirect(status, target.Url("/new"), "moved"); });
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    // 5 is the length of "final", the target's body.
    EXPECT_EQ(HttpRequest("POST", first.Url("/old"), Bytes("app_key=a"), buffer_), 5);
    EXPECT_EQ(Text(buffer_), "final") << "only the final answer reaches the buffer";
    // The request goes on whole: its own Content-Length always matches a body.
    const std::string request = target.Requests().back();
    EXPECT_EQ(RequestHeaderLines(request)[0], "POST /new HTTP/1.1");
    EXPECT_EQ(RequestBody(request), "app_key=a");
  }
}

TEST_F(HttpClientTest, RedirectLoopEndsAfterTenFollows) {
  // "/again" is relative, so every follow returns to the same server, which therefore records
  // every request.
  LoopbackServer looping([](const std::string&) { return Redirect(302, "/again", "loop"); });
  HttpRequest("GET", looping.Url("/start"), {}, buffer_);
  EXPECT_EQ(looping.Requests().size(), 11u) << "the first request and ten follows";
}

TEST_F(HttpClientTest, LongerReplyIsCutAtTheBufferKeepingItsTerminator) {
  // The first chunk of 40 bytes and the second of 4960 make the reply far longer than the 64-byte
  // span, so the cut has to happen across chunk boundaries.
  const std::string body(5000, 'z');
  LoopbackServer server([&](const std::string&) { return ChunkedReply({body.substr(0, 40), body.substr(40)}); });
  // The request sees 64 bytes; the guard bytes after them must stay as they are.
  std::vector<char> memory(64 + 16, '\0');
  std::fill(memory.begin() + 64, memory.end(), 'G');
  // Logging is switched on only while stderr is captured, so the truncation message can be checked
  // and other tests stay quiet.
  SetLogEnabled(true);
  testing::internal::CaptureStderr();
  const int32_t received = HttpRequest("GET", server.Url("/big"), {}, std::span(memory.data(), 64));
  const std::string log = testing::internal::GetCapturedStderr();
  SetLogEnabled(false);
  EXPECT_THAT(log, ::testing::HasSubstr("response longer than the buffer: kept the first 63 bytes"));
  // 63 bytes are kept because the last byte of the 64 holds the terminator, which lets the reply
  // be read as a C string.
  EXPECT_EQ(received, 63);
  EXPECT_EQ(std::string(memory.data()), body.substr(0, 63));
  EXPECT_EQ(std::string(memory.begin() + 64, memory.end()), std::string(16, 'G'));
}

TEST_F(HttpClientTest, UnreachableServersGiveTheMarker) {
  RefusingPort refused;
  const std::string refused_url = "http://127.0.0.1:" + std::to_string(refused.Port()) + "/api/updates";
  // Three ways to fail: a port that refuses, a scheme other than http or https, and a URL with no
  // host.
  for (const std::string& url : {refused_url, std::string("ftp://127.0.0.1/x"), std::string("http://")}) {
    SCOPED_TRACE(url);
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    EXPECT_EQ(HttpRequest("POST", url, Bytes("a"), buffer_), 0);
    EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER");
  }
  // Only the well-formed URL went as far as asking for a proxy.
  EXPECT_THAT(resolver_->asked_urls, ElementsAre(refused_url));

  // With 5 bytes the marker is cut like any reply: 4 characters plus the terminator.
  std::vector<char> tiny(5, '\0');
  EXPECT_EQ(HttpRequest("POST", refused_url, {}, tiny), 0);
  EXPECT_EQ(std::string(tiny.data()), "NO_L");
}

TEST_F(HttpClientTest, HttpsHandshakeWithAPlainServerCountsAsUnreachable) {
  // The server sends plain text and closes its side, so the TLS handshake fails and is treated
  // like a refused connection.
  LoopbackServer garbage(test::ServerGreeting{"not a TLS server\r\n"});
  EXPECT_EQ(HttpRequest("GET", "https://" + garbage.HostPort() + "/", {}, buffer_), 0);
  EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER");
}

TEST_F(HttpClientTest, SilentServerEndsAtTheReceiveTimeoutWithoutMarker) {
  // The request is recorded, but the server sends nothing until the client gives up.
  LoopbackServer server([](const std::string&) { return ServerReply{.pieces = {}, .never_answer = true}; });
  HttpClientSettings quick;
  quick.receive_timeout_ms = 300;
  SetHttpClientDefaults(quick);
  ResetHttpClientSettings();
  const auto start = Clock::now();
  EXPECT_EQ(HttpRequest("POST", server.Url("/"), Bytes("a"), buffer_), 0);
  const auto took = Clock::now() - start;
  EXPECT_EQ(Text(buffer_), "");  // it was delivered; only the answer is missing
  // The lower bound shows the 300 ms receive timeout was used; the upper bound shows the
  // two-second default was not.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// Each phase of a request is bounded by its own timeout. A listener whose
// queue is full never completes a connection; one that never accepts lets a
// large body pile up unread until the sender stalls.
TEST_F(HttpClientTest, ConnectAndSendTimeoutsBoundTheirPhase) {
  // 32 << 20 is 33,554,432 bytes, far more than the socket buffers hold, so a send to a listener
  // that never reads has to stall.
  const std::string large_body(32 << 20, 'b');
  struct Case {
    const char* name;
    bool full_backlog;
    // A reference is enough because large_body outlives the cases array.
    const std::string& body;
    int32_t connect_ms, send_ms;
    const char* text;  // the marker only when nothing reached the server
  } cases[] = {
      {"connect", true, large_body, 300, 60000, "NO_LINK_SERVER"},
      {"send", false, large_body, 60000, 300, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::UnacceptingListener listener(c.full_backlog);
    HttpClientSettings settings;
    settings.connect_timeout_ms = c.connect_ms;
    settings.send_timeout_ms = c.send_ms;
    SetHttpClientDefaults(settings);
    ResetHttpClientSettings();
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    const auto start = Clock::now();
    EXPECT_EQ(HttpRequest("POST", "http://127.0.0.1:" + std::to_string(listener.Port()) + "/",
                          Bytes(c.body), buffer_),
              0);
    const auto took = Clock::now() - start;
    EXPECT_EQ(Text(buffer_), c.text);
    EXPECT_GE(took, std::chrono::milliseconds(250));  // curl may end its own timer a little early
    EXPECT_LT(took, std::chrono::milliseconds(3000));
  }
}

TEST_F(HttpClientTest, StopRequestEndsAWaitingRequestPromptly) {
  LoopbackServer server([](const std::string&) { return ServerReply{.pieces = {}, .never_answer = true}; });
  // The 30 s receive timeout makes any quick end come from the stop token alone.
  SetHttpClientDefaults(HttpClientSettings{});  // 30 s receive timeout
  ResetHttpClientSettings();
  std::stop_source stop;
  // The jthread joins when it leaves scope, so the stop request always outlives the call that
  // reads its token.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  const auto start = Clock::now();
  // Stopping ends the request with 0 and no reply, well under the receive timeout.
  EXPECT_EQ(HttpRequest("POST", server.Url("/"), Bytes("a"), buffer_, stop.get_token()), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

class ProxyFallbackTest : public HttpClientTest {
 protected:
  // Member order matters: refused_ must be built before unreachable_url_ reads its port, and
  // upstream_ before proxy_ forwards to it.
  RefusingPort refused_;
  std::string unreachable_url_ = "http://127.0.0.1:" + std::to_string(refused_.Port()) + "/api/updates";
  LoopbackServer upstream_{[](const std::string&) { return HttpReply(200, "via proxy"); }};
  // The proxy sends everything to upstream_ whatever host the request names, so it reaches what
  // the client cannot.
  LoopbackServer proxy_{test::ForwardTo(upstream_.Port())};
};

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Saves any previous value first, so the destructor can put it back or unset the variable when
  // there was none.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Stored as a pointer, so NAME has to outlive the object; the string literals used here do.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(ProxyFallbackTest, SystemConfigurationFromTheEnvironmentCarriesTheSecondAttempt) {
  // libproxy reads http_proxy; the system resolver is used, not a scripted one.
  const ScopedEnv http_proxy("http_proxy", "http://" + proxy_.HostPort());
  // Both spellings are cleared so that no exception in the environment exempts the loopback
  // address from the proxy.
  const ScopedEnv no_proxy("no_proxy", "");
  const ScopedEnv upper_no_proxy("NO_PROXY", "");
  // With no scripted resolver installed, the proxy comes from the system configuration, here
  // http_proxy.
  SetProxyResolver(nullptr);
  // 20 bytes including the trailing zero, which has to arrive intact at the upstream server.
  const std::string body("app_key=k&version=1\0", 20);
  const int32_t received = HttpRequest("POST", unreachable_url_, Bytes(body), buffer_);

  EXPECT_EQ(received, 9);
  EXPECT_EQ(Text(buffer_), "via proxy");
  const auto at_proxy = proxy_.Requests();
  ASSERT_EQ(at_proxy.size(), 1u);
  // The proxy receives the absolute form with the full URL, while the upstream server sees the
  // origin form with the same header and body.
  EXPECT_EQ(RequestHeaderLines(at_proxy[0])[0], "POST " + unreachable_url_ + " HTTP/1.1");
  const auto at_server = upstream_.Requests();
  ASSERT_EQ(at_server.size(), 1u);
  EXPECT_EQ(RequestHeaderLines(at_server[0])[0], "POST /api/updates HTTP/1.1");
  EXPECT_THAT(RequestHeaderLines(at_server[0]), Contains("Accept:application/prs.Zentu.v1+json"));
  EXPECT_EQ(RequestBody(at_server[0]), body);
}

TEST_F(ProxyFallbackTest, ProxyOutcomes) {
  // The environment's exceptions must not undo the configuration's choice.
  const ScopedEnv no_proxy("no_proxy", "127.0.0.1,localhost");
  // Bound but not listening, so any connection to it is refused.
  RefusingPort dead_proxy;
  const std::string dead = "http://127.0.0.1:" + std::to_string(dead_proxy.Port());
  struct Case {
    const char* name;
    bool readable;
    std::vector<std::string> proxies;
    int32_t result;
    std::string text;
    uint32_t error;
    size_t proxy_requests;
  } cases[] = {
      {"named proxy", true, {"http://" + proxy_.HostPort()}, 9, "via proxy", 0, 1},
      {"direct entry skipped", true, {"direct://", "http://" + proxy_.HostPort()}, 9, "via proxy", 0, 1},
      {"only direct", true, {"direct://"}, 0, "NO_LINK_SERVER", 0, 0},
      {"proxy down too", true, {dead, "http://" + proxy_.HostPort()}, 0, "NO_LINK_SERVER", 0, 0},
      {"configuration unreadable", false, {}, 0, "NO_LINK_SERVER", kHttpErrorProxyLookup, 0},
  };
  // proxy_ lives across all cases, so its request count is cumulative and each case checks only
  // the difference from the previous total.
  size_t proxy_requests_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto resolver = std::make_shared<ScriptedResolver>(c.readable, c.proxies);
    UseResolver(resolver);
    ResetHttpClientSettings();
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    EXPECT_EQ(HttpRequest("GET", unreachable_url_, {}, buffer_), c.result);
    EXPECT_EQ(Text(buffer_), c.text);
    EXPECT_EQ(HttpLastError(), c.error);
    EXPECT_EQ(resolver->asked_urls.size(), 1u);  // two attempts at most
    const size_t proxy_requests = proxy_.Requests().size();
    EXPECT_EQ(proxy_requests - proxy_requests_before, c.proxy_requests);
    proxy_requests_before = proxy_requests;
  }
}

// Proxy configuration that answers only when released (a slow PAC or WPAD).
class StuckResolver final : public ProxyResolver {
 public:
  bool ProxiesFor(const std::string&, std::vector<std::string>& proxies) override {
    std::unique_lock lock(mutex_);
    released_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    proxies = {"direct://"};
    return true;
  }
  // Sets the flag under the lock, so a waiter cannot miss the notification between testing the
  // predicate and going to sleep.
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

TEST_F(ProxyFallbackTest, SlowProxyConfigurationIsAbandoned) {
  struct Case {
    const char* name;
    int32_t connect_ms;
    int stop_after_ms;  // 0: never stopped
    int min_ms, max_ms;
  } cases[] = {
      {"longer than the connect timeout", 300, 0, 300, 1500},
      {"stopped while looking up", 60000, 100, 100, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto resolver = std::make_shared<StuckResolver>();
    SetProxyResolver(resolver);
    HttpClientSettings settings;
    settings.connect_timeout_ms = c.connect_ms;
    SetHttpClientDefaults(settings);
    ResetHttpClientSettings();
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    std::stop_source stop;
    std::jthread stopper([&] {
      // A zero delay leaves the thread with nothing to do, so it ends at once and the join at
      // scope end is immediate.
      if (c.stop_after_ms == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.stop_after_ms));
      stop.request_stop();
    });
    const auto start = Clock::now();
    EXPECT_EQ(HttpRequest("GET", unreachable_url_, {}, buffer_, stop.get_token()), 0);
    const auto took = Clock::now() - start;
    EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER");
    // An abandoned look-up counts as a proxy look-up failure, even though the resolver later
    // answers successfully.
    EXPECT_EQ(HttpLastError(), kHttpErrorProxyLookup);
    EXPECT_GE(took, std::chrono::milliseconds(c.min_ms));
    EXPECT_LT(took, std::chrono::milliseconds(c.max_ms));
    resolver->Release();  // the abandoned look-up ends on its own
  }
}

}  // namespace
}  // namespace zodez
