#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zodez::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 20;
// Bounds every wait on a single connection, so a client that never closes cannot hold the serving
// thread for longer than this.
constexpr auto kConnectionLimit = std::chrono::seconds(20);  // no connection is held longer

int BoundLoopbackSocket(uint16_t& port) {
  // The address is zeroed, so sin_port is 0 and the kernel picks a free port, which getsockname
  // then reads back into PORT.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool WaitReadable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  // Also true for hang-up or error events, which the callers detect through recv returning 0 or
  // less; a timeout or poll failure gives false.
  return ::poll(&entry, 1, timeout_ms) > 0;
}

// Bytes announced by the Content-Length header, 0 when there is none.
size_t AnnouncedLength(const std::string& header) {
  // The name includes the preceding CR LF, so only a header at the start of a line matches, never
  // the request line. A lower-case copy is searched so any capitalisation is found, while stoul
  // parses the original after the colon, skipping spaces: "\r\nContent-Length: 23\r\n" gives 23.
  const std::string name = "\r\ncontent-length:";
  std::string lower = header;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(name);
  if (at == std::string::npos) return 0;
  return std::stoul(header.substr(at + name.size()));
}

}  // namespace

ServerReply HttpReply(int status, const std::string& body) {
  // Two pieces, header and body, with a fixed reason phrase; the client learns where the body ends
  // from Content-Length and the close.
  return {{"HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n",
           body}};
}

