// Small servers on 127.0.0.1 for the network tests: each listens on an
// ephemeral port, serves connections one at a time on its own thread, records
// the raw bytes of every request, and stops when destroyed. Every wait is
// bounded, so a confused client can never hang a test.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zodez::test {

struct ServerReply {
  std::vector<std::string> pieces;  // sent one after another, each flushed on its own
  bool never_answer = false;        // keep the connection open and say nothing
};

// Servers that speak first, before any request arrives.
struct ServerGreeting {
  std::string bytes;
};

// A complete reply with Content-Length and "Connection: close".
ServerReply HttpReply(int status, const std::string& body);
// The same body as a chunked reply, one chunk per piece, each sent separately.
ServerReply ChunkedReply(const std::vector<std::string>& chunks);

class LoopbackServer {
 public:
  using Responder = std::function<ServerReply(const std::string& request)>;

  explicit LoopbackServer(Responder responder);
  explicit LoopbackServer(ServerGreeting greeting);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string HostPort() const;
  std::string Url(const std::string& path) const;
  std::vector<std::string> Requests() const;  // raw bytes, one per request

 private:
  LoopbackServer(Responder responder, std::string greeting);
  void Serve();
  void ServeConnection(int fd);

  Responder responder_;
  std::string greeting_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A forward proxy's responder: takes an absolute-form request
// ("POST http://host:port/path HTTP/1.1"), sends it in origin form to the
// loopback server on UPSTREAM_PORT, whatever host it named, and relays the
// reply. The proxy can reach what its clients cannot.
LoopbackServer::Responder ForwardTo(uint16_t upstream_port);

// A loopback listener that never accepts: connections complete in the kernel
// and what clients send piles up unread. With FULL_BACKLOG its queue is filled
// first, so new connections are never completed and connecting times out.
class UnacceptingListener {
 public:
  explicit UnacceptingListener(bool full_backlog);
  ~UnacceptingListener();
  UnacceptingListener(const UnacceptingListener&) = delete;
  UnacceptingListener& operator=(const UnacceptingListener&) = delete;
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// The request's body: the bytes after the blank line ending the header.
std::string RequestBody(const std::string& request);
// The header lines of a request (request line first), without CR LF.
std::vector<std::string> RequestHeaderLines(const std::string& request);

}  // namespace zodez::test
