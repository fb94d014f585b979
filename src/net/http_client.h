// A small synchronous HTTP client: one request, the whole answer, the raw body
// copied into a buffer the caller owns.
//
// The client keeps one process-wide settings record. Callers reset it with
// ResetHttpClientSettings right before each request, so every request runs
// with the defaults (see SetHttpClientDefaults for changing what a reset
// restores). A request goes out directly first; when it cannot be delivered,
// the system proxy configuration is asked for this URL and the request is sent
// once more through the proxy it names: at most two attempts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zodez {

// Written at the start of the response buffer when no attempt reached a server.
inline constexpr std::string_view kNoLinkServerMarker = "NO_LINK_SERVER";

// Client error codes recorded as the last error (besides curl's own codes).
inline constexpr uint32_t kHttpErrorEmptyUrl = 3;
inline constexpr uint32_t kHttpErrorBadMethod = 87;
inline constexpr uint32_t kHttpErrorNoSession = 1000;      // the transfer handle could not be made
inline constexpr uint32_t kHttpErrorProxyLookup = 1001;    // the proxy configuration could not be read

struct HttpClientSettings {
  std::string user_agent = "WinHTTP Client/1.0";
  int32_t resolve_timeout_ms = 0;  // 0: no separate limit; resolving counts towards connecting
  int32_t connect_timeout_ms = 60000;
  int32_t send_timeout_ms = 30000;     // longest pause while the request goes out
  int32_t receive_timeout_ms = 30000;  // longest pause while waiting for and reading the answer
  int32_t certificate_check = 1;       // 1: https certificates are verified against the system store
  std::string ca_file;                 // PEM file trusted instead of the system store; empty: system
  uint32_t last_error = 0;
};

// Restores every field to the defaults (the last error becomes 0).
void ResetHttpClientSettings();

// Changes the defaults that ResetHttpClientSettings restores; the last error
// of DEFAULTS is ignored. Used for configuration and by tests (short timeouts).
void SetHttpClientDefaults(const HttpClientSettings& defaults);

// A copy of the current settings record.
HttpClientSettings CurrentHttpClientSettings();

// The last error recorded by a failing step (0 after a reset).
uint32_t HttpLastError();

// Where the system's proxy configuration sends a URL. Each entry is a proxy
// URL ("http://host:port", "socks5://host:port") or "direct://". A look-up
// runs on a thread of its own and may outlive the request that asked: one
// that has not answered within the connect timeout, or when the request is
// stopped, is abandoned and counts as unreadable.
class ProxyResolver {
 public:
  virtual ~ProxyResolver() = default;
  // False when the configuration could not be read.
  virtual bool ProxiesFor(const std::string& url, std::vector<std::string>& proxies) = 0;
};

// The resolver used for the fallback attempt; nullptr restores the system one
// (libproxy: environment variables, desktop settings, PAC scripts, WPAD).
void SetProxyResolver(std::shared_ptr<ProxyResolver> resolver);

// Sends one request and copies the response body into RESPONSE, which the
// caller has zero-filled. At most RESPONSE.size() - 1 bytes are written so the
// content stays zero-terminated; a longer body is cut there.
//
// METHOD is "GET" or "POST" in any letter case. The request always carries
// "Content-Length", "Content-Type: application/x-www-form-urlencoded" and
// "Accept:application/prs.Zentu.v1+json"; BODY follows when it is not empty.
//
// Returns -1 when the request cannot start (empty URL: last error 3; other
// method: 87; no transfer handle), otherwise the number of body bytes written.
// When no attempt reached a server the buffer begins with "NO_LINK_SERVER" and
// the result is 0. A request that reached a server but ended without a
// complete answer (no reply within the receive timeout, connection dropped)
// records curl's code as the last error; a complete answer leaves it 0, even
// an empty one. A request in flight ends early, with what it has, once STOP
// is requested.
int32_t HttpRequest(std::string_view method, std::string_view url,
                    std::span<const uint8_t> body, std::span<char> response,
                    std::stop_token stop = {});

}  // namespace zodez