ServerReply ChunkedReply(const std::vector<std::string>& chunks) {
  ServerReply reply{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"}};
  char size[16];
  for (const std::string& chunk : chunks) {
    // The size is written in hex as chunking requires: 40 bytes gives "28\r\n" and "cde" gives
    // "3\r\ncde\r\n".
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    reply.pieces.push_back(size + chunk + "\r\n");
  }
  // The zero-size chunk and the empty line mark the end of the body.
  reply.pieces.push_back("0\r\n\r\n");
  return reply;
}

LoopbackServer::LoopbackServer(Responder responder) : LoopbackServer(std::move(responder), "") {}

LoopbackServer::LoopbackServer(ServerGreeting greeting)
    : LoopbackServer([](const std::string&) { return ServerReply{}; }, std::move(greeting.bytes)) {}

LoopbackServer::LoopbackServer(Responder responder, std::string greeting)
    : responder_(std::move(responder)), greeting_(std::move(greeting)) {
  listen_fd_ = BoundLoopbackSocket(port_);
  // The thread starts only after the socket listens, and thread_ is declared last, so every member
  // Serve touches is ready.
  if (::listen(listen_fd_, 8) != 0) throw std::runtime_error("listen");
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  // Serve and ServeConnection check the flag at least every 20 ms slice, so the join returns
  // promptly.
  stopping_ = true;
  // The listening socket is closed only after the join, so the thread never polls a closed
  // descriptor.
  thread_.join();
  ::close(listen_fd_);
}

std::string LoopbackServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://" + HostPort() + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Serve() {
  while (!stopping_) {
    if (!WaitReadable(listen_fd_, kPollSliceMs)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped, and the loop goes back to checking stopping_.
    if (fd < 0) continue;
    ServeConnection(fd);
    ::close(fd);
  }
}

void LoopbackServer::ServeConnection(int fd) {
  const auto deadline = Clock::now() + kConnectionLimit;
  char block[4096];
  // A greeting server sends its bytes, closes its writing side, then only drains until the peer
  // closes, the server stops or the deadline passes.
  if (!greeting_.empty()) {
    ::send(fd, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    while (!stopping_ && Clock::now() < deadline) {
      if (WaitReadable(fd, kPollSliceMs) && ::recv(fd, block, sizeof block, 0) <= 0) return;
    }
    return;
  }
  std::string request;
  size_t header_end = std::string::npos;
  // Read the header, then as many body bytes as it announces.
  while (!stopping_ && Clock::now() < deadline) {
    // Checked before each read, so the loop ends as soon as the whole body is in. With the blank
    // line at offset 100 and 23 announced bytes, it needs 100 + 4 + 23 = 127 bytes. The header
    // passed on keeps the CR LF of its last line.
    if (header_end != std::string::npos &&
        request.size() >= header_end + 4 + AnnouncedLength(request.substr(0, header_end + 2))) {
      break;
    }
    if (!WaitReadable(fd, kPollSliceMs)) continue;
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    // A client that closes or errors before finishing leaves no recorded request and gets no
    // reply.
    if (got <= 0) return;
    request.append(block, static_cast<size_t>(got));
    // Searched only until found, so later body bytes that contain CR LF CR LF cannot move the end
    // of the header.
    if (header_end == std::string::npos) header_end = request.find("\r\n\r\n");
  }
  // Stopping or the deadline arrived before a full header, so nothing is recorded.
  if (header_end == std::string::npos) return;
  {
    const std::lock_guard lock(mutex_);
    // Recorded before the responder runs, so Requests already shows the request while a forwarding
    // responder is still waiting on its upstream.
    requests_.push_back(request);
  }
  const ServerReply reply = responder_(request);
  if (reply.never_answer) {
    // Hold the connection until the client gives up or the server stops.
    while (!stopping_ && Clock::now() < deadline) {
      if (WaitReadable(fd, kPollSliceMs) && ::recv(fd, block, sizeof block, 0) <= 0) return;
    }
    return;
  }
  for (const std::string& piece : reply.pieces) {
    if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // separate arrivals
  }
  ::shutdown(fd, SHUT_WR);
  // Let the client read everything before the socket closes.
  while (!stopping_ && Clock::now() < deadline) {
    // Drains until the client closes, so the close here comes after the client has read the reply.
    if (WaitReadable(fd, kPollSliceMs) && ::recv(fd, block, sizeof block, 0) <= 0) return;
  }
}

namespace {

int ConnectLoopback(uint16_t port) {
  // Non-blocking, so connect returns at once while the handshake is still in progress; callers
  // poll for writability instead of waiting.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // -1 tells callers the socket could not be created; UnacceptingListener keeps such entries, and
  // its destructor skips them.
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);  // completes later
  return fd;
}

// Sends REQUEST to the loopback port and reads the reply until the server
// closes, at most a few seconds.
std::string Exchange(uint16_t port, const std::string& request) {
  // Polls for writability until the whole request is sent, then for readability until the upstream
  // closes or fails, giving up after 5 s and returning whatever arrived, possibly nothing.
  const int fd = ConnectLoopback(port);
  if (fd < 0) return {};
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  size_t sent = 0;
  std::string reply;
  char block[4096];
  while (Clock::now() < deadline) {
    pollfd entry{fd, static_cast<short>(sent < request.size() ? POLLOUT : POLLIN), 0};
    if (::poll(&entry, 1, kPollSliceMs) <= 0) continue;
    if (sent < request.size()) {
      const ssize_t put = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (put < 0) break;
      sent += static_cast<size_t>(put);
      continue;
    }
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) break;
    reply.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return reply;
}

// "VERB http://host:port/path HTTP/1.1" -> "VERB /path HTTP/1.1".
std::string OriginForm(std::string request) {
  const size_t target = request.find(' ') + 1;
  const size_t scheme_end = request.find("://", target);
  const size_t line_end = request.find("\r\n");
  if (target == 0 || scheme_end == std::string::npos || scheme_end > line_end) return request;
  const size_t path = request.find('/', scheme_end + 3);
  if (path == std::string::npos || path > line_end) return request;
  return request.erase(target, path - target);
}

}  // namespace

LoopbackServer::Responder ForwardTo(uint16_t upstream_port) {
  return [upstream_port](const std::string& request) {
    const std::string reply = Exchange(upstream_port, OriginForm(request));
    // An upstream that sends nothing becomes a 502; anything else is relayed unchanged as one
    // piece.
    return reply.empty() ? HttpReply(502, "upstream silent") : ServerReply{{reply}};
  };
}

UnacceptingListener::UnacceptingListener(bool full_backlog) {
  fd_ = BoundLoopbackSocket(port_);
  // A backlog of 0 keeps the queue as short as possible, so a few filler connections are enough to
  // fill it.
  if (::listen(fd_, full_backlog ? 0 : 8) != 0) throw std::runtime_error("listen");
  if (!full_backlog) return;
  // A backlog of 0 still takes one or two connections; fill it so that
  // further handshakes go unanswered.
  for (int i = 0; i < 4; ++i) fillers_.push_back(ConnectLoopback(port_));
  // The pause lets the fillers' handshakes complete, so the queue is full before the test
  // connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

UnacceptingListener::~UnacceptingListener() {
  for (int fd : fillers_) {
    if (fd >= 0) ::close(fd);
  }
  ::close(fd_);
}

// Binding without listening keeps the port reserved while connections to it are refused.
RefusingPort::RefusingPort() { fd_ = BoundLoopbackSocket(port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RequestBody(const std::string& request) {
  const size_t end = request.find("\r\n\r\n");
  // Empty when no blank line ends a header.
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

std::vector<std::string> RequestHeaderLines(const std::string& request) {
  std::vector<std::string> lines;
  const size_t end = request.find("\r\n\r\n");
  size_t start = 0;
  // Splits at each CR LF up to the blank line: "GET / HTTP/1.1\r\nHost: h\r\n\r\n" gives "GET /
  // HTTP/1.1" and "Host: h".
  while (start < end) {
    const size_t stop = request.find("\r\n", start);
    lines.push_back(request.substr(start, stop - start));
    start = stop + 2;
  }
  return lines;
}

}  // namespace zodez::test
